"""The SysOp's shell on a real terminal (tmux): Alt-J runs SHELL with the terminal in its
normal settings, the editor's screen comes back after it, keys work, the working directory
is what it was, and the interrupted line comes back empty."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, workdir  # noqa: E402

work = workdir()
script = os.path.join(work, "shell.sh")
with open(script, "w") as f:
    f.write("#!/bin/sh\ncd /\ntouch %s/ran\nstty -a | grep -q ' icanon' && touch %s/cooked\n" % (work, work))
os.chmod(script, 0o755)

tmux = Tmux(work, "cd %s && SHELL=%s %s NOTE.TXT -S1" % (work, script, SCRIVO))
try:
    tmux.wait_for("001:")
    tmux.keys("half a line")
    tmux.wait_for("001: half a line")
    tmux.keys("M-j")
    tmux.wait_for("The SysOp has returned...please continue...")
    if not os.path.exists(os.path.join(work, "ran")):
        fail("the shell script did not run")
    if not os.path.exists(os.path.join(work, "cooked")):
        fail("the shell did not get the terminal in its normal settings")
    tmux.keys("Enter")  # the interrupted line comes back empty: entry ends, the menu shows
    tmux.wait_for("->")
    tmux.keys("c")
    tmux.wait_for("001:")
    tmux.keys("typed after", "Enter")
    tmux.wait_for("002:")
    tmux.keys("Enter")
    tmux.wait_for("->")
    tmux.keys("s")
    tmux.wait_for("[NOTE.TXT]")
    tmux.keys("Enter")  # saved where the editor was, whatever the shell did
    tmux.wait_for("Saving NOTE.TXT...")
    with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
        if f.read() != b"typed after\r\n":
            fail("the save did not go to the editor's own directory")
    tmux.close()

    tmux = Tmux(work, "cd %s && SHELL=/bin/sh %s OTHER.TXT -S1" % (work, SCRIVO))
    tmux.wait_for("001:")
    tmux.keys("M-j")
    tmux.wait_for("EXIT to return to editor")
    tmux.keys("echo shell-says-$((40+2))", "Enter")
    tmux.wait_for("shell-says-42")
    tmux.keys("exit", "Enter")
    tmux.wait_for("The SysOp has returned...please continue...")
    tmux.keys("Enter")
    tmux.wait_for("->")
    tmux.keys("q")
    tmux.wait_for("(Y-n)")
    tmux.keys("y")
    tmux.wait_for("[exit 0]")
    print("ok")
finally:
    tmux.close()
