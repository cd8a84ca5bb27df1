#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing): the desktop
# program's Qt, and for its window checks a virtual display, a small window manager and the
# X tools that drive and inspect it; the help files' reader and its listing tool; for the report
# checks a headless word processor and a PDF text reader.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev libexpat1-dev zlib1g-dev libminizip-dev libtomcrypt-dev libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-venv python3-setuptools python3-wheel python3-pip libxml2-utils openssl unzip zip sqlite3 binutils
  clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins libqt6printsupport6
  xvfb xauth x11-utils xdotool xclip imagemagick fonts-dejavu-core openbox
  libchm-dev libchm-bin
  libreoffice-writer-nogui python3-uno python3-docx poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
