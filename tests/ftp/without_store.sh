#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command, in a fresh home folder and without a display, where the
# desktop's secret store cannot be used:
#   no-bus      no session bus at all
#   no-service  a session bus on which no secret service runs (none is started on demand)
#   locked      a secret service whose keyring is locked and cannot ask to be
#               unlocked (no prompt can be shown), so it refuses
set -euo pipefail
mode=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d /tmp/orvel-nostore-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
clean=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP -u DBUS_SESSION_BUS_ADDRESS
  HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" ORVEL_TEST_NO_STORE="$mode")
bus=(dbus-run-session --config-file="$here/bus_without_services.conf" --)
case "$mode" in
  no-bus)
    exec "${clean[@]}" DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" "$@" ;;
  no-service)
    exec "${clean[@]}" "${bus[@]}" "$@" ;;
  locked)
    # The keyring is made with a password first, then the service starts with it locked.
    "${clean[@]}" KEYRING_STEPS="$here/keyring_steps.sh" "${bus[@]}" bash -c '. "$KEYRING_STEPS"
      printf secret | start_keyring --unlock || exit 1
      for _ in $(seq 200); do [ -f "$HOME/.local/share/keyrings/login.keyring" ] && break; sleep 0.05; done
      stop_keyring'
    exec "${clean[@]}" KEYRING_STEPS="$here/keyring_steps.sh" "${bus[@]}" bash -c '. "$KEYRING_STEPS"
      start_keyring || exit 1
      status=0
      "$@" || status=$?
      stop_keyring
      exit $status' store "$@" ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2 ;;
esac
