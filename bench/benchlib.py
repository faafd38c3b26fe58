"""Shared by the benchmarks: a call of the built editor with its caller on a socketpair, and
the caller's side of it."""
import os
import select
import socket
import subprocess
import sys
import time

os.environ["SCRIVO_DRAFTS"] = "none"  # no benchmark keeps drafts in the home folder


def start_call(command, args, work, console="none"):
    """Starts command (scrivo, perhaps behind a wrapper) with args, its link on a socketpair
    and the console given (SCRIVO_CONSOLE); returns (process, the caller's socket)."""
    ours, theirs = socket.socketpair()
    env = dict(os.environ, SCRIVO_COM1="fd:%d" % theirs.fileno(), SCRIVO_CONSOLE=console)
    proc = subprocess.Popen(command + args, cwd=work, env=env, pass_fds=[theirs.fileno()],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    theirs.close()
    return proc, ours


def read_until(sock, marker, seconds=120):
    """What the caller receives up to and including marker (or the end of the call)."""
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


def converse(sock, steps):
    """Sends each answer once its prompt has arrived."""
    for prompt, answer in steps:
        read_until(sock, prompt)
        sock.send(answer)


def cat_to_socket(path):
    """Seconds cat takes to write the file to a socket read as fast as it comes."""
    a, b = socket.socketpair()
    start = time.perf_counter()
    cat = subprocess.Popen(["cat", path], stdout=b.fileno())
    b.close()
    while a.recv(1 << 16):
        pass
    cat.wait()
    return time.perf_counter() - start


def callgrind_total(out_file):
    """The instructions callgrind counted in its output file."""
    with open(out_file) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("no totals in " + out_file)
