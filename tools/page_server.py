"""The handler that serves the game's web page: static files with the types browsers want, and
the gzipped copy the build makes beside each file to a browser that takes gzip.

Used by tools/serve-page.py and by the page tests' server.
"""

import http.server
import os


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json",
                      ".svg": "image/svg+xml"}

    def send_head(self):
        # The gzipped copy when there is one and the browser takes it; otherwise the file as it is.
        path = self.translate_path(self.path)
        takes_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not takes_gzip or os.path.isdir(path) or not os.path.isfile(path + ".gz"):
            return super().send_head()
        try:
            packed = open(path + ".gz", "rb")
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(os.fstat(packed.fileno()).st_size))
        self.end_headers()
        return packed

    def log_message(self, *args):
        pass
