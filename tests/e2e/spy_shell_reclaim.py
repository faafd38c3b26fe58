"""A shell run from a spy cannot hold the node: while the SysOp's shell runs on the spy's
terminal (Alt-J), the BBS reclaims the node with SIGTERM; the editor tells the spy to end the
shell, the shell's process group goes, the call ends with exit 2 within a few seconds, and the
spy says the call has ended."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, start_on_socket, wait_exit, workdir  # noqa: E402

work = workdir()
sock = os.path.join(work, "console.sock")
proc, caller = start_on_socket(["MSGTMP", "-B38400", "-N1"], work, {"SCRIVO_CONSOLE": "unix:" + sock})
spy = None
try:
    caller.wait_for(b"001: ")
    spy = Tmux(work, "SHELL=/bin/sh %s --spy %s" % (SCRIVO, sock))
    spy.wait_for("001:")
    spy.keys("M-j")
    spy.wait_for("EXIT to return to editor")
    spy.keys("echo $$ > %s/shell.pid; exec sleep 600" % work, "Enter")
    deadline = time.monotonic() + 10
    while not os.path.exists(os.path.join(work, "shell.pid")):
        if time.monotonic() > deadline:
            fail("the shell never ran")
        time.sleep(0.05)
    time.sleep(0.2)
    with open(os.path.join(work, "shell.pid")) as f:
        shell_pid = int(f.read())
    started = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    code = wait_exit(proc, 10)
    took = time.monotonic() - started
    if code != 2:
        fail("SIGTERM during the spy's shell gave exit %d" % code)
    if took > 5:
        fail("the node came back only after %.1f s" % took)
    spy.wait_for("The call on node 1 has ended.")
    try:
        os.kill(shell_pid, 0)
        fail("the spy's shell outlived the call")
    except ProcessLookupError:
        pass
    print("ok: the node was back in %.2f s" % took)
finally:
    if proc.poll() is None:
        proc.kill()
    if spy:
        spy.close()
