"""A typed view of a 2 MB text file to a caller on a socket (-L0: every byte sent and drawn
on the editor's own screen), beside tmux drawing the same file in an 80x25 pane and cat
writing it to a socket, all measured in the same run.

    python3 bench/view_throughput.py build/scrivo [megabytes]
"""
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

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


def read_until(sock, marker, seconds=120):
    got = bytearray()
    deadline = time.monotonic() + seconds
    while marker not in got[-300:]:
        if time.monotonic() > deadline:
            sys.exit("timed out waiting for %r" % marker)
        r, _, _ = select.select([sock], [], [], 0.5)
        if r:
            chunk = sock.recv(1 << 16)
            if not chunk:
                break
            got += chunk
    return bytes(got)


ours, theirs = socket.socketpair()
env = dict(os.environ, SCRIVO_COM1="fd:%d" % theirs.fileno(), SCRIVO_CONSOLE="none")
proc = subprocess.Popen([SCRIVO, "NOTE.TXT", "-B38400", "-S1", "-L0"], cwd=work, env=env,
                        pass_fds=[theirs.fileno()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
theirs.close()
read_until(ours, b"001: ")
ours.send(b"\r")
read_until(ours, b"->  ")
ours.send(b"V")
read_until(ours, b"view? ")
ours.send(b"BIG.TXT\r")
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

a, b = socket.socketpair()
start = time.perf_counter()
cat = subprocess.Popen(["cat", path], stdout=b.fileno())
b.close()
while a.recv(1 << 16):
    pass
cat.wait()
cat_took = time.perf_counter() - start

print("typed view of %.1f MB (%d bytes to the caller): scrivo %.3f s, tmux drawing it %.3f s (ratio %.2f), "
      "cat to a socket %.3f s (ratio %.1f)"
      % (size / 1e6, len(got), scrivo_took, tmux_took, scrivo_took / tmux_took, cat_took, scrivo_took / cat_took))
