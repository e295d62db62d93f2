#!/usr/bin/env python3
"""A hostile peer on 127.0.0.1: one port that answers as an HTTP server, a
TLS server, a SOCKS4 proxy and a SOCKS5 proxy, each with the answers that
broke clients before. The first byte of a connection tells which:

  0x04  SOCKS4: the user id names the answer
          "cut"      00 5a 00, then close (a cut reply)
          "silent"   close without a byte
  0x05  SOCKS5: greeting answered 05 00; the CONNECT request's host names
        the answer
          "cut.test"     05 00 00, then close (a cut reply)
          "bound.test"   05 00 00 01 7f, then close (cut inside the address)
  0x16  TLS, without a server name (an address as host): a close_notify
        alert instead of the handshake's answer
  0x16  TLS, with a server name (the certificate given): the request path
        names the answer
          /tls-cut             close without close_notify before the status
          /tls-notify          close_notify before the status
          /tls-close-delimited 200 without length, body "hello", close
                               without close_notify
  else  HTTP: the request path names the answer
          /chain-trailing      "deflate, gzip" whose inner zlib stream has
                               300 bytes after its end
          /deflate-trailing    deflate with 300 bytes after its end
          /gzip                a good gzip body
          /cookies/big/N       N hops of redirects, each setting one cookie
                               of 15,000 bytes, then 200 "done"
          /cookies/wide/N      the same with cookies of 4,000 bytes
          /cookies/many/F/C    200 setting cookies c<F> … c<F+C-1> (path /)
          /echo                200 whose body is the request's head

The plain body of the coded answers is PLAIN (below). Every request head is
saved as <capture>/<n>.req (n from 1, over all connections that sent one).
Usage: hostile_server.py PORT CERT KEY CAPTURE_DIR
"""
import gzip
import os
import socket
import socketserver
import ssl
import sys
import threading
import zlib

port = int(sys.argv[1])
tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
tls.load_cert_chain(sys.argv[2], sys.argv[3])
capture = sys.argv[4]
requests = 0
requests_lock = threading.Lock()

PLAIN = b"".join(b"line %d of the hostile body\n" % i for i in range(2000))
TRAILING = b"\x01" * 300


def recv_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    global requests
    with requests_lock:
        requests += 1
        number = requests
    with open(os.path.join(capture, "%d.req.tmp" % number), "wb") as saved:
        saved.write(data)
    os.replace(os.path.join(capture, "%d.req.tmp" % number), os.path.join(capture, "%d.req" % number))
    return data


def path_of(head):
    return head.split(b" ", 2)[1].decode("latin-1")


def answer(status, fields, body, length=True):
    lines = ["HTTP/1.1 %s" % status] + ["%s: %s" % field for field in fields]
    if length:
        lines.append("Content-Length: %d" % len(body))
    lines.append("Connection: close")
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body


def http_answer(head):
    path = path_of(head)
    parts = path.strip("/").split("/")
    if path == "/chain-trailing":
        body = gzip.compress(zlib.compress(PLAIN) + TRAILING)
        return answer("200 OK", [("Content-Encoding", "deflate, gzip")], body)
    if path == "/deflate-trailing":
        return answer("200 OK", [("Content-Encoding", "deflate")], zlib.compress(PLAIN) + TRAILING)
    if path == "/gzip":
        return answer("200 OK", [("Content-Encoding", "gzip")], gzip.compress(PLAIN))
    if parts[0] == "cookies" and parts[1] in ("big", "wide"):
        hops = int(parts[2])
        if hops == 0:
            return answer("200 OK", [], b"done")
        size = 15000 if parts[1] == "big" else 4000
        cookie = "%s%d=%s; Path=/" % (parts[1], hops, "v" * size)
        return answer("302 Found", [("Set-Cookie", cookie), ("Location", "/cookies/%s/%d" % (parts[1], hops - 1))],
                      b"")
    if parts[0] == "cookies" and parts[1] == "many":
        first, count = int(parts[2]), int(parts[3])
        fields = [("Set-Cookie", "c%d=1; Path=/" % n) for n in range(first, first + count)]
        return answer("200 OK", fields, b"set")
    if path == "/echo":
        return answer("200 OK", [], head)
    return answer("404 Not Found", [], b"unknown\n")


def has_server_name(hello):
    """Whether a ClientHello record carries the server_name extension."""
    at = 5 + 4 + 2 + 32                                   # record, handshake head, version, random
    at += 1 + hello[at]                                   # session id
    at += 2 + int.from_bytes(hello[at:at + 2], "big")     # cipher suites
    at += 1 + hello[at]                                   # compression methods
    end = at + 2 + int.from_bytes(hello[at:at + 2], "big")
    at += 2
    while at + 4 <= end:
        if int.from_bytes(hello[at:at + 2], "big") == 0:
            return True
        at += 4 + int.from_bytes(hello[at + 2:at + 4], "big")
    return False


def serve_tls(sock):
    record = sock.recv(5, socket.MSG_PEEK | socket.MSG_WAITALL)
    hello = sock.recv(5 + int.from_bytes(record[3:5], "big"), socket.MSG_PEEK | socket.MSG_WAITALL)
    if not has_server_name(hello):
        recv_exactly(sock, len(hello))
        sock.sendall(bytes.fromhex("15 03 03 00 02 01 00"))
        # Until the client goes: its bytes unread would reset the connection.
        while sock.recv(65536):
            pass
        return
    stream = tls.wrap_socket(sock, server_side=True)
    head = read_head(stream)
    path = path_of(head)
    if path == "/tls-close-delimited":
        stream.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello")
    elif path not in ("/tls-cut", "/tls-notify"):
        stream.sendall(answer("404 Not Found", [], b"unknown\n"))
    # /tls-cut and /tls-close-delimited end the TCP connection without
    # close_notify.
    raw = stream.unwrap() if path not in ("/tls-cut", "/tls-close-delimited") else stream
    raw.shutdown(socket.SHUT_RDWR)


def serve_socks4(sock):
    recv_exactly(sock, 8)
    user = b""
    while not user.endswith(b"\0"):
        user += recv_exactly(sock, 1)
    if user[:-1] == b"cut":
        sock.sendall(bytes.fromhex("00 5a 00"))


def serve_socks5(sock):
    methods = recv_exactly(sock, 2)[1]
    recv_exactly(sock, methods)
    sock.sendall(bytes.fromhex("05 00"))
    request = recv_exactly(sock, 4)
    if request[3] == 3:
        host = recv_exactly(sock, recv_exactly(sock, 1)[0])
    else:
        host = recv_exactly(sock, 4 if request[3] == 1 else 16)
    recv_exactly(sock, 2)
    if host == b"cut.test":
        sock.sendall(bytes.fromhex("05 00 00"))
    elif host == b"bound.test":
        sock.sendall(bytes.fromhex("05 00 00 01 7f"))


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        try:
            first = sock.recv(1, socket.MSG_PEEK)
            if not first:
                return
            if first == b"\x04":
                serve_socks4(sock)
            elif first == b"\x05":
                serve_socks5(sock)
            elif first == b"\x16":
                serve_tls(sock)
            else:
                sock.sendall(http_answer(read_head(sock)))
        except (ConnectionError, ssl.SSLError, OSError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", port), Handler) as server:
    server.serve_forever()
