# The desktop program erovan2: every qt/ source of app, gui/views, gui/templates and platform
# on Qt 6 Widgets and PrintSupport (and chmlib for the help window), over the framework's objects (liborvix exports only the C API). The widget
# sources are one object library, shared by the program and the widget tests, so they compile
# once. No source declares Q_OBJECT: signals are connected to lambdas, and no moc step runs.
# Print support gives the printer dialog, the print preview and printing to PDF.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
# The help window reads compiled help files with chmlib.
find_path(CHM_INCLUDE_DIR chm_lib.h REQUIRED)
find_library(CHM_LIBRARY chm REQUIRED)

file(GLOB_RECURSE EROVAN2_DESKTOP_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/qt/*.cpp ${CMAKE_SOURCE_DIR}/gui/views/qt/*.cpp
  ${CMAKE_SOURCE_DIR}/gui/templates/qt/*.cpp ${CMAKE_SOURCE_DIR}/platform/*/qt/*.cpp)
list(REMOVE_ITEM EROVAN2_DESKTOP_SOURCES ${CMAKE_SOURCE_DIR}/app/qt/main.cpp)

add_library(erovan2_desktop OBJECT ${EROVAN2_DESKTOP_SOURCES})
target_link_libraries(erovan2_desktop PUBLIC orvix_deps Qt6::Widgets Qt6::PrintSupport ${CHM_LIBRARY})
target_include_directories(erovan2_desktop PUBLIC ${CHM_INCLUDE_DIR})
add_dependencies(erovan2_desktop orvix_layer_includes)

add_executable(erovan2 ${CMAKE_SOURCE_DIR}/app/qt/main.cpp)
target_link_libraries(erovan2 PRIVATE erovan2_desktop orvix_objects Qt6::Widgets)
install(TARGETS erovan2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
