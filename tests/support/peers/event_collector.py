#!/usr/bin/env python3
"""A collector of usage events on 127.0.0.1 for the feedback tests.

Every request except the control path /release is recorded, before it is
answered, as one JSON line in RECORD: {"line": request line, "headers":
[[name, value], ...] in the order sent}. The answer depends on the path:

  /fail/...   500 with the body "collector down"
  /hold/...   200 once the test asks /release (each /release lets one
              held request go; a request held 120 s is answered anyway)
  anything    200 with an empty body

Usage: event_collector.py PORT RECORD
"""
import http.server
import json
import sys
import threading

port = int(sys.argv[1])
record = sys.argv[2]
lock = threading.Lock()
released = threading.Semaphore(0)


class Collector(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/release":
            released.release()
            self.answer(200)
            return
        entry = {"line": self.requestline, "headers": [[k, v] for k, v in self.headers.items()]}
        with lock, open(record, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")
        if self.path.startswith("/fail/"):
            self.answer(500, b"collector down")
        elif self.path.startswith("/hold/"):
            released.acquire(timeout=120)
            self.answer(200)
        else:
            self.answer(200)


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Collector)
server.daemon_threads = True
server.serve_forever()
