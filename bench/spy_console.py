"""What the console socket costs: a paste of text lines into a call whose console is none (the
reference), a socket nobody watches, a socket watched by `scrivo --spy` (drawing to a pipe
read as fast as it comes), and a socket watched by a spy that never reads. Each: the editor's
CPU and wall seconds to take the paste (echo included) and the ratio to the reference; the echo
latency of a typed key with each kind of spy against none; then the idle cost of a call with an
attached spy, the editor's and the spy's, and their wake-ups.

    python3 bench/spy_console.py build/scrivo [MB] [idle seconds]
"""
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
MB = float(sys.argv[2]) if len(sys.argv) > 2 else 1
IDLE = float(sys.argv[3]) if len(sys.argv) > 3 else 10


def schedstat(pid):
    """CPU seconds and the number of times the process was scheduled in (its wake-ups)."""
    with open("/proc/%d/schedstat" % pid) as f:
        ns, _, slices = f.read().split()
    return int(ns) / 1e9, int(slices)


def start(console):
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    proc, ours = start_call([SCRIVO], ["NOTE.TXT", "-S1", "-B38400", "-L0", "-T60"], work, console)
    read_until(ours, b"001: ")
    return proc, ours, work


def reading_spy(sock_path):
    """scrivo --spy with its frames drawn into a pipe that a thread drains."""
    spy = subprocess.Popen([SCRIVO, "--spy", sock_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    drawn = [0]

    def drain():
        while True:
            chunk = spy.stdout.read1(1 << 16)
            if not chunk:
                return
            drawn[0] += len(chunk)

    threading.Thread(target=drain, daemon=True).start()
    time.sleep(0.3)
    return spy, drawn


def stalled_spy(sock_path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(sock_path)
    head = s.recv(5)
    s.recv(struct.unpack(">I", head[1:])[0])
    s.sendall(b"A\0\0\0\0")
    return s


lines = []
total = 0
while total < MB * 1024 * 1024:
    line = ("line %06d " % len(lines)) + "x" * 58
    lines.append(line)
    total += len(line) + 1
data = "".join(l + "\r" for l in lines).encode()
last_prompt = b"%03d: " % (len(lines) + 1)


def paste(kind):
    console = "none" if kind == "none" else "unix:%s/console.sock" % tempfile.mkdtemp(prefix="scrivo-sock-")
    proc, caller, work = start(console)
    spy = drawn = stalled = None
    if kind == "spy":
        spy, drawn = reading_spy(console[5:])
    elif kind == "stalled":
        stalled = stalled_spy(console[5:])
    cpu0, _ = schedstat(proc.pid)
    t0 = time.perf_counter()
    sender = threading.Thread(target=caller.sendall, args=(data,))
    sender.start()
    read_until(caller, last_prompt, seconds=600)
    wall = time.perf_counter() - t0
    cpu = schedstat(proc.pid)[0] - cpu0
    sender.join()
    caller.close()
    proc.wait(timeout=30)
    if spy:
        spy.wait(timeout=10)
    if stalled:
        stalled.close()
    return cpu, wall, (drawn[0] if drawn else 0)


# The least of three runs of each, taken in turn: the machine's noise is not the socket's cost.
runs = {kind: [] for kind in ("none", "socket", "spy", "stalled")}
for _ in range(3):
    for kind in runs:
        runs[kind].append(paste(kind))
results = {kind: min(r) for kind, r in runs.items()}
ref_cpu, ref_wall, _ = results["none"]
print("(the least of 3 runs each)")
names = {"none": "console none", "socket": "socket, no spy", "spy": "socket + spy drawing",
         "stalled": "socket + spy never reading"}
print("paste of %.0f KB (%d lines):" % (len(data) / 1024, len(lines)))
for kind, (cpu, wall, drawn) in results.items():
    extra = ", the spy drew %.0f KB" % (drawn / 1024) if drawn else ""
    print("  %-27s %6.3f s CPU (%.2fx), %6.3f s wall (%.2fx)%s"
          % (names[kind], cpu, cpu / ref_cpu, wall, wall / ref_wall, extra))

# Echo: keys typed to three calls in turn (no spy, a drawing spy, a spy that never reads), so
# that all three see the same machine.
def echo_ms(sock, key):
    t0 = time.perf_counter()
    sock.send(key)
    r, _, _ = select.select([sock], [], [], 5)
    if not r or not sock.recv(4096):
        sys.exit("no echo")
    return (time.perf_counter() - t0) * 1000


calls = {}
for kind in ("socket", "spy", "stalled"):
    folder = tempfile.mkdtemp(prefix="scrivo-sock-")
    proc, caller, _ = start("unix:%s/console.sock" % folder)
    extra = None
    if kind == "spy":
        extra = reading_spy(os.path.join(folder, "console.sock"))[0]
    elif kind == "stalled":
        extra = stalled_spy(os.path.join(folder, "console.sock"))
    calls[kind] = (proc, caller, extra, [])
for i in range(600):
    key = b"abcdefghij klmnopq rstuvwxyz "[i % 29:i % 29 + 1]
    for kind, (_, caller, _, times) in calls.items():
        t = echo_ms(caller, key)
        if i >= 200:  # the stalled spy's socket is full by then
            times.append(t)
for kind, (proc, caller, extra, times) in calls.items():
    caller.close()
    proc.wait(timeout=30)
    if kind == "spy":
        extra.wait(timeout=10)
    elif extra:
        extra.close()
    times.sort()
    calls[kind] = times
pick = lambda v, p: v[min(len(v) - 1, int(len(v) * p))]  # noqa: E731
base = calls["socket"]
print("echo over 400 keys, median / p99:")
for kind, times in calls.items():
    print("  %-27s %.3f / %.3f ms (%.2fx / %.2fx)" % (names[kind], pick(times, 0.5), pick(times, 0.99),
                                                     pick(times, 0.5) / pick(base, 0.5),
                                                     pick(times, 0.99) / pick(base, 0.99)))

# Idle: a call at its prompt with a spy attached, both blocked.
folder = tempfile.mkdtemp(prefix="scrivo-sock-")
proc, caller, work = start("unix:%s/console.sock" % folder)
spy, _ = reading_spy(os.path.join(folder, "console.sock"))
e0, s0 = schedstat(proc.pid), schedstat(spy.pid)
time.sleep(IDLE)
e1, s1 = schedstat(proc.pid), schedstat(spy.pid)
caller.close()
proc.wait(timeout=30)
spy.wait(timeout=10)
print("idle %.0f s with a spy attached: editor %.4f%% of a core, %d wake-ups; spy %.4f%%, %d wake-ups"
      % (IDLE, 100 * (e1[0] - e0[0]) / IDLE, e1[1] - e0[1], 100 * (s1[0] - s0[0]) / IDLE, s1[1] - s0[1]))
stalled_ratio = results["stalled"][0] / ref_cpu
if stalled_ratio > 3 or (e1[0] - e0[0]) / IDLE > 0.002:
    sys.exit("the console socket costs too much")
