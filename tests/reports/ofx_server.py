"""A brokerage OFX service for the import tests, on 127.0.0.1 only.

  ofx_server.py LOG --cert PEM --key PEM --reply FILE [--reply FILE]... [--status N] [--mode M]

Prints "PORT <n>" once it listens, then serves until killed. Each POST gets the next reply file
(the last one again when they run out) with --status, once it
carries credentials (a request without them is challenged for basic authentication); the request's body and its Authorization
header are appended to LOG. Modes: normal; reset (the connection is dropped without an answer);
stall (the request is read, no answer ever comes); cut (the answer promises more bytes than it
sends, then the connection closes).
"""

import argparse
import socket
import ssl
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--reply", action="append", default=[])
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--mode", default="normal")
    args = parser.parse_args()
    lock = threading.Lock()
    served = [0]

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            if not self.headers.get("Authorization"):
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="ofx"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with lock:
                with open(args.log, "ab") as log:
                    log.write(b"PATH " + self.path.encode() + b"\n")
                    log.write(b"AUTH " + (self.headers.get("Authorization") or "").encode() + b"\n")
                    log.write(b"TYPE " + (self.headers.get("Content-Type") or "").encode() + b"\n")
                    log.write(b"ACCEPT " + (self.headers.get("Accept") or "").encode() + b"\n")
                    log.write(b"BODY\n" + body + b"END\n")
                index = min(served[0], len(args.reply) - 1)
                served[0] += 1
            if args.mode == "reset":
                try:
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                except OSError:
                    pass
                self.connection.close()
                self.close_connection = True
                return
            if args.mode == "stall":
                time.sleep(3600)
                return
            with open(args.reply[index], "rb") as f:
                reply = f.read()
            self.send_response(args.status)
            self.send_header("Content-Type", "application/x-ofx")
            extra = 5000 if args.mode == "cut" else 0
            self.send_header("Content-Length", str(len(reply) + extra))
            self.end_headers()
            self.wfile.write(reply)
            if args.mode == "cut":
                self.wfile.flush()
                self.close_connection = True

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
