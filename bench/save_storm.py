"""What a save costs when many nodes save at once: N calls on socketpairs each take a pasted
reply of 100 lines (6 KB), then all save at the same moment. For each node the CPU from the
save key to its exit (its whole life's CPU from wait4, less what it had used before the key),
as a median; the same with fsync made a no-op (bench/no_fsync.c preloaded), which tells what
the two fsyncs cost from the rest; the same nodes ending without a save (their callers hang
up), which is what the ending costs whatever it does; and, as the reference in the same run, N cats each writing
the same 6 KB from its socket to a file (a cat's whole life's CPU). Also the save's own
instructions in one call (callgrind: a call that saves against one that hangs up instead).

    python3 bench/save_storm.py build/scrivo [nodes]
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
NODES = int(sys.argv[2]) if len(sys.argv) > 2 else 50
HERE = os.path.dirname(os.path.abspath(__file__))
LINES = [b"Pasted line %03d of the storm, with enough words to fill it." % i for i in range(100)]
PASTE = b"abcdefghij\r" + b"\r".join(LINES) + b"\r"
EXPECTED = b"abcdefghij\r" + b"".join(l + b"\r" for l in LINES)
root = tempfile.mkdtemp(prefix="scrivo-storm-")
shim = os.path.join(root, "no_fsync.so")
subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", shim, os.path.join(HERE, "no_fsync.c")], check=True)


def cpu(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def node_folder(i):
    work = os.path.join(root, "node%d" % i)
    shutil.rmtree(work, ignore_errors=True)
    os.mkdir(work)
    with open(os.path.join(work, "MSGTMP"), "wb") as f:
        f.write(b"The message being answered.\r")
    with open(os.path.join(work, "MSGTMP.HDR"), "wb") as f:
        f.write(b"FROM Someone\r\nSUBJ Storm\r\n")
    return work


def storm(preload=None, wrapper=None, hang_up=False):
    """Every node brought to the menu with its reply typed, then all save at once (or all
    callers hang up); the CPU each took from there to its exit, sorted."""
    if preload:
        os.environ["LD_PRELOAD"] = preload
    calls = []
    try:
        for i in range(NODES):
            work = node_folder(i)
            calls.append((work,) + start_call((wrapper or []) + [SCRIVO], ["MSGTMP", "-B38400", "-T60", "-L0"], work))
    finally:
        os.environ.pop("LD_PRELOAD", None)
    for _, _, sock in calls:
        read_until(sock, b"001: ")
        sock.sendall(PASTE)
    for _, _, sock in calls:
        read_until(sock, b"%03d: " % (len(LINES) + 2))
        sock.send(b"\r")
    for _, _, sock in calls:
        read_until(sock, b"->  ")
    before = [cpu(proc.pid) for _, proc, _ in calls]
    for _, _, sock in calls:
        if hang_up:
            sock.close()
        else:
            sock.send(b"S")
    took = []
    for (work, proc, sock), was in zip(calls, before):
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0
        took.append(usage.ru_utime + usage.ru_stime - was)
        sock.close()
        if hang_up:
            continue
        with open(os.path.join(work, "MSGTMP"), "rb") as f:
            if f.read() != EXPECTED:
                sys.exit("a reply was not saved as typed")
    return sorted(took)


def cats():
    took = []
    procs = []
    for i in range(NODES):
        ours, theirs = socket.socketpair()
        out = open(os.path.join(node_folder(i), "COPY"), "wb")
        procs.append((subprocess.Popen(["cat"], stdin=theirs.fileno(), stdout=out), ours, out))
        theirs.close()
    for _, ours, _ in procs:
        ours.sendall(PASTE)
        ours.shutdown(socket.SHUT_WR)
    for proc, ours, out in procs:
        _, _, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0
        took.append(usage.ru_utime + usage.ru_stime)
        ours.close()
        out.close()
    return sorted(took)


def instructions(save):
    out = os.path.join(root, "callgrind.out")
    work = node_folder(0)
    proc, sock = start_call(["valgrind", "-q", "--log-file=/dev/null", "--tool=callgrind", "--callgrind-out-file=" + out,
                             SCRIVO], ["MSGTMP", "-B38400", "-T60", "-L0"], work)
    read_until(sock, b"001: ")
    sock.sendall(PASTE)
    read_until(sock, b"%03d: " % (len(LINES) + 2))
    sock.send(b"\r")
    read_until(sock, b"->  ")
    if save:
        sock.send(b"S")
    sock.close() if not save else None
    proc.wait(timeout=60)
    with open(out) as f:
        return next(int(l.split()[1]) for l in f if l.startswith(("summary:", "totals:")))


def median(xs):
    return xs[len(xs) // 2]


saved = storm()
unsynced = storm(shim)
hung_up = storm(hang_up=True)
copied = cats()
save_ir = instructions(True) - instructions(False)
shutil.rmtree(root, ignore_errors=True)
print("%d nodes saving at once, CPU a save (median): %.3f ms; with fsync a no-op %.3f ms; a cat writing the same"
      " 6 KB to a file (its whole life) %.3f ms: the save %.1f x the cat, %.1f x without fsync"
      % (NODES, median(saved) * 1e3, median(unsynced) * 1e3, median(copied) * 1e3, median(saved) / median(copied),
         median(unsynced) / median(copied)))
print("the same nodes ending without a save (the caller hangs up): %.3f ms; the save's own instructions (one call): %d"
      % (median(hung_up) * 1e3, save_ir))
