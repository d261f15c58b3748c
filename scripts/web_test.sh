#!/usr/bin/env bash
# The browser test: headless Chromium (Debian's) plays the browser build in build-web/
# (make it with scripts/web.sh). Installs chromium and npm as root, otherwise prints the line;
# npm installs puppeteer-core from web/test's lockfile and downloads no browser.
set -eu
cd "$(dirname "$0")/.."
missing=""
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" || missing=" chromium"
command -v node >/dev/null || missing="$missing nodejs"
command -v npm >/dev/null || missing="$missing npm"  # a newer npm of the machine's own will do
bash scripts/install_missing.sh $missing
[ -f build-web/index.html ] || { echo "build-web/index.html is missing: run bash scripts/web.sh first" >&2; exit 1; }
started=$SECONDS
(cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null)
node web/test/browser_test.mjs build-web
echo "web: the browser test took $((SECONDS - started)) s (its npm packages included)"

