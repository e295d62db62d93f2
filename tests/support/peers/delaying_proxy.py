#!/usr/bin/env python3
"""A network's delays on loopback: a byte relay on 127.0.0.1 in front of
another proxy (or server) on 127.0.0.1:UPSTREAM.

Each new connection is joined to the upstream CONNECT_MS after it was
accepted (its first bytes wait until then), and every byte the upstream
sends reaches the client ANSWER_MS after it arrived, in order: one round
trip's worth for every answer (a proxy's reply, a TLS handshake's, an HTTP
response), whatever the bytes are. What the client sends goes on at once.

Usage: delaying_proxy.py PORT UPSTREAM CONNECT_MS ANSWER_MS
"""
import asyncio
import collections
import sys

from byte_pipe import pipe

port = int(sys.argv[1])
upstream = int(sys.argv[2])
connect_delay = int(sys.argv[3]) / 1000.0
answer_delay = int(sys.argv[4]) / 1000.0


async def delayed(reader, writer):
    """Upstream to client through a delay line: each chunk leaves
    answer_delay after it was read."""
    loop = asyncio.get_running_loop()
    line = collections.deque()
    arrived = asyncio.Event()
    ended = False

    async def read():
        nonlocal ended
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                line.append((loop.time() + answer_delay, data))
                arrived.set()
        except ConnectionError:
            pass
        finally:
            ended = True
            arrived.set()

    reading = asyncio.ensure_future(read())
    try:
        while True:
            if not line:
                if ended:
                    break
                arrived.clear()
                await arrived.wait()
                continue
            due, data = line[0]
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            line.popleft()
            writer.write(data)
            await writer.drain()
    except ConnectionError:
        pass
    finally:
        reading.cancel()
        writer.close()


async def serve(reader, writer):
    try:
        await asyncio.sleep(connect_delay)
        up_reader, up_writer = await asyncio.open_connection("127.0.0.1", upstream)
    except OSError:
        writer.close()
        return
    await asyncio.gather(pipe(reader, up_writer), delayed(up_reader, writer))


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", port)
    async with server:
        await server.serve_forever()


asyncio.run(main())
