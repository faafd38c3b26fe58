"""Output throughput to a socket: the caller quotes a long message (-L0: no paging), and the
bytes, the write system calls and the time are compared with cat sending the same bytes.

    python3 bench/output_throughput.py build/scrivo [lines]
"""
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

SCRIVO = os.path.abspath(sys.argv[1])
LINES = int(sys.argv[2]) if len(sys.argv) > 2 else 20000


def output_calls(trace):
    """The write and send calls strace counted (its -c summary)."""
    calls = 0
    with open(trace) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[-1] in ("write", "sendto", "sendmsg"):
                calls += int(parts[3])
    return calls


def drain(sock, until, seconds=120):
    got = bytearray()
    deadline = time.monotonic() + seconds
    while until not in got[-200:] and time.monotonic() < deadline:
        r, _, _ = select.select([sock], [], [], 0.5)
        if r:
            chunk = sock.recv(1 << 16)
            if not chunk:
                break
            got += chunk
    return bytes(got)


work = tempfile.mkdtemp(prefix="scrivo-bench-")
with open(os.path.join(work, "MSGTMP"), "wb") as f:
    for i in range(LINES):
        f.write(b"This is quoted line number %d of the message being answered.\r" % i)

ours, theirs = socket.socketpair()
env = dict(os.environ, SCRIVO_COM1="fd:%d" % theirs.fileno(), SCRIVO_CONSOLE="none")
trace = os.path.join(work, "strace.txt")
# Counting the write calls needs strace, which slows the call down: NO_STRACE=1 times it.
strace = [] if os.environ.get("NO_STRACE") else ["strace", "-qq", "-f", "-c", "--seccomp-bpf", "-e",
                                                  "trace=write,sendto,sendmsg", "-o", trace]
proc = subprocess.Popen(strace + [SCRIVO, "MSGTMP", "-B38400", "-L0", "-Z65535"], cwd=work, env=env,
                        pass_fds=[theirs.fileno()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
theirs.close()
drain(ours, b"001: ")
ours.send(b"\r")
drain(ours, b"->  ")
start = time.perf_counter()
ours.send(b">")
got = drain(ours, b"->  ")
took = time.perf_counter() - start
ours.close()
proc.wait(timeout=30)
writes = output_calls(trace) if strace else -1

path = os.path.join(work, "out.bin")
with open(path, "wb") as f:
    f.write(got)
a, b = socket.socketpair()
start = time.perf_counter()
cat = subprocess.Popen(["cat", path], stdout=b.fileno())
b.close()
total = 0
while True:
    chunk = a.recv(1 << 16)
    if not chunk:
        break
    total += len(chunk)
cat.wait()
cat_took = time.perf_counter() - start

counted = ("%d write calls in the whole call (%.0f bytes each)" % (writes, len(got) / max(writes, 1))
           if writes >= 0 else "write calls not counted")
print("quote of %d lines: %d bytes in %.3f s (%.1f MB/s%s), %s; cat of the same bytes %.3f s: ratio %.1f"
      % (LINES, len(got), took, len(got) / took / 1e6, ", under strace" if strace else "", counted, cat_took,
         took / cat_took))
if 0 <= writes and writes * 64 > len(got):
    sys.exit("output is not buffered: fewer than 64 bytes per write")
