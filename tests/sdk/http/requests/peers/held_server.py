#!/usr/bin/env python3
"""An HTTP peer on 127.0.0.1 that holds its answers until the test says so.

Every request whose path does not start with /ctl/ is answered
"200 OK" with the path as body and "Connection: close", except that a path
under /held/ is held until released. The server counts the connections that
carry such requests: how many are open now and the most ever open at once.

Control (any HTTP client; answered with JSON state
{"arrived": [paths in arrival order], "open": n, "peak": n}):
  /ctl/state            at once
  /ctl/wait/N           once N requests have arrived (or after 30 s)
  /ctl/release/PATH     releases the held request PATH (also before it comes)

Usage: held_server.py PORT
"""
import asyncio
import json
import sys

port = int(sys.argv[1])
arrived = []
released = {}
open_now = 0
peak = 0
changed = asyncio.Condition()


def release_event(path):
    if path not in released:
        released[path] = asyncio.Event()
    return released[path]


def state():
    return json.dumps({"arrived": arrived, "open": open_now, "peak": peak}).encode()


def answer(writer, body, status="200 OK"):
    writer.write(b"HTTP/1.1 " + status.encode() + b"\r\nContent-Length: " + str(len(body)).encode() +
                 b"\r\nConnection: close\r\n\r\n" + body)


async def control(path, writer):
    if path.startswith("/ctl/wait/"):
        count = int(path[len("/ctl/wait/"):])
        async with changed:
            try:
                await asyncio.wait_for(changed.wait_for(lambda: len(arrived) >= count), 30)
            except asyncio.TimeoutError:
                pass
    elif path.startswith("/ctl/release/"):
        release_event(path[len("/ctl/release"):]).set()
    answer(writer, state())


async def serve(reader, writer):
    global open_now, peak
    try:
        head = await reader.readuntil(b"\r\n\r\n")
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
        writer.close()
        return
    path = head.split(b" ", 2)[1].decode("latin-1")
    if path.startswith("/ctl/"):
        await control(path, writer)
    else:
        open_now += 1
        peak = max(peak, open_now)
        async with changed:
            arrived.append(path)
            changed.notify_all()
        try:
            if path.startswith("/held/"):
                await release_event(path).wait()
            answer(writer, path.encode())
            await writer.drain()
        except ConnectionError:
            pass
        finally:
            open_now -= 1
    try:
        await writer.drain()
        writer.close()
        await writer.wait_closed()
    except ConnectionError:
        pass


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", port)
    async with server:
        await server.serve_forever()


asyncio.run(main())
