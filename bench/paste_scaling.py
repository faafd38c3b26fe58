"""A paste of 128 KB, 1 MB and 4 MB of text lines (70 characters each) into one call on a
socketpair: CPU seconds the editor spends taking it (echo included), per byte, and the ratio
of the per-byte cost at each size to that at 128 KB (linear text entry keeps it near 1). The
saved file is checked against what was pasted.

    python3 bench/paste_scaling.py build/scrivo [largest MB]
"""
import os
import socket
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import converse, read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
LARGEST = float(sys.argv[2]) if len(sys.argv) > 2 else 4


def cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def paste(size):
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    lines = []
    total = 0
    while total < size:
        line = ("line %06d " % len(lines)) + "x" * 58  # 70 characters: no wrap
        lines.append(line)
        total += len(line) + 1
    data = "".join(l + "\r" for l in lines).encode()
    proc, sock = start_call([SCRIVO], ["NOTE.TXT", "-S1", "-B38400", "-L0", "-T60"], work)
    read_until(sock, b"001: ")
    before = cpu_seconds(proc.pid)
    sender = threading.Thread(target=sock.sendall, args=(data,))
    sender.start()
    read_until(sock, (b"%03d: " % (len(lines) + 1)), seconds=600)
    took = cpu_seconds(proc.pid) - before
    sender.join()
    converse(sock, [(b"", b"\r"), (b"->  ", b"S"), (b"] ", b"\r"), (b"->  ", b"Q"), (b"(Y-n) ", b"Y")])
    proc.wait(timeout=60)
    sock.close()
    with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
        saved = f.read()
    if saved != "".join(l + "\r\n" for l in lines).encode():
        sys.exit("the saved text is not what was pasted (%d bytes of %d)" % (len(saved), len(data)))
    return len(data), took


results = []
for size in (128 * 1024, 1024 * 1024, int(LARGEST * 1024 * 1024)):
    n, took = paste(size)
    results.append((n, took))
base = results[0][1] / results[0][0]
for n, took in results:
    print("paste of %7.0f KB: %6.3f s of CPU, %5.0f ns a byte, %4.2f x the cost a byte at 128 KB"
          % (n / 1024, took, took / n * 1e9, (took / n) / base))
