// What the program knows about its own build: its file, the version of the program file, the
// versions of the libraries it is linked with, and the text of its compile-time switches.
#pragma once
#include <string>

/// The program's version: four numbers separated by points.
const char* BuildProgramVersion();
/// The full path of the running program (from /proc/self/exe); empty when unknown.
std::string BuildProgramFile();
/// The running program's file name without folder and extension.
std::string BuildProgramName();
/// The versions of the zlib, libtomcrypt and SQLite libraries in use.
std::string BuildZlibVersion();
std::string BuildTomcryptVersion();
std::string BuildSqliteVersion();
/// The compile-time switches, one line each: name, TAB, value, line break (90 lines).
std::string BuildCompilerOptions();
