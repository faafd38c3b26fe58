"""Idle cost, key latency, start-up time and memory of a call waiting at a prompt, remote
(socket) and local (pipe keyboard), each beside its reference in the same run: a process
blocked in poll() for the idle cost, cat echoing on the same kind of socket for the latency,
the start of /bin/true for the start-up.

    python3 bench/idle_and_echo.py build/scrivo [seconds]
"""
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    try:  # nanoseconds on a CPU, finer than the clock ticks of /proc/PID/stat
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except OSError:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS


def measure(proc):
    start = cpu_seconds(proc.pid)
    time.sleep(SECONDS)
    return cpu_seconds(proc.pid) - start


work = tempfile.mkdtemp(prefix="scrivo-bench-")
reference = subprocess.Popen([sys.executable, "-c", "import select; select.select([], [], [], %f)" % (SECONDS + 5)])
time.sleep(0.3)
ref_cpu = measure(reference)
reference.kill()

def echo_times(sock, keys):
    times = []
    for ch in keys:
        start = time.perf_counter()
        sock.send(bytes([ch]))
        select.select([sock], [], [], 2)
        sock.recv(100)
        times.append(time.perf_counter() - start)
    times.sort()
    return times


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


KEYS = b"abcdefghijklmnopqrstuvwxyz" * 4

# Reference echo: cat on the other end of the same kind of socket.
a, b = socket.socketpair()
cat = subprocess.Popen(["cat"], stdin=b.fileno(), stdout=b.fileno())
b.close()
ref_echo = echo_times(a, KEYS)
a.close()
cat.wait()

# Start-up to the first prompt, beside starting /bin/true.
starts, trues = [], []
for _ in range(10):
    t0 = time.perf_counter()
    p, x = start_call([SCRIVO], ["MSGTMP", "-B38400"], work)
    read_until(x, b"001: ")
    starts.append(time.perf_counter() - t0)
    x.close()
    p.wait(timeout=10)
    t0 = time.perf_counter()
    subprocess.run(["/bin/true"])
    trues.append(time.perf_counter() - t0)
starts.sort()
trues.sort()

remote, ours = start_call([SCRIVO], ["MSGTMP", "-B38400"], work)
if not read_until(ours, b"001: ", 10).endswith(b"001: "):
    sys.exit("the remote call never reached its prompt")
remote_cpu = measure(remote)
idle_rss = resident_kib(remote.pid)
latencies = echo_times(ours, KEYS)
ours.close()
remote.wait(timeout=10)

r, w = os.pipe()
local = subprocess.Popen([SCRIVO, "NOTE.TXT"], cwd=work, stdin=r, stdout=subprocess.DEVNULL,
                         env=dict(os.environ, SCRIVO_CONSOLE="stream"))
time.sleep(0.5)
local_cpu = measure(local)
os.close(w)
local.wait(timeout=10)

pct = lambda s: 100.0 * s / SECONDS  # noqa: E731
print("idle CPU over %.0f s: remote %.4f%%, local %.4f%%, reference (blocked in poll) %.4f%% of one core"
      % (SECONDS, pct(remote_cpu), pct(local_cpu), pct(ref_cpu)))
mid = len(latencies) // 2
print("echo on a socket: median %.3f ms, worst %.3f ms over %d keys; cat echoing: median %.3f ms (ratio %.2f)"
      % (latencies[mid] * 1000, latencies[-1] * 1000, len(latencies), ref_echo[mid] * 1000,
         latencies[mid] / ref_echo[mid]))
print("start-up to the first prompt: median %.1f ms (/bin/true %.1f ms); idle call resident %.1f MB"
      % (starts[5] * 1000, trues[5] * 1000, idle_rss / 1024.0))
if pct(remote_cpu) > 0.2 or pct(local_cpu) > 0.2:
    sys.exit("an idle call costs more than 0.2% of a core")
