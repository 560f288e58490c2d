#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that everything the build, the tests and the scripts start or read
from the system comes from a package scripts/install-deps.sh installs.

    scripts/check-programs.py

A fresh Debian 12 (debootstrap --variant=minbase) has only the packages of
priority "required" and apt; everything else must be installed by
install-deps.sh. For each program, Python module and file below the check
finds the package that holds it (dpkg-query -S, following links) and fails
when the thing is missing or its package is neither in install-deps.sh's list,
nor a package one of those depends on (so apt installs it with them: python3
brings python3-minimal), nor part of that base. Such a miss passes on a machine
that happens to have the package and fails on a clean one.

As a safety net it also reads the tests and scripts for programs they start by
name (subprocess calls, exec*, std::system, popen, the tests' shell helpers,
"/usr/bin/..." paths) and fails on any that is not in the list below, so that
a new one does not land unseen."""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Programs, by who starts them. A bare name is looked up on PATH.
PROGRAMS = {
    "the build (scripts/build.sh, CMake)": ["cmake", "ninja", "c++", "pkg-config", "patch", "gzip"],
    "the Debian package (scripts/package.sh, cpack)": [
        "cpack", "dpkg", "dpkg-shlibdeps", "file", "readelf", "objcopy", "strip", "lintian", "apt-get"],
    "the checks of the installed programs (tests/app/installed_test.py)": ["desktop-file-validate", "appstreamcli"],
    "the test runs (.ci/run, scripts/test.sh, tests/ftp/with_keyring.sh)": [
        "ctest", "dbus-run-session", "dbus-daemon", "gnome-keyring-daemon", "bash", "/bin/sh", "runuser"],
    "X servers and a window manager for the tests": ["Xvfb", "openbox"],
    "the screen-reader test": ["gdbus", "/usr/libexec/at-spi-bus-launcher"],
    "the Python tests and scripts": ["/usr/bin/python3"],
    "the FTP and SFTP tests": [
        "openssl", "/usr/sbin/vsftpd", "ssh-keygen", "ssh-agent", "ssh-add", "/usr/sbin/sshd", "/usr/sbin/useradd",
        "/usr/sbin/userdel", "/usr/sbin/chpasswd", "chown"],
    "the spell checker's tests (references)": ["hunspell", "unmunch"],
    "the tests of what a save keeps (access control lists)": ["setfacl", "getfacl"],
    "the recovery tests' own file systems (a small tmpfs, an XFS image)": [
        "/usr/bin/unshare", "/usr/bin/mount", "/usr/sbin/mkfs.xfs", "/bin/true"],
}

# Python modules the tests import from Debian's Python.
MODULES = {
    "pyftpdlib": "the FTP test server",
    "OpenSSL": "the FTP test server's TLS",
    "Xlib": "the tests and benchmarks that watch X windows",
    "gi": "the screen-reader test",
}

# Files the tests and the programs read.
FILES = {
    "/usr/lib/x86_64-linux-gnu/girepository-1.0/Atspi-2.0.typelib": "the screen-reader test's AT-SPI client",
    "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqoffscreen.so": "every test on the offscreen platform",
    "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so": "every test on an X server",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf": "the text width and dialog tests",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf": "the text width tests",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf": "the editor's font in the tests",
    "/usr/share/hunspell/en_US.dic": "the spell checker's tests",
    "/usr/share/hunspell/en_US.aff": "the spell checker's tests",
    "/usr/share/dict/american-english": "the spell checker's tests",
}

# How the tests and scripts start programs by name.
START_PATTERNS = [
    re.compile(r'subprocess\.(?:run|Popen|call|check_call|check_output)\(\s*\[\s*"([^"]+)"'),
    re.compile(r'\bexecl?v?p?e?\(\s*"([^"]+)"'),
    re.compile(r'std::system\(\(?\s*(?:std::string\()?"([^"]+)"'),
    re.compile(r'\bpopen\(\(?\s*(?:std::string\()?"([^"]+)"'),
    re.compile(r'\b(?:shell|\w+Shell)\w*\(\(?\s*(?:std::string\()?"([^"]+)"'),
    re.compile(r'"((?:/usr)?/s?bin/[A-Za-z0-9_.+-]+)"'),
    re.compile(r'"(/usr/libexec/[A-Za-z0-9_.+-]+)"'),
]
SCANNED = ["tests", "scripts", ".ci"]
# Words of a shell command that are not programs.
SHELL_WORDS = {"command", "exec", "cd", "test", "[", "true", "false", "echo", "printf", "export", "eval"}
SCANNED_SUFFIXES = (".py", ".cpp", ".h", ".sh")


def install_deps_packages():
    out = subprocess.run([os.path.join(ROOT, "scripts", "install-deps.sh"), "--list"], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    return set(out.split())


def owner(path):
    """The package holding path, following links (alternatives, usr-merge)."""
    seen = set()
    while path and path not in seen:
        seen.add(path)
        for candidate in (path, re.sub(r"^/usr/(s?bin|lib)/", r"/\1/", path), re.sub(r"^/(s?bin|lib)/", r"/usr/\1/", path)):
            r = subprocess.run(["dpkg-query", "-S", candidate], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
            for line in r.stdout.splitlines():
                if line.startswith("diversion "):
                    continue
                packages, _, found = line.partition(": ")
                if found == candidate:
                    return packages.split(",")[0].strip().split(":")[0]
        if not os.path.islink(path):
            break
        target = os.readlink(path)
        path = os.path.normpath(os.path.join(os.path.dirname(path), target))
    return None


def dependencies(packages):
    """The packages those depend on (the first of each set of alternatives)."""
    r = subprocess.run(["dpkg-query", "-W", "-f=${Pre-Depends}, ${Depends}\n"] + sorted(packages),
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    found = set()
    for group in re.split(r",", r.stdout.replace("\n", ",")):
        first = group.split("|")[0].strip()
        if first:
            found.add(re.split(r"[\s(:]", first)[0])
    return found


def in_base(package):
    if package == "apt":  # debootstrap's minbase installs it beside the required packages
        return True
    r = subprocess.run(["dpkg-query", "-W", "-f=${Priority} ${Essential}", package], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    fields = r.stdout.split()
    return bool(fields) and (fields[0] == "required" or "yes" in fields[1:])


def which(program):
    if program.startswith("/"):
        return program if os.path.exists(program) else None
    for folder in os.environ.get("PATH", "/usr/bin:/bin").split(":") + ["/usr/sbin", "/sbin"]:
        candidate = os.path.join(folder, program)
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK) and not candidate.startswith(ROOT):
            return candidate
    return None


def module_file(name):
    r = subprocess.run(["/usr/bin/python3", "-c", f"import {name}; print({name}.__file__)"], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    return r.stdout.strip() if r.returncode == 0 else None


def started_by_name():
    """Program names the tests and scripts start, with a file that starts each."""
    found = {}
    for top in SCANNED:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                path = os.path.join(folder, name)
                if not name.endswith(SCANNED_SUFFIXES) and top != ".ci":
                    continue
                if os.path.abspath(path) == os.path.abspath(__file__):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for pattern in START_PATTERNS:
                    for m in pattern.finditer(text):
                        # A shell command: its first word that is neither an
                        # assignment nor a builtin (none: the program is named elsewhere).
                        words = [w for w in m.group(1).split()
                                 if "=" not in w and w not in SHELL_WORDS and not w.startswith("-")]
                        if words:
                            found.setdefault(words[0], os.path.relpath(path, ROOT))
    return found


def check(listed):
    problems = []
    pulled = dependencies(listed)

    def judge(what, path, use):
        if path is None:
            problems.append(f"{what} ({use}) is not installed: scripts/install-deps.sh must install its package")
            return
        package = owner(path)
        if package is None:
            problems.append(f"{what} ({use}, {path}) belongs to no Debian package")
        elif package not in listed and package not in pulled and not in_base(package):
            problems.append(f"{what} ({use}) comes from {package}, which scripts/install-deps.sh does not install")

    for use, programs in PROGRAMS.items():
        for program in programs:
            judge(program, which(program), use)
    for name, use in MODULES.items():
        judge(f"the Python module {name}", module_file(name), use)
    for path, use in FILES.items():
        judge(path, path if os.path.exists(path) else None, use)

    known = {os.path.basename(p) for programs in PROGRAMS.values() for p in programs}
    known |= {p for programs in PROGRAMS.values() for p in programs}
    for program, where in sorted(started_by_name().items()):
        base = os.path.basename(program)
        if base in (".", ".."):  # a path made in a test, not a program
            continue
        if program not in known and base not in known:
            problems.append(f"{where} starts {program}, which is not in scripts/check-programs.py's list")
    return problems


def main():
    problems = check(install_deps_packages())
    for p in problems:
        print("check-programs:", p)
    if problems:
        return 1
    count = sum(len(p) for p in PROGRAMS.values())
    print(f"check-programs: the {count} programs, {len(MODULES)} Python modules and {len(FILES)} files the build, "
          "tests and scripts use come from packages scripts/install-deps.sh installs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
