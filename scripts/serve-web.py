#!/usr/bin/env python3
"""Serves a folder (build/web by default) on localhost with the headers that make the page
cross-origin isolated (so the engine can use threads), and prints the address. --no-isolation
leaves them out (the one-thread engine); --port 0 takes a free port."""
import argparse
import functools
import http.server
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    isolation = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.mjs': 'text/javascript', '.webmanifest': 'application/manifest+json'}

    def end_headers(self):
        if self.isolation:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):  # quiet: the address line is all that is printed
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--dir', default='build/web')
    parser.add_argument('--port', type=int, default=8000)
    parser.add_argument('--no-isolation', action='store_true')
    args = parser.parse_args()
    handler = functools.partial(type('Handler', (IsolatedHandler,), {'isolation': not args.no_isolation}),
                                directory=args.dir)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port), handler)
    print(f'serving {args.dir} at http://127.0.0.1:{server.server_port}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
