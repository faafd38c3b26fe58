"""A typed view of a 2 MB text file to a caller on a socket (-L0: every byte sent and drawn
on the editor's own screen), beside tmux drawing the same file in an 80x25 pane and cat
writing it to a socket, all measured in the same run.

    python3 bench/view_throughput.py build/scrivo [megabytes]
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import cat_to_socket, converse, read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
MEGABYTES = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0

work = tempfile.mkdtemp(prefix="scrivo-bench-")
path = os.path.join(work, "BIG.TXT")
with open(path, "wb") as f:
    n = 0
    while f.tell() < MEGABYTES * 1e6:
        f.write(b"%06d The quick brown fox jumps over the lazy dog; pack my box with five jugs.\r\n" % n)
        n += 1
size = os.path.getsize(path)


proc, ours = start_call([SCRIVO], ["NOTE.TXT", "-B38400", "-S1", "-L0"], work)
converse(ours, [(b"001: ", b"\r"), (b"->  ", b"V"), (b"view? ", b"BIG.TXT\r")])
read_until(ours, b"[P] ")
start = time.perf_counter()
ours.send(b"T")
got = read_until(ours, b"->  ")
scrivo_took = time.perf_counter() - start
ours.close()
proc.wait(timeout=30)

sock = os.path.join(work, "tmux.sock")
start = time.perf_counter()
subprocess.run(["tmux", "-S", sock, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                "cat %s; tmux -S %s wait-for -S drawn; sleep 30" % (path, sock)], check=True)
subprocess.run(["tmux", "-S", sock, "wait-for", "drawn"], check=True)
tmux_took = time.perf_counter() - start
subprocess.run(["tmux", "-S", sock, "kill-server"], capture_output=True)

cat_took = cat_to_socket(path)

print("typed view of %.1f MB (%d bytes to the caller): scrivo %.3f s, tmux drawing it %.3f s (ratio %.2f), "
      "cat to a socket %.3f s (ratio %.1f)"
      % (size / 1e6, len(got), scrivo_took, tmux_took, scrivo_took / tmux_took, cat_took, scrivo_took / cat_took))
