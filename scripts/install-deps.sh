#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Orvel needs to build, run and test, when any is missing.
# With --list it only prints them, one a line (scripts/check-programs.py reads them).
set -euo pipefail

packages=(
  # build (patch applies the editing control's series)
  cmake g++ ninja-build pkg-config patch
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qtkeychain-qt6-dev
  libcurl4-openssl-dev libssl-dev libxcb1-dev libgtest-dev libbenchmark-dev
  # real key presses in the tests on an X server (XTEST)
  libxcb-xtest0-dev
  # the markup check of Check Site
  libtidy-dev
  # run (the offscreen and X11 window-system plugins are in libqt6gui6)
  qt6-qpa-plugins libqt6gui6 fonts-dejavu-core
  # the Debian package (cpack reads the programs with file and binutils), its
  # check, and the checks of its desktop entry and metainfo
  dpkg-dev file binutils lintian desktop-file-utils appstream
  # the tests and scripts written in Python run Debian's /usr/bin/python3
  python3
  # tests: an X server, a private session bus with a secret service, an FTP server, word lists
  xvfb xauth xdotool x11-utils openbox dbus-daemon dbus-user-session dbus-bin gnome-keyring libsecret-1-0
  python3-pyftpdlib python3-openssl openssl curl python3-xlib hunspell-en-us wamerican
  # tests: vsftpd for FTP and FTPS (plain, explicit and implicit TLS)
  vsftpd
  # tests: an SSH server for SFTP (the client tools make and read its keys)
  openssh-server openssh-client
  # tests: an assistive technology client over AT-SPI (gdbus switches the
  # desktop's accessibility on)
  at-spi2-core python3-gi gir1.2-atspi-2.0 libglib2.0-bin
  # tests and benchmarks: Hunspell's checker and its word expander (unmunch), as references
  hunspell hunspell-tools
  # tests: access control lists set and read on the files a save replaces
  acl
  # tests: a file system that clones files (XFS in an image), for recovery records
  xfsprogs
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

# The tests start vsftpd on 127.0.0.1 themselves; the system service its package
# sets up on port 21 of every address is not wanted.
if [[ " ${missing[*]} " == *" vsftpd "* ]] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
  "${sudo_cmd[@]}" systemctl disable --now vsftpd.service >/dev/null 2>&1 || true
fi
