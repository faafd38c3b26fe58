"""The console follows the terminal's size (SIGWINCH): shrunk, the status row is on the last
row and the line being typed is still in view; grown, the status row moves to the new last row."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, workdir  # noqa: E402


def settled(tmux, rows, check, seconds=5):
    """Waits until the pane has that many rows and check(lines) holds."""
    deadline = time.monotonic() + seconds
    while True:
        lines = tmux.screen().split("\n")[:rows]
        if len(lines) == rows and check(lines):
            return lines
        if time.monotonic() > deadline:
            fail("the console never fitted %d rows:\n%s" % (rows, "\n".join(lines)))
        time.sleep(0.05)


work = workdir()
tmux = Tmux(work, "cd %s && %s NOTE.TXT -S1" % (work, SCRIVO))
try:
    tmux.wait_for("001:")
    for i in range(1, 15):
        tmux.keys("line %d" % i, "Enter")
        tmux.wait_for("%03d:" % (i + 1))
    tmux.keys("typing here")
    tmux.wait_for("015: typing here")
    tmux.resize(80, 10)
    settled(tmux, 10, lambda l: "mins" in l[9] and any("015: typing here" in x for x in l[:9]))
    tmux.resize(80, 40)
    settled(tmux, 40, lambda l: "mins" in l[39] and any("015: typing here" in x for x in l[:39]))
    print("ok")
finally:
    tmux.close()
