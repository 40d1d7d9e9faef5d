"""Upload servers for the e-file transmission tests, on 127.0.0.1 only.

  upload_server.py http  ROOT [--cert PEM --key PEM] [--status N] [--mode M] [--user U --password P]
  upload_server.py ftps  ROOT --cert PEM --key PEM [--mode M] [--user U --password P]
                         (explicit FTPS: AUTH TLS required, PROT P required, passive)

Prints "PORT <n>" once it listens, then serves until killed. A PUT of /DIR/NAME with basic
authentication writes ROOT/DIR/NAME when ROOT/DIR exists (404 otherwise) and answers --status.
Modes: normal; reset (the connection is dropped without an answer); stall (the request is
read, no answer ever comes); slow (the answer comes after 3 seconds); refuse (every login is
refused).
"""

import argparse
import base64
import os
import socket
import ssl
import struct
import sys
import threading
import time


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["http", "ftps"])
    parser.add_argument("root")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--status", type=int, default=201)
    parser.add_argument("--mode", default="normal")
    parser.add_argument("--user", default="EFFTPUPLOADER")
    parser.add_argument("--password", default="MAPLEHARBOURS")
    return parser.parse_args()


def announce(port):
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()


def drop(sock):
    # A reset, not a polite close.
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


def serve_http(args):
    from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

    expected = "Basic " + base64.b64encode(("%s:%s" % (args.user, args.password)).encode()).decode()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def do_POST(self):
            # Echoes the body back, with its content type, for the POST test.
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            self.send_response(200)
            self.send_header("Content-Type", self.headers.get("Content-Type", "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_PUT(self):
            length = int(self.headers.get("Content-Length", "0"))
            if args.mode == "reset":
                drop(self.connection)
                self.close_connection = True
                return
            if self.headers.get("Authorization") != expected or args.mode == "refuse":
                self.rfile.read(length)
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="upload"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            body = self.rfile.read(length)
            if args.mode == "stall":
                time.sleep(3600)
            if args.mode == "slow":
                time.sleep(3)
            parts = [p for p in self.path.split("/") if p]
            if len(parts) != 2 or not os.path.isdir(os.path.join(args.root, parts[0])):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(os.path.join(args.root, parts[0], parts[1]), "wb") as out:
                out.write(body)
            self.send_response(args.status)
            self.send_header("Content-Length", "0")
            self.end_headers()

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    announce(server.server_address[1])
    server.serve_forever()


def serve_ftps(args):
    # A small explicit-TLS FTP server (AUTH TLS, PROT P, passive data connections) on the
    # standard library. pyftpdlib's TLS data connections are dropped at the handshake when the
    # client starts it at once, as libcurl does, so the tests cannot use it.
    import socketserver

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    # No session tickets: a client that never reads them closes its data connection with a
    # reset, which would cut off the file's last bytes here.
    context.num_tickets = 0
    root = os.path.realpath(args.root)

    class Session(socketserver.BaseRequestHandler):
        def setup(self):
            self.sock = self.request
            self.reader = self.sock.makefile("rb")
            self.secure = False
            self.user = None
            self.logged_in = False
            self.protected = False
            self.cwd = "/"
            self.listener = None

        def say(self, line):
            self.sock.sendall((line + "\r\n").encode())

        def local(self, path):
            joined = os.path.normpath(os.path.join(self.cwd, path))
            full = os.path.realpath(os.path.join(root, joined.lstrip("/")))
            return joined, full if full == root or full.startswith(root + os.sep) else None

        def handle(self):
            self.say("220 upload server ready")
            while True:
                raw = self.reader.readline()
                if not raw:
                    return
                line = raw.decode("latin-1").rstrip("\r\n")
                verb, _, arg = line.partition(" ")
                verb = verb.upper()
                if verb in ("AUTH",):
                    self.say("234 AUTH TLS ok")
                    self.sock = context.wrap_socket(self.sock, server_side=True)
                    self.reader = self.sock.makefile("rb")
                    self.secure = True
                elif verb == "USER":
                    if not self.secure:
                        self.say("530 TLS required")
                    else:
                        self.user = arg
                        self.say("331 password please")
                elif verb == "PASS":
                    if args.mode != "refuse" and self.user == args.user and arg == args.password:
                        self.logged_in = True
                        self.say("230 logged in")
                    else:
                        self.say("530 login incorrect")
                elif verb == "PBSZ":
                    self.say("200 PBSZ=0")
                elif verb == "PROT":
                    self.protected = arg.upper() == "P"
                    self.say("200 protection set" if self.protected else "534 PROT P required")
                elif verb == "QUIT":
                    self.say("221 bye")
                    return
                elif not self.logged_in:
                    self.say("530 not logged in")
                elif verb == "PWD":
                    self.say('257 "%s" is the current directory' % self.cwd)
                elif verb == "CWD":
                    joined, full = self.local(arg)
                    if full and os.path.isdir(full):
                        self.cwd = joined
                        self.say("250 ok")
                    else:
                        self.say("550 no such directory")
                elif verb == "TYPE":
                    self.say("200 type set")
                elif verb in ("EPSV", "PASV"):
                    self.listener = socket.socket()
                    self.listener.bind(("127.0.0.1", 0))
                    self.listener.listen(1)
                    port = self.listener.getsockname()[1]
                    if verb == "EPSV":
                        self.say("229 Entering Extended Passive Mode (|||%d|)" % port)
                    else:
                        self.say("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port >> 8, port & 255))
                elif verb == "STOR":
                    self.store(arg)
                elif verb == "RETR":
                    self.retrieve(arg)
                elif verb == "SIZE":
                    _, full = self.local(arg)
                    if full and os.path.isfile(full):
                        self.say("213 %d" % os.path.getsize(full))
                    else:
                        self.say("550 no such file")
                else:
                    self.say("502 not implemented")

        def store(self, name):
            if args.mode == "reset":
                drop(self.request)
                raise ConnectionResetError()
            if args.mode == "stall":
                time.sleep(3600)
            _, full = self.local(name)
            if not self.protected or self.listener is None or full is None:
                self.say("521 PROT P and a data connection first")
                return
            self.say("150 opening data connection")
            data, _ = self.listener.accept()
            self.listener.close()
            self.listener = None
            data = context.wrap_socket(data, server_side=True)
            try:
                with open(full, "wb") as out:
                    while True:
                        chunk = data.recv(65536)
                        if not chunk:
                            break
                        out.write(chunk)
            except OSError:
                self.say("426 transfer aborted")
                return
            try:
                data.unwrap()
            except (OSError, ValueError):
                pass
            data.close()
            self.say("226 transfer complete")

        def retrieve(self, name):
            _, full = self.local(name)
            if not self.protected or self.listener is None or full is None or not os.path.isfile(full):
                self.say("550 no such file")
                return
            self.say("150 opening data connection")
            data, _ = self.listener.accept()
            self.listener.close()
            self.listener = None
            data = context.wrap_socket(data, server_side=True)
            with open(full, "rb") as source:
                data.sendall(source.read())
            try:
                data.unwrap()
            except (OSError, ValueError):
                pass
            data.close()
            self.say("226 transfer complete")

    class Server(socketserver.ThreadingTCPServer):
        daemon_threads = True
        allow_reuse_address = True

    server = Server(("127.0.0.1", 0), Session)
    announce(server.server_address[1])
    server.serve_forever()


def main():
    args = parse()
    import logging
    logging.disable(logging.CRITICAL)
    if args.kind == "http":
        serve_http(args)
    else:
        serve_ftps(args)


if __name__ == "__main__":
    main()
