# The model catalog, assembled at build time from the framework's fragment and the
# science/*/catalog*.xml fragments (in path order; an area may split its declarations by topic) inside framework/catalog/model_catalog.xml.in,
# then compiled into liborvix (the model layer, cmake/layers.cmake). Included by the top
# CMakeLists before the layers; also run as a script (cmake -P) by the build step itself to do
# the assembly.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${FRAME} text)
  set(body "")
  foreach(fragment ${FRAGMENTS})
    file(READ ${fragment} part)
    string(APPEND body "${part}")
  endforeach()
  string(REPLACE "@EROVAN2_CATALOG_FRAGMENTS@\n" "${body}" text "${text}")
  file(WRITE ${OUT_XML}.tmp "${text}")
  file(READ ${OUT_XML}.tmp hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(WRITE ${OUT_CPP}
    "// Generated: the assembled model catalog.\n#include <string_view>\n\n"
    "static const unsigned char kText[] = {${bytes}0};\n"
    "std::string_view ModelCatalogText() {\n"
    "    return {reinterpret_cast<const char*>(kText), ${size}};\n}\n")
  file(RENAME ${OUT_XML}.tmp ${OUT_XML})
  return()
endif()

file(GLOB EROVAN2_SCIENCE_FRAGMENTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/science/*/catalog*.xml)
list(SORT EROVAN2_SCIENCE_FRAGMENTS)
set(EROVAN2_CATALOG_FRAGMENTS ${CMAKE_SOURCE_DIR}/framework/catalog/catalog.xml ${EROVAN2_SCIENCE_FRAGMENTS})
set(EROVAN2_CATALOG_FRAME ${CMAKE_SOURCE_DIR}/framework/catalog/model_catalog.xml.in)
set(EROVAN2_MODEL_CATALOG ${CMAKE_BINARY_DIR}/generated/catalog/catalog.erovan.xml)
set(EROVAN2_MODEL_CATALOG_SOURCE ${CMAKE_BINARY_DIR}/generated/model_catalog_text.cpp)
string(REPLACE ";" "\\;" fragmentArg "${EROVAN2_CATALOG_FRAGMENTS}")
add_custom_command(
  OUTPUT ${EROVAN2_MODEL_CATALOG} ${EROVAN2_MODEL_CATALOG_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DFRAME=${EROVAN2_CATALOG_FRAME} "-DFRAGMENTS=${fragmentArg}"
          -DOUT_XML=${EROVAN2_MODEL_CATALOG} -DOUT_CPP=${EROVAN2_MODEL_CATALOG_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/catalog.cmake
  DEPENDS ${EROVAN2_CATALOG_FRAME} ${EROVAN2_CATALOG_FRAGMENTS} ${CMAKE_SOURCE_DIR}/cmake/catalog.cmake
  COMMENT "Assembling the model catalog")
