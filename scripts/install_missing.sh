#!/usr/bin/env bash
# Installs the Debian packages named as arguments (the ones a script found missing). As root it
# installs them; otherwise it prints the one line to run and fails. No arguments: nothing to do.
set -eu
[ "$#" -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "$@" >/dev/null
else
  echo "Missing packages: $*" >&2
  echo "Install them with: sudo apt-get install -y $*" >&2
  exit 1
fi
