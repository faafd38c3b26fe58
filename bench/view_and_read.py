"""CPU the editor spends sending a 65535-line file to a caller on a socket, two ways: the typed
view (V, T) and the read command (R) listing the same lines once loaded, each per byte sent;
the read as a ratio to the view (-L0: no paging, the whole of it goes out). Then the same in
instructions (callgrind, at most 5000 lines): a call that lists twice against one that lists
once, so that the start, the load and the end are taken out, per byte sent.

    python3 bench/view_and_read.py build/scrivo [lines]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import converse, read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
LINES = int(sys.argv[2]) if len(sys.argv) > 2 else 65000  # -L0 still pages once at 65535 lines


def cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


work = tempfile.mkdtemp(prefix="scrivo-bench-")
with open(os.path.join(work, "BIG.TXT"), "wb") as f:
    for n in range(LINES):
        f.write(b"%06d The quick brown fox jumps over the lazy dog; pack my box with five.\r\n" % n)

def measured(message_file, steps, last_key):
    """A call of its own brought to its last key by steps; that key's output and the CPU it took."""
    proc, sock = start_call([SCRIVO], [message_file, "-B38400", "-S1", "-L0", "-T60"], work)
    converse(sock, steps)
    before = cpu_seconds(proc.pid)
    sock.send(last_key)
    got = read_until(sock, b"->  ", 300)
    took = cpu_seconds(proc.pid) - before
    sock.close()
    proc.wait(timeout=30)
    return got, took


viewed, view_cpu = measured("NOTE.TXT", [(b"001: ", b"\r"), (b"->  ", b"V"), (b"view? ", b"BIG.TXT\r"), (b"[P] ", b"")],
                            b"T")
# The read command over the same file, loaded at start.
listed, read_cpu = measured("BIG.TXT", [(b"%03d: " % (LINES + 1), b"\r"), (b"->  ", b"R"), (b"(1-%d): " % LINES, b"")],
                            b"1\r")

print("typed view: %.3f s of CPU for %d bytes (%.0f ns a byte)" % (view_cpu, len(viewed), view_cpu / len(viewed) * 1e9))
print("read:       %.3f s of CPU for %d bytes (%.0f ns a byte), %.2f x the view"
      % (read_cpu, len(listed), read_cpu / len(listed) * 1e9, read_cpu / view_cpu))


IR_LINES = min(LINES, 5000)
with open(os.path.join(work, "IR.TXT"), "wb") as f:
    for n in range(IR_LINES):
        f.write(b"%06d The quick brown fox jumps over the lazy dog; pack my box with five.\r\n" % n)


def instructions(message_file, ready, listing, times):
    """Instructions of a whole call that lists `times` times, and the bytes the listings sent."""
    out = os.path.join(work, "callgrind.out")
    valgrind = ["valgrind", "-q", "--log-file=/dev/null", "--tool=callgrind", "--callgrind-out-file=" + out]
    proc, sock = start_call(valgrind + [SCRIVO], [message_file, "-B38400", "-S1", "-L0", "-T60"], work)
    converse(sock, [(ready, b"\r"), (b"->  ", b"")])
    sent = 0
    for _ in range(times):
        sock.send(listing[0][1])
        converse(sock, listing[1:])
        sent += len(read_until(sock, b"->  ", 600))
    sock.close()
    proc.wait(timeout=60)
    with open(out) as f:
        total = next(int(l.split()[1]) for l in f if l.startswith(("summary:", "totals:")))
    return total, sent


def per_byte(message_file, ready, listing):
    once, sent_once = instructions(message_file, ready, listing, 1)
    twice, sent_twice = instructions(message_file, ready, listing, 2)
    return (twice - once) / (sent_twice - sent_once)


view_ir = per_byte("NOTE.TXT", b"001: ", [(b"", b"V"), (b"view? ", b"IR.TXT\r"), (b"[P] ", b"T")])
read_ir = per_byte("IR.TXT", b"%03d: " % (IR_LINES + 1), [(b"", b"R"), (b"(1-%d): " % IR_LINES, b"1\r")])
print("instructions a byte sent (%d lines): typed view %.1f, read %.1f (%.2f x the view)"
      % (IR_LINES, view_ir, read_ir, read_ir / view_ir))
if read_ir / view_ir > 1.05:
    sys.exit("the read costs more than 1.05 x the typed view a byte sent")
