# Files under resources/ become byte arrays compiled into liborvix (found by ResourceFind).
add_executable(erovan2-resgen ${CMAKE_SOURCE_DIR}/cmake/resgen.cpp)
set_target_properties(erovan2-resgen PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
file(GLOB_RECURSE EROVAN2_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(EROVAN2_RESOURCE_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_resources.cpp)
add_custom_command(
  OUTPUT ${EROVAN2_RESOURCE_SOURCE}
  COMMAND erovan2-resgen ${EROVAN2_RESOURCE_SOURCE} ${CMAKE_SOURCE_DIR}/resources ${EROVAN2_RESOURCE_FILES}
  DEPENDS erovan2-resgen ${EROVAN2_RESOURCE_FILES}
  COMMENT "Embedding resources")
