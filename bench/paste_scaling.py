"""A paste of 128 KB, 1 MB and 4 MB of text lines (70 characters each) into one call on a
socketpair: CPU seconds the editor spends taking it (echo included), per byte, and the ratio
of the per-byte cost at each size to that at 128 KB (linear text entry keeps it near 1). The
saved file is checked against what was pasted. Then 1 MB of UTF-8 lines (accents, dashes,
curly quotes, the euro sign, wide characters) typed by a UTF-8 caller: its cost a byte
against ASCII's. With a second program (an earlier build), both pastes of 1 MB are measured
on it too, in the same run, and each cost given as a ratio to it.

    python3 bench/paste_scaling.py build/scrivo [largest MB] [reference scrivo]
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
REFERENCE = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
UTF8_PIECE = "caf\u00e9 \u2014 20 \u20ac, \u201cok\u00e9\u201d \u65e5\u672c "  # 24 columns


def cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def paste(size, program=None, utf8=False):
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    lines = []
    total = 0
    while total < size:
        if utf8:  # 70 columns too: 12 + 2 x 24 + 10
            line = ("line %06d " % len(lines)) + UTF8_PIECE * 2 + "x" * 10
        else:
            line = ("line %06d " % len(lines)) + "x" * 58  # 70 characters: no wrap
        lines.append(line)
        total += len(line.encode()) + 1
    data = "".join(l + "\r" for l in lines).encode()
    args = ["NOTE.TXT", "-S1", "-B38400", "-L0", "-T60"] + (["-U1"] if utf8 else [])
    proc, sock = start_call([program or SCRIVO], args, work)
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
    if program is None and saved != "".join(l + "\r\n" for l in lines).encode():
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
ascii_byte = results[1][1] / results[1][0]
n, took = paste(1024 * 1024, utf8=True)
utf8_byte = took / n
print("UTF-8 paste of %4.0f KB: %6.3f s of CPU, %5.0f ns a byte, %4.2f x an ASCII byte"
      % (n / 1024, took, utf8_byte * 1e9, utf8_byte / ascii_byte))
if REFERENCE:
    # Each measured twice, alternating with this build's, the smaller kept: a busy moment
    # weighs on neither side alone.
    def best(program, utf8):
        return min(t / k for k, t in (paste(1024 * 1024, program, utf8) for _ in range(2)))
    ref_ascii, ref_utf8 = best(REFERENCE, False), best(REFERENCE, True)
    now_ascii, now_utf8 = min(ascii_byte, best(None, False)), min(utf8_byte, best(None, True))
    print("against %s: an ASCII byte %5.0f ns vs %5.0f ns (%4.2f x), a UTF-8 byte %5.0f ns vs %5.0f ns (%4.2f x)"
          % (REFERENCE, now_ascii * 1e9, ref_ascii * 1e9, now_ascii / ref_ascii, now_utf8 * 1e9,
             ref_utf8 * 1e9, now_utf8 / ref_utf8))
