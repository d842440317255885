"""A hand-made WebSocket peer, client or server, just enough to play the game's opponent in tests
and measurements: text and binary frames, the closing handshake, and a connection that vanishes."""

import base64
import hashlib
import os
import re
import select
import socket
import struct
import time

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def readable(sock, timeout):
    """Whether the socket has something to read within the timeout; poll, unlike select, takes
    any descriptor, also past 1,024 in a process with many connections."""
    waiting = select.poll()
    waiting.register(sock, select.POLLIN)
    return bool(waiting.poll(max(0.0, timeout) * 1000))


class Peer:
    def __init__(self, sock, client):
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock = sock
        self.client = client
        self.pending = b""
        self.close_code = None  # the code and reason of the game's or relay's close frame, once it came
        self.close_reason = ""

    def encoded(self, opcode, payload, fin=True):
        """One frame as it goes on the wire."""
        header = bytes([(0x80 if fin else 0) | opcode])
        mask = 0x80 if self.client else 0
        size = len(payload)
        if size < 126:
            header += bytes([mask | size])
        elif size < 65536:
            header += bytes([mask | 126]) + struct.pack("!H", size)
        else:
            header += bytes([mask | 127]) + struct.pack("!Q", size)
        if self.client:
            key = os.urandom(4)
            header += key
            payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
        return header + payload

    def frame(self, opcode, payload, fin=True):
        self.sock.sendall(self.encoded(opcode, payload, fin))

    def send(self, text):
        self.frame(1, text.encode("latin-1"))

    def _take(self, count, deadline):
        while len(self.pending) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("nothing from the game")
            if readable(self.sock, left):
                data = self.sock.recv(65536)
                if not data:
                    raise EOFError("the game closed the connection")
                self.pending += data
        taken, self.pending = self.pending[:count], self.pending[count:]
        return taken

    def receive(self, timeout=10.0):
        """The next text message; None once the game closes the WebSocket."""
        deadline = time.monotonic() + timeout
        message = b""
        while True:
            first, second = self._take(2, deadline)
            size = second & 0x7F
            if size == 126:
                size = struct.unpack("!H", self._take(2, deadline))[0]
            elif size == 127:
                size = struct.unpack("!Q", self._take(8, deadline))[0]
            key = self._take(4, deadline) if second & 0x80 else None
            payload = self._take(size, deadline)
            if key:
                payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
            opcode = first & 0x0F
            if opcode == 8:
                if len(payload) >= 2:
                    self.close_code = struct.unpack("!H", payload[:2])[0]
                    self.close_reason = payload[2:].decode("utf-8", errors="replace")
                try:
                    # The closing handshake, answered as a browser does, and the connection closed.
                    self.frame(8, payload[:2])
                    self.sock.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                return None
            if opcode in (9, 10):
                continue
            message += payload
            if first & 0x80:
                return message.decode("latin-1")

    def receive_until(self, prefix, timeout=10.0):
        """Messages up to the first that starts with `prefix`, which is returned last."""
        seen = []
        deadline = time.monotonic() + timeout
        while True:
            message = self.receive(max(0.1, deadline - time.monotonic()))
            seen.append(message)
            if message is None or message.startswith(prefix):
                return seen

    def last_word(self, timeout=5.0):
        """The goodbye the game sends before it closes; None when it closes or resets without one."""
        try:
            word = self.receive_until("bye ", timeout)[-1]
        except (OSError, EOFError):
            return None
        try:
            self.receive(2.0)  # the close that follows, answered so that the game need not wait
        except (OSError, EOFError, TimeoutError):
            pass
        return word

    def vanish(self):
        """Gone at once, as a killed process: the connection is reset, no goodbye, no close."""
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()


def close_answered(peer, code):
    """Sends a close frame with `code` and reads on until the connection ends: whether the other end
    answered with the same code."""
    peer.frame(8, struct.pack("!H", code))
    try:
        peer.receive_until("no message ends this", 5.0)
    except (OSError, EOFError, TimeoutError):
        pass
    return peer.close_code == code


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def flood(peer, chunk, seconds, beat=None):
    """Sends `chunk` over and over for `seconds`, as fast as the other end takes it, with `beat` once a
    second between two chunks; returns the bytes sent."""
    peer.sock.setblocking(False)
    sent = 0
    pending = b""
    until = time.monotonic() + seconds
    next_beat = time.monotonic()
    while time.monotonic() < until:
        if not pending:
            pending = chunk
            if beat and time.monotonic() >= next_beat:
                pending = beat + chunk
                next_beat += 1.0
        if select.select([], [peer.sock], [], 0.05)[1]:
            try:
                count = peer.sock.send(pending)
            except BlockingIOError:
                continue
            sent += count
            pending = pending[count:]
    peer.sock.setblocking(True)
    return sent


def read_headers(sock, timeout=10.0):
    data = b""
    deadline = time.monotonic() + timeout
    while b"\r\n\r\n" not in data:
        if not readable(sock, deadline - time.monotonic()):
            raise TimeoutError("no HTTP headers")
        chunk = sock.recv(4096)
        if not chunk:
            raise EOFError("closed during the handshake")
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    return head.decode("latin-1"), rest


def opening(port, target="/", headers=(), upgrade=True, host=None, source="127.0.0.1"):
    """Sends an opening request from the source address, a WebSocket's unless `upgrade` is false,
    naming the machine as `host` (127.0.0.1:PORT unless given); returns the socket, the answer's
    status code and head, and what came after the head."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(source, 0))
    key = base64.b64encode(os.urandom(16)).decode()
    lines = [f"GET {target} HTTP/1.1", f"Host: {host or f'127.0.0.1:{port}'}"]
    if upgrade:
        lines += ["Upgrade: websocket", "Connection: Upgrade", f"Sec-WebSocket-Key: {key}",
                  "Sec-WebSocket-Version: 13"]
    lines += list(headers)
    sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
    head, rest = read_headers(sock)
    return sock, int(head.split("\r\n")[0].split(" ")[1]), head, rest


def upgrade(port, path="/", origin=None, source="127.0.0.1"):
    """Asks for a WebSocket at the path, from the source address; the answer's head and what
    followed it, and the socket."""
    sock, _, head, rest = opening(port, path, [f"Origin: {origin}"] if origin else [], source=source)
    return head, rest, sock


def join(port, path="/", origin=None, source="127.0.0.1"):
    head, rest, sock = upgrade(port, path, origin, source)
    if " 101 " not in head.split("\r\n")[0]:
        sock.close()
        raise RuntimeError("no WebSocket: " + head.split("\r\n")[0])
    peer = Peer(sock, client=True)
    peer.pending = rest
    return peer


def listen():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    return listener, listener.getsockname()[1]


def accept(listener, timeout=10.0):
    listener.settimeout(timeout)
    sock, _ = listener.accept()
    head, _ = read_headers(sock)
    key = re.search(r"(?im)^sec-websocket-key:\s*(\S+)", head).group(1)
    answer = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
    sock.sendall(
        (
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Accept: {answer}\r\n\r\n"
        ).encode()
    )
    peer = Peer(sock, client=False)
    peer.headers = head  # the joiner's request, for tests that look at it
    return peer
