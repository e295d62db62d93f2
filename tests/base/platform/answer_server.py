#!/usr/bin/env python3
"""A loopback HTTP server with fixed answers.

usage: answer_server.py ANSWERS_JSON
ANSWERS_JSON maps a path to [status, body]; other paths get 404. Listens on
127.0.0.1 on a free port and prints "port N" once it accepts connections.
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

with open(sys.argv[1], encoding="utf-8") as f:
    ANSWERS = json.load(f)


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        status, body = ANSWERS.get(self.path, [404, "not here"])
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
