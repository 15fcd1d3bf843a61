#!/usr/bin/env bash
# Installs everything Korvaline needs to build, run and test on Debian 12.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  clang-format
  zlib1g-dev parallel
  # Movies (files/MovieWriter): FFmpeg's libraries; the movie tests read the
  # results back with ffprobe and ffmpeg.
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev ffmpeg
  # The command line of korvaline-cli.
  libcli11-dev
  # The install test and the Debian package: validators of the desktop entry,
  # the metainfo and the type database, gio to ask the database for a file's
  # type, dpkg-shlibdeps for the package's dependencies.
  desktop-file-utils appstream shared-mime-info libxml2-utils libglib2.0-bin dpkg-dev
  # The Python module (python/) and its tests with the ASE calculator.
  pybind11-dev python3-dev python3-numpy python3-pytest python3-ase
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
