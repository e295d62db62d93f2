#!/usr/bin/env python3
"""A scripted proxy on 127.0.0.1 for the proxy tests: byte-exact exchanges.

Each connection that sends something plays the steps of the scenario (a
JSON list) and saves every byte it read as <capture>/<n>.bin (n counts those
connections from 1; a connection that closes without a byte, such as a
readiness probe, is not counted). The file is rewritten after each read, so
it is complete before the next answer goes out.

  {"read": N}          read exactly N bytes
  {"head": true}       read up to and including an empty line (an HTTP head)
  {"send": "05 00"}    send bytes written in hex
  {"text": "..."}      send text as latin-1 bytes
  {"relay": PORT}      join the connection to 127.0.0.1:PORT both ways
  {"stall": true}      send nothing more until the client goes
  {"close": true}      close (also the end of a scenario)

Usage: scripted_proxy.py PORT SCENARIO.json CAPTURE_DIR
"""
import asyncio
import json
import os
import sys

from byte_pipe import pipe

port = int(sys.argv[1])
scenario = json.load(open(sys.argv[2], encoding="utf-8"))
capture = sys.argv[3]
connections = 0


async def serve(reader, writer):
    global connections
    first = await reader.read(1)
    if not first:
        writer.close()
        return
    connections += 1
    path = os.path.join(capture, "%d.bin" % connections)
    received = bytearray()
    pending = first
    try:
        for step in scenario:
            if "read" in step or "head" in step:
                if "read" in step:
                    need = step["read"] - len(pending)
                    data = pending + (await reader.readexactly(need) if need > 0 else b"")
                else:
                    data = pending if pending.endswith(b"\r\n\r\n") else pending + await reader.readuntil(b"\r\n\r\n")
                pending = b""
                received += data
                with open(path + ".tmp", "wb") as saved:
                    saved.write(received)
                os.replace(path + ".tmp", path)
            elif "send" in step:
                writer.write(bytes.fromhex(step["send"]))
                await writer.drain()
            elif "text" in step:
                writer.write(step["text"].encode("latin-1"))
                await writer.drain()
            elif "relay" in step:
                up_reader, up_writer = await asyncio.open_connection("127.0.0.1", step["relay"])
                await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))
                return
            elif "stall" in step:
                await reader.read()
                break
            elif "close" in step:
                break
        writer.close()
        await writer.wait_closed()
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
        writer.transport.abort()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", port, limit=1 << 20)
    async with server:
        await server.serve_forever()


asyncio.run(main())
