"""A spy trusts only what it asked for: a console socket that says SHELL when the SysOp never
pressed Alt-J is refused and no shell runs; after the SysOp's own Alt-J the same request runs
the spy's shell, and the frames sent meanwhile are drawn when it ends, never over it. A notice
is shown only as text, and the spy's farewell names the node, at the start of a row. The socket here is a stand-in editor, speaking
the console protocol."""
import os
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, workdir  # noqa: E402


def message(kind, payload=b""):
    return kind + struct.pack(">I", len(payload)) + payload


class Stream:
    def __init__(self, conn):
        self.conn = conn
        self.pending = b""

    def next(self, seconds=10):
        deadline = time.monotonic() + seconds
        while len(self.pending) < 5 or len(self.pending) < 5 + struct.unpack(">I", self.pending[1:5])[0]:
            left = deadline - time.monotonic()
            if left <= 0:
                fail("the spy sent nothing whole; have %r" % self.pending)
            self.conn.settimeout(left)
            chunk = self.conn.recv(65536)
            if not chunk:
                fail("the spy closed the socket")
            self.pending += chunk
        size = struct.unpack(">I", self.pending[1:5])[0]
        kind, payload = self.pending[:1], self.pending[5:5 + size]
        self.pending = self.pending[5 + size:]
        return kind, payload


def frame(text, cursor_col=0):
    cols, rows = 80, 25
    cells = bytearray()
    row0 = text.ljust(cols)[:cols].encode()
    for r in range(rows):
        for c in range(cols):
            cells += bytes([row0[c] if r == 0 else 32, 7])
    return struct.pack(">BHHHHB", 0, cols, rows, cursor_col, 1, 1) + bytes(cells)


work = workdir()
sock_path = os.path.join(work, "console.sock")
ran = os.path.join(work, "ran")
shell = os.path.join(work, "shell.sh")
with open(shell, "w") as f:
    f.write("#!/bin/sh\ntouch %s\necho THE SPY SHELL RUNS\nsleep 1.5\n" % ran)
os.chmod(shell, 0o755)
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(sock_path)
os.chmod(sock_path, 0o600)
listener.listen(1)

# A refusal's notice reaches the SysOp as text, never as a sequence for the terminal.
notice = subprocess.Popen([SCRIVO, "--spy", sock_path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
listener.settimeout(10)
conn, _ = listener.accept()
stream = Stream(conn)
conn.sendall(message(b"I", b"1\nJohn Doe\nwatched\n"))
if stream.next()[0] != b"A":
    fail("the spy did not ask to attach")
conn.sendall(message(b"N", b"Node 1 is busy\x1b[2J\x1b]0;owned\x07."))
conn.close()
out, err = notice.communicate(timeout=10)
if notice.returncode != 1 or b"Node 1 is busy[2J]0;owned." not in err + out or b"\x1b" in err + out:
    fail("the notice was shown as %r %r (exit %d)" % (out, err, notice.returncode))

spy = Tmux(work, "SHELL=%s %s --spy %s" % (shell, SCRIVO, sock_path))
try:
    listener.settimeout(10)
    conn, _ = listener.accept()
    stream = Stream(conn)
    conn.sendall(message(b"I", b"1\nJohn Doe\nfree\n"))
    kind, _ = stream.next()
    if kind != b"A":
        fail("the spy did not attach: %r" % kind)
    conn.sendall(message(b"F", frame("001: stand-in screen")))
    spy.wait_for("stand-in screen")

    # Unasked: refused, and nothing runs.
    conn.sendall(message(b"S", b"The SysOp has gone to DOS\x00" + work.encode()))
    kind, payload = stream.next()
    if kind != b"D" or payload != b"The spy did not ask for a shell":
        fail("an unasked shell was answered %r %r" % (kind, payload))
    time.sleep(0.3)
    if os.path.exists(ran):
        fail("the spy ran a shell that it never asked for")

    # Asked with the SysOp's own Alt-J: the shell runs.
    spy.keys("M-j")
    kind, payload = stream.next()
    if kind != b"K" or payload != b"\x1bj":
        fail("Alt-J reached the socket as %r %r" % (kind, payload))
    conn.sendall(message(b"S", b"The SysOp has gone to DOS\x00" + work.encode()))
    conn.sendall(message(b"F", frame("001: drawn while the shell ran")))
    spy.wait_for("THE SPY SHELL RUNS")
    time.sleep(0.5)  # the frame has arrived: it waits for the shell's end
    if "drawn while the shell ran" in spy.screen():
        fail("a frame was drawn over the spy's shell:\n" + spy.screen())
    kind, payload = stream.next()
    if kind != b"D" or payload != b"":
        fail("the asked-for shell was answered %r %r" % (kind, payload))
    spy.wait_for("drawn while the shell ran")
    if not os.path.exists(ran):
        fail("the asked-for shell did not run")

    # One Alt-J is one shell: a second request is refused again.
    os.unlink(ran)
    conn.sendall(message(b"S", b"again\x00" + work.encode()))
    kind, payload = stream.next()
    if payload != b"The spy did not ask for a shell" or os.path.exists(ran):
        fail("one Alt-J ran two shells: %r" % payload)
    # The call ends with the cursor in the middle of a row: the farewell starts a row of its own.
    conn.sendall(message(b"F", frame("001: the last screen", cursor_col=5)))
    spy.wait_for("the last screen")
    conn.close()
    shown = spy.wait_for("The call on node 1 has ended.")
    if not any(row.startswith("The call on node 1 has ended.") for row in shown.splitlines()):
        fail("the farewell is not at the start of a row:\n" + shown)
    print("ok")
finally:
    spy.close()
