# The layers of liborvix, lowest first, each one object library (orvix_<layer>):
#   platform < util < database < model (catalog + core) < api
#   model < common < simulation < hydrology < management < slope < vegetation < soil < indices
#         < erosion < residue < stormwater (the science, beside the api, never above it)
#   api + stormwater < app (the window-free parts of app, gui and import)
# Two checks keep the order, both part of the build:
#   - orvix_layer_includes runs tests/build/check_layers.sh over the sources: an include
#     against the order stops the build before anything compiles;
#   - orvix_layer_<layer> links the layer with the layers below it into a shared object in
#     which every symbol must resolve: a call against the order fails to link. (Not under the
#     sanitizers, whose runtime only an executable links.)
# orvix_objects hands every layer's objects, in order, to what links it (liborvix, the
# headless program, the tests, benchmarks and fuzz targets).

set(EROVAN2_SCIENCE_ORDER common simulation hydrology management slope vegetation soil indices erosion residue stormwater)

# What every layer compiles and links against.
add_library(orvix_deps INTERFACE)
target_include_directories(orvix_deps INTERFACE ${CMAKE_SOURCE_DIR})
target_link_libraries(orvix_deps INTERFACE
  SQLite::SQLite3 EXPAT::EXPAT ZLIB::ZLIB Threads::Threads
  PkgConfig::MINIZIP PkgConfig::TOMCRYPT CURL::libcurl)

add_library(orvix_objects INTERFACE)
target_link_libraries(orvix_objects INTERFACE orvix_deps)

# The include check, run when a source or header of the code folders changes.
file(GLOB_RECURSE EROVAN2_LAYERED_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/framework/*.h ${CMAKE_SOURCE_DIR}/framework/*.cpp
  ${CMAKE_SOURCE_DIR}/science/*.h ${CMAKE_SOURCE_DIR}/science/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/gui/*.h ${CMAKE_SOURCE_DIR}/gui/*.cpp
  ${CMAKE_SOURCE_DIR}/import/*.h ${CMAKE_SOURCE_DIR}/import/*.cpp)
set(EROVAN2_LAYER_STAMP ${CMAKE_BINARY_DIR}/layer_includes.checked)
add_custom_command(
  OUTPUT ${EROVAN2_LAYER_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env EROVAN2_SOURCE_DIR=${CMAKE_SOURCE_DIR}
          bash ${CMAKE_SOURCE_DIR}/tests/build/check_layers.sh
  COMMAND ${CMAKE_COMMAND} -E touch ${EROVAN2_LAYER_STAMP}
  DEPENDS ${EROVAN2_LAYERED_FILES} ${CMAKE_SOURCE_DIR}/tests/build/check_layers.sh
  COMMENT "Checking the includes against the layers")
add_custom_target(orvix_layer_includes DEPENDS ${EROVAN2_LAYER_STAMP})

# erovan2_layer(<name> BELOW <layers below> [FOLDERS <folders>] [SOURCES <files>]): the object
# library orvix_<name> of the folders' sources (widgets in qt/ and the headless program left
# out) and its link check. A layer without sources makes neither.
function(erovan2_layer name)
  cmake_parse_arguments(L "" "" "BELOW;FOLDERS;SOURCES" ${ARGN})
  set(sources ${L_SOURCES})
  foreach(folder ${L_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/qt/|/app/headless/")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(orvix_${name} OBJECT ${sources})
  set_target_properties(orvix_${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(orvix_${name} PUBLIC orvix_deps)
  add_dependencies(orvix_${name} orvix_layer_includes)
  target_sources(orvix_objects INTERFACE $<TARGET_OBJECTS:orvix_${name}>)
  set_property(GLOBAL APPEND PROPERTY EROVAN2_LAYERS ${name})
  if(EROVAN2_SANITIZE OR EROVAN2_FUZZ)
    return()
  endif()
  set(objects $<TARGET_OBJECTS:orvix_${name}>)
  foreach(below ${L_BELOW})
    if(TARGET orvix_${below})
      list(APPEND objects $<TARGET_OBJECTS:orvix_${below}>)
    endif()
  endforeach()
  add_library(orvix_layer_${name} SHARED ${objects})
  set_target_properties(orvix_layer_${name} PROPERTIES LINKER_LANGUAGE CXX
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
  target_link_libraries(orvix_layer_${name} PRIVATE orvix_deps)
  target_link_options(orvix_layer_${name} PRIVATE -Wl,--no-undefined)
endfunction()

erovan2_layer(platform FOLDERS platform)
erovan2_layer(util BELOW platform FOLDERS framework/util SOURCES ${EROVAN2_RESOURCE_SOURCE})
erovan2_layer(database BELOW util platform FOLDERS framework/database)
erovan2_layer(model BELOW database util platform FOLDERS framework/catalog framework/core
  SOURCES ${EROVAN2_MODEL_CATALOG_SOURCE})
erovan2_layer(api BELOW model database util platform FOLDERS framework/api)
set(below model database util platform)
foreach(area ${EROVAN2_SCIENCE_ORDER})
  erovan2_layer(science_${area} BELOW ${below} FOLDERS science/${area})
  list(PREPEND below science_${area})
endforeach()
erovan2_layer(app BELOW api ${below} FOLDERS app gui import)
