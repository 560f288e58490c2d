#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from build/ (or $BUILD_DIR), checks it with lintian
# (any error fails: copyright, licence, changelog, manual pages and the rest),
# installs it into this machine with apt-get and checks the installed programs
# on a private X server (their desktop entry and metainfo validated too).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
rm -f "$build_dir"/orvel_*.deb
(cd "$build_dir" && cpack -G DEB)
deb=$(realpath "$build_dir"/orvel_*.deb)
echo "lintian $(basename "$deb"):"
lintian_status=0
lintian_out=$(lintian --fail-on error "$deb" 2>&1) || lintian_status=$?
printf '%s\n' "$lintian_out" | grep -v 'running with root privileges' || true
if [ "$lintian_status" -ne 0 ]; then
  echo "lintian finds errors in $deb" >&2
  exit 1
fi
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --reinstall "$deb"
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/python3 tests/app/installed_test.py --prefix /usr
