#!/usr/bin/env python3
"""A file server on 127.0.0.1 that misbehaves on request, for the resumed
download tests.

Serves one resource file for every path. Each request's head is saved as
<capture>/<n>.req (n from 1) and answered after the n-th entry of the plan
(the last entry goes on for later requests; an empty plan answers every
request properly). An entry is an object; every key is optional:

  {"size": N}          the resource is only its first N bytes now (it shrank)
  {"range": "ignore"}  answer 200 with the whole resource, whatever the Range
  {"range": "shift"}   answer a Range with 206 starting one byte later
  {"status": 404}      this status with a short text body
  {"status": 416, "total": N}   416 with "Content-Range: bytes */N"
  {"gzip": true}       the body gzip-compressed, "Content-Encoding: gzip"
  {"send": N}          after N body bytes, close the connection (a short body)
  {"stall": N}         after N body bytes, send nothing until the client goes
  {"extra": N}         N more bytes after the body; Content-Length counts
                       only the body unless "length" says otherwise:
  {"length": "body"}   Content-Length counts the extra bytes too
  {"length": "none"}   no Content-Length: the close ends the body
  {"claim_total": N}   a 206's Content-Range names N as the total

A Range "bytes=a-" or "bytes=a-b" is answered with 206 (or 416 with the
size when a is at or past the end); no Range gives 200.
Usage: range_server.py PORT RESOURCE PLAN.json CAPTURE_DIR
"""
import asyncio
import gzip
import json
import os
import re
import sys

port = int(sys.argv[1])
resource = open(sys.argv[2], "rb").read()
plan = json.load(open(sys.argv[3], encoding="utf-8"))
capture = sys.argv[4]
requests = 0


def head(status, reason, fields):
    lines = ["HTTP/1.1 %d %s" % (status, reason)]
    lines += ["%s: %s" % field for field in fields]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


def answer(request, entry):
    """(head bytes, body bytes) for one request."""
    data = resource[: entry.get("size", len(resource))]
    if "status" in entry:
        status = entry["status"]
        fields = [("Connection", "close")]
        if "total" in entry:
            fields.append(("Content-Range", "bytes */%d" % entry["total"]))
        body = b"status %d\n" % status
        return head(status, "Scripted", fields + [("Content-Length", len(body))]), body
    match = re.search(rb"\r\nrange:\s*bytes=(\d+)-(\d*)\r\n", request, re.IGNORECASE)
    fields = [("Connection", "close"), ("Content-Type", "application/octet-stream")]
    if match and entry.get("range") != "ignore":
        first = int(match.group(1)) + (1 if entry.get("range") == "shift" else 0)
        last = min(int(match.group(2)), len(data) - 1) if match.group(2) else len(data) - 1
        if first >= len(data):
            body = b"range not satisfiable\n"
            fields += [("Content-Range", "bytes */%d" % len(data)), ("Content-Length", len(body))]
            return head(416, "Range Not Satisfiable", fields), body
        body = data[first: last + 1]
        total = entry.get("claim_total", len(data))
        fields.append(("Content-Range", "bytes %d-%d/%d" % (first, last, total)))
        status, reason = 206, "Partial Content"
    else:
        body = data
        status, reason = 200, "OK"
    if entry.get("gzip"):
        body = gzip.compress(body)
        fields.append(("Content-Encoding", "gzip"))
    extra = b"\xee" * entry.get("extra", 0)
    length = entry.get("length")
    if length != "none":
        fields.append(("Content-Length", len(body) + (len(extra) if length == "body" else 0)))
    return head(status, reason, fields), body + extra


async def serve(reader, writer):
    global requests
    try:
        request = await reader.readuntil(b"\r\n\r\n")
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
        writer.transport.abort()
        return
    requests += 1
    with open(os.path.join(capture, "%d.req" % requests), "wb") as saved:
        saved.write(request)
    entry = plan[min(requests, len(plan)) - 1] if plan else {}
    header, body = answer(request, entry)
    try:
        writer.write(header)
        if "send" in entry:
            body = body[: entry["send"]]
        if "stall" in entry:
            writer.write(body[: entry["stall"]])
            await writer.drain()
            await reader.read()
            writer.transport.abort()
            return
        writer.write(body)
        await writer.drain()
        writer.close()
        await writer.wait_closed()
    except ConnectionError:
        writer.transport.abort()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", port)
    async with server:
        await server.serve_forever()


asyncio.run(main())
