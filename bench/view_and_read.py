"""CPU the editor spends sending a 65535-line file to a caller on a socket, two ways: the typed
view (V, T) and the read command (R) listing the same lines once loaded, each per byte sent;
the read as a ratio to the view (-L0: no paging, the whole of it goes out).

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
