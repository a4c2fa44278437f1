#!/usr/bin/env python3
"""A loopback HTTPS server standing in for the Tovra service.

Serves the files of --dir on 127.0.0.1:--port with the given certificate, logs every request
(method and path) and every failed TLS handshake to --log, one per line, and writes the body
of a POST to /report into --report (to /report/<name>: into --report with ".<name>" added).
GET /download?name=<n> answers an attachment with the suggested file name <n> and the body
"file <n>"; with &fail=1 the connection is reset before the promised length, and with
&slow=1 the second half of the body follows two seconds after the first; the answers to two
requests with &together=1 start at the same moment; &big=1 follows "file <n>" with 200000
bytes "x", more than a client reads before it decides what the answer is.
With --notes, the body of each POST to /note is appended to that file as one line.
"""
import argparse
import functools
import http.server
import os
import socket
import ssl
import struct
import threading
import time
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    for name in ("dir", "cert", "key"):
        parser.add_argument("--" + name, required=True)
    # The demo runs without them; the tests read both.
    parser.add_argument("--log", default=os.devnull)
    parser.add_argument("--report", default=None)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--notes")
    args = parser.parse_args()

    together = threading.Barrier(2)

    class Handler(http.server.SimpleHTTPRequestHandler):
        def note(self):
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(f"{self.command} {self.path}\n")

        def do_GET(self):
            self.note()
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/download":
                self.download(urllib.parse.parse_qs(url.query))
                return
            super().do_GET()

        def download(self, query):
            if "together" in query:
                try:
                    together.wait(timeout=10)
                except threading.BrokenBarrierError:
                    together.reset()
            name = query.get("name", ["download"])[0]
            body = f"file {name}".encode() + (b"x" * 200000 if "big" in query else b"")
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            quoted = urllib.parse.quote(name, safe="")
            self.send_header("Content-Disposition", f"attachment; filename*=UTF-8''{quoted}")
            self.send_header("Content-Length", str(len(body) + (100000 if "fail" in query else 0)))
            self.end_headers()
            if "slow" in query:
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                time.sleep(2)
                body = body[len(body) // 2 :]
            self.wfile.write(body)
            if "fail" in query:
                # A reset, not an orderly end: the client cannot take the body for complete.
                self.wfile.flush()
                time.sleep(1)  # the client has begun the download by now
                self.close_connection = True
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.connection.close()

        def do_POST(self):
            self.note()
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if (self.path == "/report" or self.path.startswith("/report/")) and args.report:
                target = args.report
                if self.path.startswith("/report/"):
                    target += "." + os.path.basename(self.path)
                # Written whole under a name of this request's own first, so a reader never
                # sees half of it and two requests at once do not write into one file.
                part = f"{target}.{threading.get_ident()}.part"
                with open(part, "wb") as out:
                    out.write(body)
                os.replace(part, target)
            elif self.path == "/note" and args.notes:
                with open(args.notes, "a", encoding="utf-8") as notes:
                    notes.write(body.decode("utf-8").replace("\n", " ") + "\n")
            self.send_response(204)
            # Pages of another loopback origin report here too.
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()

        def log_message(self, *_):
            pass

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)

    class Server(http.server.ThreadingHTTPServer):
        def get_request(self):
            # The handshake happens here so that a client refusing the certificate is logged.
            sock, addr = self.socket.accept()
            try:
                return context.wrap_socket(sock, server_side=True), addr
            except (ssl.SSLError, OSError) as error:
                with open(args.log, "a", encoding="utf-8") as log:
                    log.write(f"TLS-FAIL {error}\n")
                sock.close()
                raise OSError("handshake failed") from error

    Server.allow_reuse_address = True
    server = Server(("127.0.0.1", args.port), functools.partial(Handler, directory=args.dir))
    # The port is ours from here on; a test waits for this line.
    print("listening", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
