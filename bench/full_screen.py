"""The full-screen editor against the line editor, in the same run: the CPU a pasted 100 KB of
text costs each (the budget is 2x), how often an idle call wakes (no more often than a line-mode
one), and what a typed character and a cursor move send (a character and a cursor move).

    python3 bench/full_screen.py build/scrivo [KB]
"""
import os
import select
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
KB = int(sys.argv[2]) if len(sys.argv) > 2 else 100


def schedstat(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        cpu, _, slices = f.read().split()
    return int(cpu) / 1e9, int(slices)


def quiet(sock, seconds=0.5):
    """Everything the caller is sent until nothing more comes for a while."""
    got = bytearray()
    while True:
        r, _, _ = select.select([sock], [], [], seconds)
        if not r:
            return bytes(got)
        chunk = sock.recv(1 << 16)
        if not chunk:
            return bytes(got)
        got += chunk


def call(full):
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    args = ["NOTE.TXT", "-S1", "-B38400", "-G1", "-L24", "-T60"] + (["-F1"] if full else [])
    proc, sock = start_call([SCRIVO], args, work)
    read_until(sock, b"Help" if full else b"001: ")
    quiet(sock)
    return proc, sock


def paste_cost(full):
    proc, sock = call(full)
    line = "pasted words " * 5 + "end"
    data = ("".join(line + "\r" for _ in range(KB * 1024 // (len(line) + 1)))).encode()
    before, _ = schedstat(proc.pid)
    sender = threading.Thread(target=sock.sendall, args=(data,))
    sender.start()
    quiet(sock, 1.0)
    sender.join()
    took = schedstat(proc.pid)[0] - before
    proc.kill()
    proc.wait()
    return took, len(data)


def idle_wakeups(full, seconds=5.0):
    proc, sock = call(full)
    _, before = schedstat(proc.pid)
    time.sleep(seconds)
    _, after = schedstat(proc.pid)
    proc.kill()
    proc.wait()
    return after - before


def sent_for(keys):
    proc, sock = call(True)
    sock.sendall(b"abc")
    quiet(sock)
    sizes = []
    for k in keys:
        sock.sendall(k)
        sizes.append(len(quiet(sock, 0.4)))
    proc.kill()
    proc.wait()
    return sizes


line_cpu, n = min(paste_cost(False) for _ in range(2))
full_cpu, _ = min(paste_cost(True) for _ in range(2))
print("paste of %d KB: line editor %.3f s of CPU, full screen %.3f s (%.2f x; budget 2 x)"
      % (n // 1024, line_cpu, full_cpu, full_cpu / line_cpu))
line_wakes, full_wakes = idle_wakeups(False), idle_wakeups(True)
print("idle for 5 s: line editor woke %d times, full screen %d times" % (line_wakes, full_wakes))
typed, moved = sent_for([b"x", b"\x1b[D"])
print("a typed character at the end of a line sends %d bytes, a cursor move %d bytes" % (typed, moved))
if full_cpu > 2 * line_cpu or full_wakes > line_wakes + 2 or typed != 1 or moved > 8:
    sys.exit("over budget")
