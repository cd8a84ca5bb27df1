#!/usr/bin/env bash
# The build keeps the layers: a scratch tree of a few small sources, built through the
# project's own cmake/layers.cmake, builds while every call and include goes down the order,
# and fails with the offending symbol or include as soon as one goes up: a science/common
# function calling into science/slope, science/hydrology calling into science/erosion, or
# science/hydrology including a header of science/erosion.
set -u
source_dir=${EROVAN2_SOURCE_DIR:?}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
passed=0

# A tree whose layers call one another downwards only: util < core < common < hydrology < slope
# < erosion.
make_tree() {
  rm -rf "$scratch/src" "$scratch/build"
  local s="$scratch/src"
  mkdir -p "$s/cmake" "$s/tests/build" "$s/framework/util" "$s/framework/core" "$s/science/common" \
    "$s/science/hydrology" "$s/science/slope" "$s/science/erosion"
  cp "$source_dir/cmake/layers.cmake" "$s/cmake/"
  cp "$source_dir/tests/build/check_layers.sh" "$s/tests/build/"
  cat > "$s/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(layers LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# The libraries every layer links, as empty stand-ins.
foreach(lib SQLite::SQLite3 EXPAT::EXPAT ZLIB::ZLIB Threads::Threads PkgConfig::MINIZIP PkgConfig::TOMCRYPT CURL::libcurl)
  add_library(${lib} INTERFACE IMPORTED)
endforeach()
include(cmake/layers.cmake)
EOF
  printf '#pragma once\nint Util();\n' > "$s/framework/util/util.h"
  printf '#include "framework/util/util.h"\nint Util() { return 1; }\n' > "$s/framework/util/util.cpp"
  printf '#pragma once\nint Core();\n' > "$s/framework/core/core.h"
  printf '#include "framework/core/core.h"\n#include "framework/util/util.h"\nint Core() { return Util() + 1; }\n' \
    > "$s/framework/core/core.cpp"
  printf '#pragma once\nint Kit();\n' > "$s/science/common/kit.h"
  printf '#include "science/common/kit.h"\n#include "framework/core/core.h"\nint Kit() { return Core() + 1; }\n' \
    > "$s/science/common/kit.cpp"
  printf '#pragma once\nint Water();\n' > "$s/science/hydrology/water.h"
  printf '#include "science/hydrology/water.h"\n#include "science/common/kit.h"\nint Water() { return Kit() + 1; }\n' \
    > "$s/science/hydrology/water.cpp"
  printf '#pragma once\nint Slope();\n' > "$s/science/slope/slope.h"
  printf '#include "science/slope/slope.h"\n#include "science/hydrology/water.h"\nint Slope() { return Water() + 1; }\n' \
    > "$s/science/slope/slope.cpp"
  printf '#pragma once\nint Loss();\n' > "$s/science/erosion/loss.h"
  printf '#include "science/erosion/loss.h"\n#include "science/slope/slope.h"\nint Loss() { return Slope() + 1; }\n' \
    > "$s/science/erosion/loss.cpp"
}

# Configures and builds the scratch tree; the build's output in $scratch/log, its status returned.
build_tree() {
  cmake -S "$scratch/src" -B "$scratch/build" >"$scratch/log" 2>&1 &&
    cmake --build "$scratch/build" >>"$scratch/log" 2>&1
}

# expect_failure <what> <text the log must hold>
expect_failure() {
  if build_tree; then
    echo "FAILED: $1 built"; status=1
  elif ! grep -q "$2" "$scratch/log"; then
    echo "FAILED: $1 failed without naming $2:"; tail -20 "$scratch/log"; status=1
  else
    passed=$((passed + 1))
  fi
}

make_tree
if build_tree; then
  passed=$((passed + 1))
else
  echo "FAILED: the tree in order did not build:"; tail -20 "$scratch/log"; status=1
fi

# A call from the kit into an area, declared locally so that no include shows it.
make_tree
printf 'int Slope();\nint KitUp() { return Slope(); }\n' > "$scratch/src/science/common/up.cpp"
expect_failure "a call from science/common into science/slope" "undefined reference to .*Slope"

# A call from a lower area into a higher one.
make_tree
printf 'int Loss();\nint WaterUp() { return Loss(); }\n' > "$scratch/src/science/hydrology/up.cpp"
expect_failure "a call from science/hydrology into science/erosion" "undefined reference to .*Loss"

# An include from a lower area of a higher one's header.
make_tree
printf '#include "science/erosion/loss.h"\n' > "$scratch/src/science/hydrology/up.h"
expect_failure "an include of science/erosion in science/hydrology" \
  "science/hydrology/up.h:1: includes science/erosion/loss.h (science/hydrology -> science/erosion)"

echo "$passed passed, $((4 - passed)) failed"
exit $status
