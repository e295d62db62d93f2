#!/usr/bin/env python3
"""A scripted HTTP peer on 127.0.0.1 for the connection tests.

Each connection reads one request (head up to the empty line, then a
Content-Length body), saves its bytes as <capture>/<n>.req (n counts the
connections that sent something, from 1), and plays the actions that the
scenario gives for the request's path (or its "*" entry):

  {"send": "text"}        the text as latin-1 bytes
  {"close": true}         close (TLS: with close_notify)
  {"abort": true}         close the TCP connection (TLS: no close_notify)
  {"stall": true}         send nothing more until the client goes

A scenario whose actions end without close or abort closes gracefully.
Usage: scripted_server.py PORT SCENARIO.json CAPTURE_DIR [CERT KEY [tls13]]
"""
import asyncio
import json
import os
import ssl
import sys

port = int(sys.argv[1])
scenario = json.load(open(sys.argv[2], encoding="utf-8"))
capture = sys.argv[3]
tls = None
if len(sys.argv) > 5:
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(sys.argv[4], sys.argv[5])
    if len(sys.argv) > 6 and sys.argv[6] == "tls13":
        tls.minimum_version = ssl.TLSVersion.TLSv1_3
connections = 0


async def read_request(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    body = await reader.readexactly(length) if length else b""
    return head + body


async def serve(reader, writer):
    global connections
    try:
        request = await read_request(reader)
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError, ssl.SSLError):
        writer.transport.abort()
        return
    connections += 1
    with open(os.path.join(capture, "%d.req" % connections), "wb") as saved:
        saved.write(request)
    path = request.split(b" ", 2)[1].decode("latin-1")
    actions = scenario.get(path, scenario.get("*", []))
    try:
        for action in actions:
            if "send" in action:
                writer.write(action["send"].encode("latin-1"))
                await writer.drain()
            elif "abort" in action:
                writer.transport.abort()
                return
            elif "stall" in action:
                await reader.read()
                break
            elif "close" in action:
                break
        writer.close()
        await writer.wait_closed()
    except (ConnectionError, ssl.SSLError):
        writer.transport.abort()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", port, ssl=tls, limit=1 << 20)
    async with server:
        await server.serve_forever()


asyncio.run(main())
