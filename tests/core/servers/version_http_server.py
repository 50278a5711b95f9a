# Loopback version service for the update tests. Prints its port, logs every
# request target (as sent on the wire) to the file given as first argument.
# An optional second argument "KEYWORD=BODY;KEYWORD=BODY" sets the answers
# for those keywords.
import sys

import parent_watch  # noqa: F401  (ends the server with its test)
from http.server import BaseHTTPRequestHandler, HTTPServer
from urllib.parse import urlsplit, parse_qs

log_path = sys.argv[1]
answers = {}
if len(sys.argv) > 2:
    for pair in sys.argv[2].split(";"):
        keyword, _, body = pair.partition("=")
        answers[keyword] = body.encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log_path, "a", encoding="latin-1") as log:
            log.write(self.path + "\n")
        query = parse_qs(urlsplit(self.path).query)
        keyword = query.get("keyword", [""])[0]
        if keyword == "NOTFOUND" or not urlsplit(self.path).path.endswith("/SW/versions.asp"):
            self.send_error(404)
            return
        bodies = {
            "HUGE": b"9" * 100000,
            "CRLF": b"2.1.0.5\r\n",
            "TWOLINES": b"2.1\r\n3.0",
            "EMPTY": b"",
            "PREFIXED": b"V2.4.0\r\n",
            "MARKED": b"\xef\xbb\xbf2.4.0\r\n",
            "PAGE": b"<html><body>Error 503</body></html>",
            "SENTENCE": b"Service unavailable, retry in 30 s",
            "OVERLONG": b"99999999999.1.2",
        }
        body = answers.get(keyword, bodies.get(keyword, b"1.2.0.10"))
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
