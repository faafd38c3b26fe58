"""The caller never holds the SysOp's keys, whatever names the console and the line are given:
the line as /dev/tty, the console as the terminal's own path with a stdio line, the console as
/dev/tty with a stdio line. In each the caller, on a real terminal (tmux), presses ESC j
(Alt-J, the SysOp's shell) and ESC x (Alt-X): no shell runs, the call goes on, and the
caller's quit ends it as a caller's quit does."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, workdir  # noqa: E402

CASES = [
    ("the line is /dev/tty", "SCRIVO_COM1=/dev/tty %s MSGTMP -B38400"),
    ("the console is the terminal's path", "SCRIVO_CONSOLE=$(tty) %s MSGTMP -Cstdio -B38400"),
    ("the console is /dev/tty", "SCRIVO_CONSOLE=/dev/tty SCRIVO_COM1=stdio %s MSGTMP -B38400"),
]

work = workdir()
script = os.path.join(work, "shell.sh")
with open(script, "w") as f:
    f.write("#!/bin/sh\ntouch %s/ran\n" % work)
os.chmod(script, 0o755)

for name, command in CASES:
    with open(os.path.join(work, "MSGTMP"), "wb") as f:
        f.write(b"The message.\r")
    tmux = Tmux(work, "cd %s && SHELL=%s %s" % (work, script, command % SCRIVO))
    try:
        tmux.wait_for("001:")
        tmux.keys("M-j")
        tmux.keys("M-x")
        tmux.keys("still here")
        shown = tmux.wait_for("001: still here")
        if os.path.exists(os.path.join(work, "ran")):
            fail("%s: the caller's ESC j ran the SysOp's shell" % name)
        if "Compiled:" in shown or "\u2592" in shown:
            fail("%s: the SysOp's own screen reached the caller:\n%s" % (name, shown))
        tmux.keys("Enter", "Enter")
        tmux.wait_for("->")
        tmux.keys("q")
        tmux.wait_for("(Y-n)")
        tmux.keys("y")
        tmux.wait_for("[exit 1]")  # a restricted caller's quit, not the SysOp's Alt-X
    finally:
        tmux.close()
print("ok")
