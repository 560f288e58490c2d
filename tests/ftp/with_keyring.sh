#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a session bus of its own and an unlocked secret service in
# a fresh home folder, so tests never touch the desktop's keyring.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d /tmp/orvel-keyring-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP -u DBUS_SESSION_BUS_ADDRESS \
  HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" KEYRING_STEPS="$here/keyring_steps.sh" \
  dbus-run-session -- bash -c '. "$KEYRING_STEPS"
    printf test | start_keyring --unlock || exit 1
    status=0
    "$@" || status=$?
    stop_keyring
    exit $status' keyring "$@"
