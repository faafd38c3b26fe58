"""The full screen through Debian's telnet in tmux while the caller resizes his window, 80 to 40
to 100 columns, with a loaded line of 78 columns: every word stays on the screen at every size
(a line wider than the window takes two rows), End puts the cursor after the line's last word
and typing goes in there; the same with -W80 -L25 given, as both packages' README lines give
them (a later window report sets the screen's size, the switches the text's width). The text
keeps its lines of the call's width when it is saved."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, fail, telnet_in_tmux, wait_exit, workdir  # noqa: E402

LONG = "Seventy-eight columns of words make a line that is wider than a narrow one: ok"
assert len(LONG) == 78
WORDS = LONG.split()


def words_on(shown):
    flat = " ".join(shown.split())
    return all(w in flat for w in WORDS)


for switches in ([], ["-W80", "-L25"]):
    work = workdir()
    with open(os.path.join(work, "NOTE.TXT"), "wb") as f:
        f.write(LONG.encode() + b"\r\nsecond line\r\n")
    tmux, conn = telnet_in_tmux(work, flow_control=False)
    env = dict(os.environ, SCRIVO_COM1="telnet:fd:%d" % conn.fileno(), SCRIVO_CONSOLE="none")
    proc = subprocess.Popen([SCRIVO, "NOTE.TXT", "-B38400", "-S1", "-G1", "-F1"] + switches, cwd=work, env=env,
                            pass_fds=[conn.fileno()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    conn.close()
    try:
        shown = tmux.wait_for("^Z Save")
        if not words_on(shown):
            fail("%s: at 80 columns a word is missing:\n%s" % (switches, shown))
        for cols in (40, 100):
            tmux.resize(cols, 25)
            time.sleep(0.5)
            tmux.keys("C-l")
            deadline = time.monotonic() + 5
            while True:
                shown = tmux.screen()
                lines = shown.split("\n")
                if words_on(shown) and all(len(l) <= cols for l in lines) and "Save" in shown:
                    break
                if time.monotonic() > deadline:
                    fail("%s: at %d columns a word is missing or a row too wide:\n%s" % (switches, cols, shown))
                time.sleep(0.1)
        tmux.resize(40, 25)
        time.sleep(0.5)
        tmux.keys("End")
        tmux.keys("-l", " typed")
        shown = tmux.wait_for("typed")
        if "ok typed" not in " ".join(shown.split()):
            fail("%s: typing after End did not follow the last word:\n%s" % (switches, shown))
        tmux.keys("C-z")
        tmux.wait_for("[NOTE.TXT]")
        tmux.keys("Enter")
        if wait_exit(proc) != 0:
            fail("%s: the save did not end the call" % switches)
        with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
            saved = f.read().decode()
        lines = saved.split("\r\n")
        if any(len(l) > 80 for l in lines) or "ok typed" not in saved.replace("\r\n", " "):
            fail("%s: saved %r" % (switches, saved))
    finally:
        if proc.poll() is None:
            proc.kill()
        tmux.close()
print("ok")
