#!/usr/bin/env python3
"""The fake photo service: an HTTP CONNECT proxy on 127.0.0.1 that plays the
service itself for the test host family, so that no test reaches the real
service. The C++ handle is tests/support/fake_photo_service.h.

  CONNECT <name>:443 for svc.test, *.svc.test or foreign.test
      200, then TLS with the service certificate; each request on the tunnel
      is answered from the routes file.
  CONNECT 127.0.0.1:<port>
      200, then a plain byte tunnel to that port (nginx serving media).
  any other CONNECT target, any request in absolute form (plain proxying)
      403, logged as refused.
  GET /__control/release?name=<name>   (origin form, straight to the fake)
      releases the answers held under that name.

The routes file (JSON, re-read for each request; the handle replaces it
atomically):
  {"generation": n, "routes": [{"method": "GET", "host": "www.svc.test",
    "path": "/p/*", "query": "a=1" (optional), "fill": {"NAME": "text"},
    "password": "expected" (optional), "refusal": {answer} (optional),
    "answers": [{"status": 200, "headers": [["Name", "value"]],
                 "cookies": ["sessionid=x; Path=/"], "body": "text",
                 "bodyFile": "/path", "delayMs": 0, "hold": "name",
                 "close": false, "cutAt": n, "repeat": 1}]}]}
"cutAt" sends the whole body's Content-Length but only its first n bytes,
then closes the connection: an answer cut short in transit. A path ending in
"*" matches by prefix. Answers play in order, each `repeat`
times, and the last one repeats for ever; a new generation starts every
route over. "{{NAME}}" in a body file is replaced by the route's fill, then
"{{PUBLIC_KEY_HEX}}" and "{{KEY_ID}}" (87) by the fake's password key: an
X25519 key pair made at start-up.

A route that names a "password" opens the form field "enc_password" of the
request as the service does (tests/support/peers/envelope.py) and plays its
answers only when the envelope opens to that password; otherwise it plays
"refusal" (default: 400 {"message": "envelope refused", "status": "fail"}).
The log line's "envelope" holds "ok" or the failed check, never the password.

Every request is one JSON line of the log: {"kind": "request" | "unmatched"
| "refused", "time": ms since start, "connect": target, "method", "url",
"headers": [[name, value], ...], "cookies": [[name, value], ...], "body"}.

Usage: fake_photo_service.py PORT CERT KEY ROUTES.json LOG.jsonl
"""
import asyncio
import json
import os
import ssl
import sys
import time
import urllib.parse

from nacl.public import PrivateKey

from byte_pipe import pipe
from envelope import open_envelope

port = int(sys.argv[1])
tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
tls.load_cert_chain(sys.argv[2], sys.argv[3])
routes_path = sys.argv[4]
log = open(sys.argv[5], "a", encoding="utf-8")
started = time.monotonic()
MAX_HEAD = 64 * 1024
MAX_BODY = 64 * 1024 * 1024

password_key = PrivateKey.generate()
KEY_ID = "87"
DEFAULT_REFUSAL = {"status": 400, "body": '{"message": "envelope refused", "status": "fail"}'}

generation = None
plays = {}        # route index -> answers played in this generation
releases = {}     # hold name -> asyncio.Event


def service_host(name):
    name = name.lower()
    return name == "svc.test" or name.endswith(".svc.test") or name == "foreign.test"


def write_log(entry):
    entry["time"] = int((time.monotonic() - started) * 1000)
    log.write(json.dumps(entry) + "\n")
    log.flush()


