#!/usr/bin/env python3
"""Serves the game's web page from a folder on 127.0.0.1 and prints the address to open; a browser
that takes gzip gets the gzipped copies the build made.

Usage: serve-page.py FOLDER [PORT]   (PORT 0, the default, takes any free one)
"""

import functools
import http.server
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_server import PageHandler  # noqa: E402


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                             functools.partial(PageHandler, directory=sys.argv[1]))
    print("Open http://127.0.0.1:%d/ in a browser; Ctrl+C stops serving." % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
