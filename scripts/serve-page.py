#!/usr/bin/env python3
"""Serves the page (build/web/morvel7.html) isolated from other origins, so that it shows the
screen as the run draws it: a browser shares a worker's memory with its page only when the page
is served with these two headers. Opened from a file, or from a server without them, the page
shows the screen when each run ends.

    python3 scripts/serve-page.py [PAGE] [--port N] [--bind ADDRESS]

PAGE defaults to build/web/morvel7.html; the port to 8731 (0: any free one); the address to
127.0.0.1, this machine alone (a browser takes isolation only from a secure origin: this
machine's own address, or HTTPS). Prints the page's address, then serves until interrupted.
"""
import argparse
import http.server
import os
import sys

ISOLATION = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
}


def main():
    parser = argparse.ArgumentParser(description="Serves the page isolated from other origins.")
    parser.add_argument("page", nargs="?", default="build/web/morvel7.html")
    parser.add_argument("--port", type=int, default=8731)
    parser.add_argument("--bind", default="127.0.0.1")
    options = parser.parse_args()
    page = os.path.abspath(options.page)
    if not os.path.isfile(page):
        sys.exit(f"serve-page: no page at {page}: build it first (cmake --workflow --preset web)")
    name = os.path.basename(page)

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=os.path.dirname(page), **kwargs)

        def end_headers(self):
            for header, value in ISOLATION.items():
                self.send_header(header, value)
            self.send_header("Cache-Control", "no-store")
            super().end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer((options.bind, options.port), Handler)
    host, port = server.server_address[:2]
    print(f"http://{host}:{port}/{name}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
