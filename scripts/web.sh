#!/usr/bin/env bash
# Builds Hangtime for the browser into build-web/ (index.html, hangtime.js, .wasm, .data).
#   bash scripts/web.sh            build
#   bash scripts/web.sh --serve    build, then serve build-web/ on 127.0.0.1 (HANGTIME_WEB_HOST
#                                  and HANGTIME_WEB_PORT change the address)
#   bash scripts/web.sh --test     build, then run the browser test (scripts/web_test.sh)
# The libraries (SDL2, Box2D, FreeType, SDL2_ttf) are compiled from Debian's source packages
# once, into a cache outside the work tree ($HANGTIME_WEB_CACHE, else
# ${XDG_CACHE_HOME:-~/.cache}/hangtime-web); later builds only compile the game and relink.
set -eu
cd "$(dirname "$0")/.."
ROOT=$PWD
MODE=${1:-build}
case "$MODE" in
  build | --serve | --test) ;;
  *)
    echo "usage: bash scripts/web.sh [--serve|--test]" >&2
    exit 2
    ;;
esac

# --- Debian packages: emscripten, and what the desktop build needs for the content tools ---
bash scripts/deps.sh
missing=""
dpkg-query -W -f='${Status}' emscripten 2>/dev/null | grep -q "install ok installed" || missing=" emscripten"
command -v node >/dev/null || missing="$missing nodejs"
bash scripts/install_missing.sh $missing
export NODE_PATH=/usr/share/nodejs  # emcc's own node modules (acorn) live there
JOBS=$(nproc)
[ "$JOBS" -gt 8 ] && JOBS=8

# --- The libraries, from Debian's source packages, cached ---
CACHE=${HANGTIME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hangtime-web}
PREFIX=$CACHE/prefix
STAMP_WANTED=$( (cat web/libraries/*; echo "sources: libsdl2 box2d freetype libsdl2-ttf") | sha256sum | cut -c1-16)
if [ "$(cat "$PREFIX/.stamp" 2>/dev/null)" != "$STAMP_WANTED" ]; then
  started=$SECONDS
  echo "web: building the libraries into $CACHE (once)"
  APT=$CACHE/apt
  mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$CACHE/src"
  # The system's main Debian suite, as source: nothing in /etc/apt changes.
  rm -f "$APT"/*.sources "$APT"/*.list
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types: deb(\n|$)/ && /Components: .*main/ { print; exit }' \
      /etc/apt/sources.list.d/debian.sources |
      sed -e 's/^Types: deb$/Types: deb-src/' -e 's/^\(Suites: [^ ]*\).*/\1/' > "$APT/debian-src.sources"
  else
    grep -m1 -E '^deb [^ ]+ [a-z]+ .*main' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$APT/debian-src.list"
  fi
  APT_OPTS="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$APT -o Dir::State::Lists=$APT/lists
    -o Dir::Cache=$APT/cache -o APT::Sandbox::User=root -o Debug::NoLocking=1"
  apt-get $APT_OPTS update -qq
  (cd "$CACHE/src" && apt-get $APT_OPTS source --download-only -qq libsdl2 box2d freetype libsdl2-ttf >/dev/null)
  for pkg in libsdl2 box2d freetype libsdl2-ttf; do
    tarball=$(ls "$CACHE/src/${pkg}_"*.orig.tar.* | grep -v -e '\.asc$' -e '-ft2' | head -1)
    dir=$CACHE/src/$pkg
    rm -rf "$dir" && mkdir -p "$dir"
    tar xf "$tarball" -C "$dir" --strip-components=1
  done
  rm -rf "$CACHE/build" "$PREFIX"
  emcmake cmake -S web/libraries -B "$CACHE/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL2_SOURCE_DIR="$CACHE/src/libsdl2" -DBOX2D_SOURCE_DIR="$CACHE/src/box2d" \
    -DFREETYPE_SOURCE_DIR="$CACHE/src/freetype" -DSDL2_TTF_SOURCE_DIR="$CACHE/src/libsdl2-ttf" >/dev/null
  cmake --build "$CACHE/build" -j"$JOBS" >/dev/null
  cmake --install "$CACHE/build" >/dev/null
  # Header-only libraries, and OpenAL Soft's headers (the browser's OpenAL has the same API).
  mkdir -p "$PREFIX/include/AL" "$PREFIX/include/stb"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h /usr/include/stb/stb_vorbis.h "$PREFIX/include/stb/"
  cp /usr/include/AL/al.h /usr/include/AL/alc.h /usr/include/AL/alext.h /usr/include/AL/efx.h "$PREFIX/include/AL/"
  echo "$STAMP_WANTED" > "$PREFIX/.stamp"
  echo "web: the libraries took $((SECONDS - started)) s"
fi

started=$SECONDS
# --- The content tools run natively (sounds, interface pictures) ---
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS" --target ht_audio_clips ht_sprites >/dev/null

# --- The game ---
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DHT_WEB_PREFIX="$PREFIX" \
  -DHT_WEB_GENERATED_DIR="$ROOT/build/generated" >/dev/null
cmake --build build-web -j"$JOBS" --target hangtime
echo "web: the game took $((SECONDS - started)) s (content tools, compile, link)"
echo "web: build-web/index.html; download sizes (bytes, gzip -9):"
first=0
for f in index.html hangtime.js hangtime.wasm hangtime.data hangtime-music.js hangtime-music.data; do
  zipped=$(gzip -9c "build-web/$f" | wc -c)
  printf '  %-20s %9d  gzip %9d\n' "$f" "$(stat -c %s "build-web/$f")" "$zipped"
  case "$f" in hangtime-music.*) ;; *) first=$((first + zipped)) ;; esac
done
echo "web: first screen (page, code, content without the music): $((first / 1024)) KiB gzip"

case "$MODE" in
  --serve)
    HOST=${HANGTIME_WEB_HOST:-127.0.0.1}
    PORT=${HANGTIME_WEB_PORT:-8080}
    exec node web/serve.mjs build-web "$HOST" "$PORT"
    ;;
  --test)
    exec bash scripts/web_test.sh
    ;;
esac
