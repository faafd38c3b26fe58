"""Output throughput to a socket and to a stdio door's pipe: the caller quotes a long message (-L0: no paging), and the
bytes, the write system calls and the time are compared with cat sending the same bytes.

    python3 bench/output_throughput.py build/scrivo [lines]
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import cat_to_socket, converse, read_until, start_call  # noqa: E402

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


work = tempfile.mkdtemp(prefix="scrivo-bench-")
with open(os.path.join(work, "MSGTMP"), "wb") as f:
    for i in range(LINES):
        f.write(b"This is quoted line number %d of the message being answered.\r" % i)



class PipeCaller:
    """The caller's end of a stdio door: the editor's standard input and output are pipes."""

    def __init__(self, proc):
        self.proc = proc

    def send(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def recv(self, n):
        return os.read(self.proc.stdout.fileno(), n)

    def fileno(self):
        return self.proc.stdout.fileno()

    def close(self):
        self.proc.stdin.close()


def quote(link):
    """Quotes the message over a socket or pipes; returns (bytes received, seconds, write calls)."""
    trace = os.path.join(work, "strace-%s.txt" % link)
    # Counting the write calls needs strace, which slows the call down: NO_STRACE=1 times it.
    strace = [] if os.environ.get("NO_STRACE") else ["strace", "-qq", "-f", "-c", "--seccomp-bpf", "-e",
                                                      "trace=write,sendto,sendmsg", "-o", trace]
    args = ["MSGTMP", "-B38400", "-L0", "-Z65535"]
    if link == "socket":
        proc, ours = start_call(strace + [SCRIVO], args, work)
    else:
        env = dict(os.environ, SCRIVO_COM1="stdio", SCRIVO_CONSOLE="none")
        proc = subprocess.Popen(strace + [SCRIVO] + args, cwd=work, env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE)
        ours = PipeCaller(proc)
    converse(ours, [(b"001: ", b"\r")])
    read_until(ours, b"->  ")
    start = time.perf_counter()
    ours.send(b">")
    got = read_until(ours, b"->  ")
    took = time.perf_counter() - start
    ours.close()
    proc.wait(timeout=30)
    return got, took, (output_calls(trace) if strace else -1)


for link in ("socket", "pipe"):
    with open(os.path.join(work, "MSGTMP"), "wb") as f:
        for i in range(LINES):
            f.write(b"This is quoted line number %d of the message being answered.\r" % i)
    got, took, writes = quote(link)
    path = os.path.join(work, "out.bin")
    with open(path, "wb") as f:
        f.write(got)
    cat_took = cat_to_socket(path)

    counted = ("%d write calls in the whole call (%.0f bytes each)" % (writes, len(got) / max(writes, 1))
               if writes >= 0 else "write calls not counted")
    print("%s: quote of %d lines: %d bytes in %.3f s (%.1f MB/s%s), %s; cat of the same bytes %.3f s: ratio %.1f"
          % (link, LINES, len(got), took, len(got) / took / 1e6, ", under strace" if writes >= 0 else "", counted, cat_took,
             took / cat_took))
    if 0 <= writes and writes * 64 > len(got):
        sys.exit("output is not buffered: fewer than 64 bytes per write")
