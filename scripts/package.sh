#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from build/ (or $BUILD_DIR), installs it into this
# machine with apt-get and checks the installed programs on a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
rm -f "$build_dir"/orvel_*.deb
(cd "$build_dir" && cpack -G DEB)
deb=$(realpath "$build_dir"/orvel_*.deb)
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --reinstall "$deb"
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/python3 tests/app/installed_test.py --prefix /usr