def load_routes():
    global generation, plays, releases
    try:
        with open(routes_path, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        document = {"generation": 0, "routes": []}
    if document.get("generation") != generation:
        generation = document.get("generation")
        plays = {}
        for event in releases.values():
            event.set()
        releases = {}
    return document.get("routes", [])


def release_event(name):
    if name not in releases:
        releases[name] = asyncio.Event()
    return releases[name]


def find_route(routes, method, host, path, query):
    for index, route in enumerate(routes):
        if route.get("method", "GET").upper() != method.upper():
            continue
        if route.get("host", "").lower() != host.lower():
            continue
        pattern = route.get("path", "/")
        if pattern.endswith("*"):
            if not path.startswith(pattern[:-1]):
                continue
        elif path != pattern:
            continue
        if "query" in route and route["query"] != query:
            continue
        return index, route
    return None, None


def next_answer(index, route):
    answers = route.get("answers") or [{"status": 200}]
    played = plays.get(index, 0)
    plays[index] = played + 1
    for answer in answers:
        repeat = max(1, int(answer.get("repeat", 1)))
        if played < repeat:
            return answer
        played -= repeat
    return answers[-1]


def body_of(answer, route):
    if "bodyFile" in answer:
        with open(answer["bodyFile"], "rb") as f:
            body = f.read()
        for name, value in route.get("fill", {}).items():
            body = body.replace(("{{%s}}" % name).encode(), value.encode())
        body = body.replace(b"{{PUBLIC_KEY_HEX}}", bytes(password_key.public_key).hex().encode())
        return body.replace(b"{{KEY_ID}}", KEY_ID.encode())
    return answer.get("body", "").encode("utf-8")


def reason(status):
    return {200: "OK", 301: "Moved Permanently", 302: "Found", 400: "Bad Request", 403: "Forbidden",
            404: "Not Found", 429: "Too Many Requests", 500: "Internal Server Error"}.get(status, "Status")


async def read_head(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    if len(head) > MAX_HEAD:
        raise ValueError("head too large")
    lines = head[:-4].decode("latin-1").split("\r\n")
    method, target, _ = lines[0].split(" ", 2)
    headers = []
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.append([name.strip(), value.strip()])
    return method, target, headers


def header(headers, name):
    for key, value in headers:
        if key.lower() == name:
            return value
    return None


async def read_body(reader, headers):
    length = header(headers, "content-length")
    if length is not None:
        size = int(length)
        if size > MAX_BODY:
            raise ValueError("body too large")
        return await reader.readexactly(size)
    if (header(headers, "transfer-encoding") or "").lower() == "chunked":
        body = b""
        while True:
            size = int((await reader.readuntil(b"\r\n")).split(b";")[0], 16)
            if size == 0:
                await reader.readuntil(b"\r\n")
                return body
            body += await reader.readexactly(size)
            await reader.readexactly(2)
            if len(body) > MAX_BODY:
                raise ValueError("body too large")
    return b""


def check_envelope(body, expected):
    """"ok", or the check that failed."""
    fields = urllib.parse.parse_qs(body.decode("utf-8", "replace"))
    if "enc_password" not in fields:
        return "no enc_password"
    password, failure = open_envelope(bytes(password_key), fields["enc_password"][0])
    if failure:
        return failure
    return "ok" if password == expected.encode("utf-8") else "wrong password"


def cookies_of(headers):
    pairs = []
    for key, value in headers:
        if key.lower() != "cookie":
            continue
        for part in value.split(";"):
            name, sep, text = part.strip().partition("=")
            if sep:
                pairs.append([name, text])
    return pairs


async def answer_tunnel(reader, writer, connect, host):
    """The requests of one TLS tunnel to a host of the service."""
    while True:
        try:
            method, target, headers = await read_head(reader)
            body = await read_body(reader, headers)
        except (asyncio.IncompleteReadError, ValueError, ConnectionError, ssl.SSLError):
            return
        if target.startswith("/"):
            # Origin form as sent: urlsplit would read "//x" as a host.
            path, _, query = target.partition("?")
        else:
            parts = urllib.parse.urlsplit(target)
            path, query = parts.path or "/", parts.query
        url = "https://%s%s" % (host, path) + ("?" + query if query else "")
        routes = load_routes()
        index, route = find_route(routes, method, host, path, query)
        entry = {"kind": "request" if route else "unmatched", "connect": connect, "method": method, "url": url,
                 "headers": headers, "cookies": cookies_of(headers), "body": body.decode("utf-8", "replace")}
        envelope = None
        if route is not None and "password" in route:
            envelope = check_envelope(body, route["password"])
            entry["envelope"] = envelope
        write_log(entry)
        if route is None:
            status, extra, cookies, content = 404, [], [], b"no route\n"
        else:
            answer = next_answer(index, route) if envelope in (None, "ok") else route.get("refusal", DEFAULT_REFUSAL)
            if answer.get("delayMs"):
                await asyncio.sleep(answer["delayMs"] / 1000.0)
            if answer.get("hold"):
                await release_event(answer["hold"]).wait()
            if answer.get("close"):
                writer.close()
                return
            status = int(answer.get("status", 200))
            extra = answer.get("headers", [])
            cookies = answer.get("cookies", [])
            content = body_of(answer, route)
        lines = ["HTTP/1.1 %d %s" % (status, reason(status))]
        lines += ["%s: %s" % (name, value) for name, value in extra]
        lines += ["Set-Cookie: %s" % value for value in cookies]
        lines.append("Content-Length: %d" % len(content))
        cut = answer.get("cutAt") if route is not None else None
        writer.write(("\r\n".join(lines) + "\r\n\r\n").encode("utf-8") + (content if cut is None else content[:cut]))
        await writer.drain()
        if cut is not None:
            writer.close()
            return
        if (header(headers, "connection") or "").lower() == "close":
            return


async def plain_tunnel(reader, writer, target_port):
    try:
        up_reader, up_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        writer.write(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
        await writer.drain()
        return
    writer.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
    await writer.drain()
    await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))


async def refuse(writer, entry):
    write_log(entry)
    writer.write(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    await writer.drain()


async def serve(reader, writer):
    try:
        method, target, headers = await read_head(reader)
        if method == "CONNECT":
            host, _, target_port = target.rpartition(":")
            if host == "127.0.0.1" and target_port.isdigit():
                await plain_tunnel(reader, writer, int(target_port))
            elif service_host(host) and target_port == "443":
                writer.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
                await writer.drain()
                await writer.start_tls(tls)
                await answer_tunnel(reader, writer, target, host.lower())
            else:
                await refuse(writer, {"kind": "refused", "connect": target, "method": method, "url": target,
                                      "headers": headers, "cookies": [], "body": ""})
        elif target.startswith("/__control/release"):
            name = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query).get("name", [""])[0]
            load_routes()
            release_event(name).set()
            writer.write(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            await writer.drain()
        else:
            await refuse(writer, {"kind": "refused", "connect": "", "method": method, "url": target,
                                  "headers": headers, "cookies": cookies_of(headers), "body": ""})
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ValueError, ConnectionError, ssl.SSLError):
        pass
    finally:
        writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", port, limit=MAX_HEAD)
    async with server:
        await server.serve_forever()


asyncio.run(main())
