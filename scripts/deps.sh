#!/usr/bin/env bash
# Installs the Debian packages Hangtime builds and runs with. As root it installs
# what is missing; otherwise it prints the one line to run.
set -eu
PACKAGES="cmake g++ pkg-config libbox2d-dev libsdl2-dev libepoxy-dev libstb-dev libopenal-dev \
libsdl2-ttf-dev fonts-dejavu-core nlohmann-json3-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 \
xvfb xauth libvorbis-dev librsvg2-bin desktop-file-utils appstream libgtest-dev libgmock-dev googletest libbenchmark-dev clang-14 libclang-rt-14-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
bash "$(dirname "$0")/install_missing.sh" $missing
