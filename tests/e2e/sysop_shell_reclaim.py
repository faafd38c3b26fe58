"""The SysOp's shell cannot hold the node: while it runs, a caller hanging up or the BBS's
SIGTERM ends the shell's process group and the call (exit 2, within 2 s), and the terminal
gets its settings back."""
import os
import signal
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, Tmux, fail, workdir  # noqa: E402


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    with open("/proc/%d/stat" % pid) as f:  # a zombie is as good as gone
        return f.read().rsplit(")", 1)[1].split()[0] != "Z"


for ending in ("hang-up", "SIGTERM"):
    work = workdir()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    tmux = Tmux(work, "stty -g > %s/before; bash -c 'cd %s && exec 3<>/dev/tcp/127.0.0.1/%d && SCRIVO_COM1=fd:3 "
                "SHELL=/bin/sh exec %s MSGTMP -B38400'; code=$?; stty -g > %s/after; (exit $code)"
                % (work, work, port, SCRIVO, work))
    try:
        listener.settimeout(10)
        conn, _ = listener.accept()
        caller = Caller(conn.detach())
        caller.wait_for(b"001: ")
        tmux.wait_for("001:")
        tmux.keys("M-j")
        tmux.wait_for("EXIT to return to editor")
        tmux.keys("echo $$ $PPID > %s/pids" % work, "Enter")
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(work, "pids")) or not open(os.path.join(work, "pids")).read().strip():
            if time.monotonic() > deadline:
                fail("the shell never ran the command")
            time.sleep(0.05)
        shell, editor = (int(x) for x in open(os.path.join(work, "pids")).read().split())
        started = time.monotonic()
        if ending == "hang-up":
            os.close(caller.fd)
        else:
            os.kill(editor, signal.SIGTERM)
        tmux.wait_for("[exit 2]", 5)
        took = time.monotonic() - started
        if took > 2.0:
            fail("%s: the call ended %.2f s later" % (ending, took))
        if alive(shell):
            fail("%s: the shell is still running" % ending)
        with open(os.path.join(work, "before")) as b, open(os.path.join(work, "after")) as a:
            if b.read() != a.read():
                fail("%s: the terminal's settings changed" % ending)
        print("%s: ended in %.2f s" % (ending, took))
    finally:
        tmux.close()
print("ok")
