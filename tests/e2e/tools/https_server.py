#!/usr/bin/env python3
"""A loopback HTTPS server standing in for the Tovra service.

Serves the files of --dir on 127.0.0.1:--port with the given certificate, logs every request
(method and path) and every failed TLS handshake to --log, one per line, and writes the body
of a POST to /report into --report; with --notes, the body of each POST to /note is appended
to that file as one line.
"""
import argparse
import functools
import http.server
import os
import ssl


def main():
    parser = argparse.ArgumentParser()
    for name in ("dir", "cert", "key", "log", "report"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--notes")
    args = parser.parse_args()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def note(self):
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(f"{self.command} {self.path}\n")

        def do_GET(self):
            self.note()
            super().do_GET()

        def do_POST(self):
            self.note()
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if self.path == "/report":
                # Written whole under another name first, so a reader never sees half of it.
                with open(args.report + ".part", "wb") as out:
                    out.write(body)
                os.replace(args.report + ".part", args.report)
            elif self.path == "/note" and args.notes:
                with open(args.notes, "a", encoding="utf-8") as notes:
                    notes.write(body.decode("utf-8").replace("\n", " ") + "\n")
            self.send_response(204)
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

    server = Server(("127.0.0.1", args.port), functools.partial(Handler, directory=args.dir))
    server.serve_forever()


if __name__ == "__main__":
    main()
