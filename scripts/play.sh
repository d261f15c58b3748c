#!/usr/bin/env bash
# Plays Hangtime: installs missing Debian packages (as root; otherwise prints the line to
# run), builds, and starts the game. Extra arguments go to the game (try --help).
set -eu
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target hangtime
exec ./build/hangtime "$@"
