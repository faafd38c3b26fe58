"""A spy that attaches and then never reads costs the caller nothing: two editors run side by
side on console sockets, one watched by such a spy (its socket buffer long full), one not, and
the caller's keys go to them in turn so that both see the same machine. The echo latency with
the spy stays within 1.5 times the latency without it (median and 90th percentile)."""
import fcntl
import os
import select
import socket
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, fail, start_on_socket, wait_exit, workdir  # noqa: E402

KEYS = 400
WARM_UP = 150  # enough frames to fill the spy's socket before anything is measured


def editor(name):
    work = workdir()
    sock = os.path.join(work, "console.sock")
    proc, caller = start_on_socket(["NOTE.TXT", "-B38400"], work, {"SCRIVO_CONSOLE": "unix:" + sock})
    caller.wait_for(b"001: ")
    return proc, caller, sock


def stalled_spy(sock):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(sock)
    head = s.recv(5)
    if len(head) != 5 or head[0:1] != b"I":
        fail("no INFO from the console: %r" % head)
    s.recv(struct.unpack(">I", head[1:])[0])
    s.sendall(b"A\0\0\0\0")
    return s  # and never read again


def echo_ms(caller, key):
    start = time.perf_counter()
    caller.send(key)
    r, _, _ = select.select([caller.fd], [], [], 5)
    if not r or not os.read(caller.fd, 4096):
        fail("no echo within 5 s")
    return (time.perf_counter() - start) * 1000


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * p))]


plain_proc, plain, _ = editor("plain")
watched_proc, watched, sock = editor("watched")
spy = stalled_spy(sock)
try:
    alone, with_spy = [], []
    for i in range(WARM_UP + KEYS):
        key = b"abcdefghij klmnopq rstuvwxyz "[i % 29:i % 29 + 1]
        a = echo_ms(plain, key)
        b = echo_ms(watched, key)
        if i >= WARM_UP:
            alone.append(a)
            with_spy.append(b)
    unread = struct.unpack("i", fcntl.ioctl(spy.fileno(), termios.FIONREAD, b"\0\0\0\0"))[0]
    if unread < 4000:
        fail("the spy's socket holds only %d unread bytes: the frames did not back up" % unread)
    figures = {}
    for name, p in (("median", 0.5), ("p90", 0.9), ("p99", 0.99)):
        figures[name] = (percentile(alone, p), percentile(with_spy, p))
    print(" ".join("%s %.3f/%.3f ms (%.2fx)" % (n, a, b, b / a) for n, (a, b) in figures.items()))
    for name in ("median", "p90"):
        a, b = figures[name]
        if b > 1.5 * a + 0.05:  # 50 us of slack: a scheduler tick on a loaded machine
            fail("with a spy that never reads, the %s echo took %.3f ms against %.3f ms" % (name, b, a))
finally:
    for proc, caller in ((plain_proc, plain), (watched_proc, watched)):
        os.close(caller.fd)
        wait_exit(proc)
    spy.close()
print("ok")
