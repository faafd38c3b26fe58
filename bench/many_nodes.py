"""Many nodes at once, as a BBS host runs them: N editors (reply calls, each caller on a
socketpair) measured beside N cat processes on the same kind of socket, in the same run:
  - the time for all N to reach the first prompt;
  - idle CPU over a few seconds (percent of one core, all N together) and the wake-ups a node
    makes per minute while idle (voluntary context switches);
  - summed PSS (proportional set size: shared pages counted once across the N);
  - echo latency p50 and p99 while every caller types at once, against cat echoing;
  - a paste storm: every caller pastes at once, then saves; every saved reply must match.

    python3 bench/many_nodes.py build/scrivo [N ...]      (default 50 200 500)
"""
import os
import selectors
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SCRIVO = os.path.abspath(sys.argv[1])
os.environ["SCRIVO_DRAFTS"] = "none"  # the nodes hang up by the hundred: no drafts in the home folder
SIZES = [int(a) for a in sys.argv[2:]] or [50, 200, 500]
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "5"))
PASTE_LINES = 100


def cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def wakeups(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0


def pss_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))]


class Node:
    def __init__(self, proc, sock):
        self.proc, self.sock, self.got = proc, sock, bytearray()


def start_nodes(n, root, command):
    nodes = []
    for i in range(n):
        work = os.path.join(root, "node%d" % i)
        os.mkdir(work)
        with open(os.path.join(work, "MSGTMP"), "wb") as f:
            f.write(b"The message being answered.\r")
        with open(os.path.join(work, "MSGTMP.HDR"), "wb") as f:
            f.write(b"FROM Someone\r\nSUBJ Storm\r\n")
        ours, theirs = socket.socketpair()
        if command == "cat":
            proc = subprocess.Popen(["cat"], stdin=theirs.fileno(), stdout=theirs.fileno())
        else:
            env = dict(os.environ, SCRIVO_COM1="fd:%d" % theirs.fileno(), SCRIVO_CONSOLE="none")
            proc = subprocess.Popen([SCRIVO, "MSGTMP", "-B38400", "-T60", "-L0"], cwd=work, env=env,
                                    pass_fds=[theirs.fileno()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        theirs.close()
        ours.setblocking(False)
        nodes.append(Node(proc, ours))
    return nodes


def pump(nodes, done, seconds=120):
    """Reads every node's socket until done(node) holds for all of them."""
    sel = selectors.DefaultSelector()
    waiting = {n.sock.fileno(): n for n in nodes if not done(n)}
    for n in waiting.values():
        sel.register(n.sock, selectors.EVENT_READ, n)
    deadline = time.monotonic() + seconds
    while waiting:
        if time.monotonic() > deadline:
            sys.exit("timed out: %d nodes not done" % len(waiting))
        for key, _ in sel.select(0.5):
            n = key.data
            try:
                chunk = n.sock.recv(1 << 16)
            except BlockingIOError:
                continue
            n.got += chunk
            if done(n) or not chunk:
                sel.unregister(n.sock)
                waiting.pop(n.sock.fileno(), None)
    sel.close()


def echo_latencies(nodes, rounds):
    """Every caller types a key each round; the time until each sees its echo."""
    times = []
    for r in range(rounds):
        key = b"abcdefghijklmnopqrstuvwxyz"[r % 26:r % 26 + 1]
        sent = {}
        for n in nodes:
            n.mark = len(n.got)
            sent[n.sock.fileno()] = time.perf_counter()
            n.sock.send(key)
        sel = selectors.DefaultSelector()
        for n in nodes:
            sel.register(n.sock, selectors.EVENT_READ, n)
        left = len(nodes)
        while left:
            for k, _ in sel.select(5):
                n = k.data
                n.got += n.sock.recv(1 << 16)
                if key in n.got[n.mark:]:
                    times.append(time.perf_counter() - sent[n.sock.fileno()])
                    sel.unregister(n.sock)
                    left -= 1
        sel.close()
    return times


def send_all(nodes, data):
    """Sends data to every node at once, reading what comes back meanwhile."""
    sel = selectors.DefaultSelector()
    pending = {n.sock.fileno(): [n, memoryview(data)] for n in nodes}
    for n in nodes:
        sel.register(n.sock, selectors.EVENT_READ | selectors.EVENT_WRITE, n)
    while pending:
        for k, ev in sel.select(5):
            n = k.data
            if ev & selectors.EVENT_READ:
                n.got += n.sock.recv(1 << 16)
            entry = pending.get(n.sock.fileno())
            if entry and ev & selectors.EVENT_WRITE:
                try:
                    sent = n.sock.send(entry[1])
                except BlockingIOError:
                    sent = 0
                entry[1] = entry[1][sent:]
                if not entry[1]:
                    del pending[n.sock.fileno()]
                    sel.modify(n.sock, selectors.EVENT_READ, n)
    sel.close()


def stop(nodes):
    for n in nodes:
        n.sock.close()
    for n in nodes:
        try:
            n.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            n.proc.kill()


def run(count):
    root = tempfile.mkdtemp(prefix="scrivo-nodes-")
    started = time.perf_counter()
    nodes = start_nodes(count, root, "scrivo")
    pump(nodes, lambda n: b"001: " in n.got)
    ready = time.perf_counter() - started

    time.sleep(1)
    cpu0 = sum(cpu_seconds(n.proc.pid) for n in nodes)
    wake0 = sum(wakeups(n.proc.pid) for n in nodes)
    time.sleep(IDLE_SECONDS)
    idle = (sum(cpu_seconds(n.proc.pid) for n in nodes) - cpu0) / IDLE_SECONDS * 100
    wakes = (sum(wakeups(n.proc.pid) for n in nodes) - wake0) / count / IDLE_SECONDS * 60
    pss = sum(pss_kib(n.proc.pid) for n in nodes) / 1024

    ours = echo_latencies(nodes, 10)
    cats = start_nodes(count, tempfile.mkdtemp(prefix="scrivo-cats-"), "cat")
    theirs = echo_latencies(cats, 10)
    stop(cats)

    # The storm: the typed keys end the first line, then the paste, an empty line, the save.
    lines = [b"Pasted line %03d of the storm, with enough words to fill it." % i for i in range(PASTE_LINES)]
    paste = b"\r" + b"\r".join(lines) + b"\r"
    storm = time.perf_counter()
    send_all(nodes, paste)
    final = b"%03d: " % (PASTE_LINES + 2)
    pump(nodes, lambda n: final in n.got[-400:])
    storm_took = time.perf_counter() - storm
    send_all(nodes, b"\r")
    pump(nodes, lambda n: n.got.endswith(b"->  \x08 \x08") or b"->  " in n.got[-40:])
    send_all(nodes, b"S")
    codes = [n.proc.wait(timeout=60) for n in nodes]
    typed = b"abcdefghij"
    expected = typed + b"\r" + b"".join(l + b"\r" for l in lines)
    matched = 0
    for i in range(count):
        with open(os.path.join(root, "node%d" % i, "MSGTMP"), "rb") as f:
            matched += f.read() == expected
    stop(nodes)
    shutil.rmtree(root, ignore_errors=True)
    print("N=%d: all at the first prompt in %.2f s; idle %.4f%% of a core in all, %.1f wake-ups a node a minute; "
          "PSS %.1f MB in all (%.2f MB a node); echo p50 %.3f ms p99 %.3f ms, cat p50 %.3f ms p99 %.3f ms "
          "(ratio p50 %.2f, p99 %.2f); storm of %d x %d bytes in %.2f s, %d of %d replies saved as typed, exit codes %s"
          % (count, ready, idle, wakes, pss, pss / count, pct(ours, 0.5) * 1e3, pct(ours, 0.99) * 1e3,
             pct(theirs, 0.5) * 1e3, pct(theirs, 0.99) * 1e3, pct(ours, 0.5) / pct(theirs, 0.5),
             pct(ours, 0.99) / pct(theirs, 0.99), count, len(paste), storm_took, matched, count,
             sorted(set(codes))), flush=True)
    if matched != count:
        sys.exit("a reply was lost or changed in the storm")


for size in SIZES:
    run(size)
