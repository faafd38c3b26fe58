"""Bytes on the line for the same edits on the same 80 x 25 terminal (a pty, TERM=xterm), the
full screen against GNU nano, in one run: opening two lines at the top, deleting a line, a page
down, and typing a line in the middle of the text. Each figure is what the program wrote to the
terminal for those keys alone, the screen settled before and after.

    python3 bench/full_screen_bytes.py build/scrivo [--check]

With --check it fails when the edits together take more bytes than nano's.
"""
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

SCRIVO = os.path.abspath(sys.argv[1])
CHECK = "--check" in sys.argv
TEXT = b"".join(b"Line %03d of the text, with some words on it to make it look like prose.\r\n" % i for i in range(1, 101))
STEPS = [("opening two lines at the top", [b"\x1b[1;5H", b"\r", b"\r"]),
         ("deleting a line", None),  # the program's own key
         ("a page down", [b"\x1b[6~"]),
         ("typing a line in the middle", [b"\x1b[A" * 3, b"A new line typed in the middle of the page.\r"])]
DELETE = {"scrivo": b"\x19", "nano": b"\x0b"}  # Ctrl-Y, Ctrl-K


def wait_for(fd, marker, seconds=10):
    got = b""
    deadline = time.monotonic() + seconds
    while marker not in got and time.monotonic() < deadline:
        r, _, _ = select.select([fd], [], [], 0.1)
        if r:
            try:
                got += os.read(fd, 65536)
            except OSError:
                break
    if marker not in got:
        sys.exit("never saw %r" % marker)


def drain(fd, quiet):
    got = 0
    while True:
        r, _, _ = select.select([fd], [], [], quiet)
        if not r:
            return got
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return got
        if not chunk:
            return got
        got += len(chunk)


def pty_80x25():
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return master, slave


def start(name, work):
    master, slave = pty_80x25()
    env = dict(os.environ, TERM="xterm", SCRIVO_DRAFTS="none", SCRIVO_CONSOLE="none")
    if name == "scrivo":
        env["SCRIVO_COM1"] = os.ttyname(slave)
        proc = subprocess.Popen([SCRIVO, "NOTE.TXT", "-B38400", "-S1", "-G1", "-F1", "-U1"], cwd=work, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        proc = subprocess.Popen(["nano", "--ignorercfiles", "NOTE.TXT"], cwd=work, env=env, stdin=slave, stdout=slave,
                                stderr=slave, start_new_session=True,
                                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    if name != "scrivo":  # scrivo opens the line by its name: it stays open here till then
        os.close(slave)
    return proc, master


def measure(name):
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    with open(os.path.join(work, "NOTE.TXT"), "wb") as f:
        f.write(TEXT)
    proc, master = start(name, work)
    wait_for(master, b"Help" if name == "scrivo" else b"Exit")
    drain(master, 1.0)
    figures = []
    for label, keys in STEPS:
        total = 0
        for key in keys or [DELETE[name]]:
            os.write(master, key)
            total += drain(master, 0.4)
        figures.append((label, total))
    proc.kill()
    proc.wait()
    os.close(master)
    return figures


if not shutil.which("nano"):
    sys.exit("nano is not installed (tools/run-tests installs it)")
ours, theirs = measure("scrivo"), measure("nano")
for (label, a), (_, b) in zip(ours, theirs):
    print("%s: %d bytes; nano %d (%.2f x)" % (label, a, b, a / b if b else float("inf")))
print("all of them: %d bytes; nano %d (%.2f x)" % (sum(a for _, a in ours), sum(b for _, b in theirs),
                                                   sum(a for _, a in ours) / max(1, sum(b for _, b in theirs))))
if CHECK and sum(a for _, a in ours) >= sum(b for _, b in theirs):
    sys.exit("more bytes than nano for the same edits")
