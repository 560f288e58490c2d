#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small scripted FTP server for replies a careful client must survive.

Prints "PORT <n>" once it listens on 127.0.0.1. MODE picks the behaviour:
  dos           LIST answers in the DOS/IIS form (no MLSD offered)
  names         a listing of hostile names: "../x", "a/b", "..", ".", a very long one
  many          100,000 entries in the start folder
  endless       a listing that never ends
  garbage       the listing is noise; every other reply is garbage after login
  drop-listing  the connection drops in the middle of a listing
  drop-transfer RETR sends half of the file and then drops the connection
  stall-listing the listing stops sending and never finishes
  stall-login   no reply to the password
  loop          every folder holds a folder "a" (an endless tree)
  tls CERT      explicit TLS (AUTH TLS, PROT P) with the certificate and key in CERT
  tls-implicit CERT   TLS from the first byte (ftps://)
  full-disk LOG STOR is refused for want of room, DELE succeeds; every command is appended to LOG
  tls-clear-data CERT explicit TLS, but PROT P is refused
  tls-522 CERT LOG    explicit TLS; on the first connection every RETR ends as vsftpd ends a data
                connection whose TLS session is not resumed (150, then "522"); commands go to LOG
  tls-522-always CERT LOG   the same on every connection
"""
import socket
import ssl
import sys
import threading
import time

MODE = sys.argv[1]
TLS = None
TLS_MODES = ("tls", "tls-implicit", "tls-clear-data", "tls-522", "tls-522-always")
if MODE in TLS_MODES:
    TLS = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    TLS.load_cert_chain(sys.argv[2])
FILE = bytes(range(256)) * 4096  # 1 MiB
COMMAND_LOG = sys.argv[2] if MODE == "full-disk" else sys.argv[3] if MODE.startswith("tls-522") else None
SESSIONS = [0]  # connections so far


def listing_lines(cwd):
    if MODE == "dos":
        if cwd == "/":
            return [b"01-31-20  09:05PM       <DIR>          my folder",
                    b"02-01-2021  10:15AM              1234 read me.txt",
                    b"02-01-2021  10:15AM       5000000000 big.bin"]
        return [b"01-31-20  09:05PM                  7 inner.txt"]
    if MODE in TLS_MODES:
        return [b"-rw-r--r-- 1 o g 1048576 Jan 01 12:00 secret.bin"]
    if MODE == "names":
        return [b"-rw-r--r-- 1 o g 5 Jan 01 12:00 ../x",
                b"-rw-r--r-- 1 o g 5 Jan 01 12:00 a/b",
                b"drwxr-xr-x 1 o g 0 Jan 01 12:00 ..",
                b"drwxr-xr-x 1 o g 0 Jan 01 12:00 .",
                b"drwxr-xr-x 1 o g 0 Jan 01 12:00 ../up",
                b"-rw-r--r-- 1 o g 5 Jan 01 12:00 " + b"L" * 3000,
                b"-rw-r--r-- 1 o g 5 Jan 01 12:00 back\\slash",
                b"-rw-r--r-- 1 o g 5 Jan 01 12:00 ok.txt"]
    if MODE == "many":
        return [b"-rw-r--r-- 1 o g %d Jan 01 12:00 file %06d.txt" % (i, i) for i in range(100000)]
    if MODE == "loop":
        return [b"drwxr-xr-x 1 o g 0 Jan 01 12:00 a"]
    return [b"-rw-r--r-- 1 o g 1048576 Jan 01 12:00 data.bin"]


class Session(threading.Thread):
    def __init__(self, conn):
        super().__init__(daemon=True)
        self.conn = conn
        self.cwd = "/"
        self.pasv = None
        self.logged_in = False
        self.protected = False
        self.reader = None
        self.number = SESSIONS[0]
        SESSIONS[0] += 1

    def send(self, text):
        self.conn.sendall(text.encode() + b"\r\n")

    def drop(self):
        # shutdown, not close: the reader still holds the socket open otherwise.
        self.conn.shutdown(socket.SHUT_RDWR)
        self.conn.close()

    def data_connection(self):
        if not self.pasv:
            return None
        self.pasv.settimeout(10)
        try:
            data, _ = self.pasv.accept()
        except OSError:
            return None
        finally:
            self.pasv.close()
            self.pasv = None
        if self.protected:
            data = TLS.wrap_socket(data, server_side=True)
        return data

    def run(self):
        try:
            self.serve()
        except OSError:
            pass
        finally:
            self.conn.close()

    def serve(self):
        if MODE == "tls-implicit":
            self.conn = TLS.wrap_socket(self.conn, server_side=True)
        self.send("220 scripted server")
        self.reader = self.conn.makefile("rb")
        while True:
            line = self.reader.readline()
            if not line:
                return
            cmd, _, arg = line.decode("latin-1").rstrip("\r\n").partition(" ")
            cmd = cmd.upper()
            if COMMAND_LOG:
                with open(COMMAND_LOG, "a") as log:
                    log.write("%s %s\n" % (cmd, arg))
            if cmd == "USER":
                self.send("331 password please")
            elif cmd == "PASS":
                if MODE == "stall-login":
                    time.sleep(3600)
                self.logged_in = True
                self.send("230 welcome")
            elif cmd == "PWD":
                self.send('257 "%s" is current' % self.cwd)
            elif cmd == "CWD":
                self.cwd = arg if arg.startswith("/") else self.cwd.rstrip("/") + "/" + arg
                self.send("250 ok")
            elif cmd in ("TYPE", "NOOP"):
                self.send("200 ok")
            elif cmd == "FEAT":
                self.send("211-Features:\r\n EPSV\r\n SIZE\r\n211 End")
            elif cmd == "AUTH" and TLS:
                self.send("234 go ahead")
                self.conn = TLS.wrap_socket(self.conn, server_side=True)
                self.reader = self.conn.makefile("rb")
            elif cmd == "AUTH":
                self.send("500 no TLS here")
            elif cmd == "PBSZ" and TLS:
                self.send("200 ok")
            elif cmd == "PROT" and MODE == "tls-clear-data" and arg.upper() == "P":
                self.send("534 only clear data here")
            elif cmd == "PROT" and TLS:
                self.protected = arg.upper() == "P"
                self.send("200 ok")
            elif cmd == "EPSV":
                self.pasv = socket.socket()
                self.pasv.bind(("127.0.0.1", 0))
                self.pasv.listen(1)
                self.send("229 Entering Extended Passive Mode (|||%d|)" % self.pasv.getsockname()[1])
            elif cmd == "SIZE":
                self.send("213 %d" % len(FILE))
            elif cmd == "LIST":
                self.list()
            elif cmd == "RETR":
                self.retr()
            elif cmd == "STOR" and MODE == "full-disk":
                if self.pasv:
                    self.pasv.close()
                    self.pasv = None
                self.send("552 quota exceeded")
            elif cmd == "DELE" and MODE == "full-disk":
                self.send("250 deleted")
            elif cmd == "QUIT":
                self.send("221 bye")
                return
            elif MODE == "garbage" and self.logged_in:
                self.conn.sendall(b"\x00\xff garbage \r\n")
            else:
                self.send("502 not here")

    def list(self):
        data = self.data_connection()
        if data is None:
            self.send("425 no data connection")
            return
        self.send("150 here it comes")
        try:
            if MODE == "endless":
                n = 0
                while True:
                    data.sendall(b"".join(b"-rw-r--r-- 1 o g 1 Jan 01 12:00 f%d\r\n" % (n + i) for i in range(1000)))
                    n += 1000
            if MODE == "garbage":
                data.sendall(b"\x00\x01\x02 not a listing\r\n\xff\xfe\r\n" * 100)
            else:
                lines = listing_lines(self.cwd)
                if MODE == "drop-listing":
                    data.sendall(b"\r\n".join(lines[:1]) + b"\r\n")
                    data.close()
                    self.drop()
                    return
                if MODE == "stall-listing":
                    data.sendall(b"\r\n".join(lines[:1]) + b"\r\n")
                    time.sleep(3600)
                data.sendall(b"\r\n".join(lines) + b"\r\n")
        except OSError:
            return
        finally:
            data.close()
        self.send("226 done")

    def retr(self):
        data = self.data_connection()
        if data is None:
            self.send("425 no data connection")
            return
        self.send("150 sending")
        try:
            if MODE == "tls-522-always" or (MODE == "tls-522" and self.number == 0):
                data.close()
                self.send("522 SSL connection failed: session reuse required")
                return
            if MODE == "drop-transfer":
                data.sendall(FILE[: len(FILE) // 2])
                data.close()
                self.drop()
                return
            data.sendall(FILE)
        finally:
            data.close()
        self.send("226 done")


def main():
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        Session(conn).start()


if __name__ == "__main__":
    main()
