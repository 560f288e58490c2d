# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run tests with a secret service of their own:
# starts gnome-keyring's secret service for the running session bus and stops it again.

# Starts the service (the arguments go to gnome-keyring-daemon, standard input
# too) and waits, at most 10 s, until it answers on the bus; keyring_pid is its id.
start_keyring() {
  gnome-keyring-daemon --foreground --components=secrets "$@" >/dev/null 2>&1 &
  keyring_pid=$!
  for _ in $(seq 200); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
      export GNOME_KEYRING_CONTROL="$XDG_RUNTIME_DIR/keyring"
      return 0
    fi
    sleep 0.05
  done
  echo "the secret service did not start within 10 s" >&2
  return 1
}

# Stops the service started last; it does not end with the bus by itself.
stop_keyring() {
  kill "$keyring_pid" 2>/dev/null || true
  wait "$keyring_pid" 2>/dev/null || true
}
