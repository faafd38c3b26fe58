"""A local call on a real terminal (tmux): the SysOp's cursor keys act as the editing keys,
typed text wraps on the screen, and the terminal is given back with the last screen on it. On
the full screen the SysOp is the caller: his arrows move (Up is not the time key there) and
Ctrl-End goes to the text's end."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, workdir  # noqa: E402

work = workdir()
tmux = Tmux(work, "cd %s && %s NOTE.TXT -S1" % (work, SCRIVO))
try:
    tmux.wait_for("001:")
    tmux.keys("one two")
    tmux.wait_for("001: one two")
    tmux.keys("C-Left")        # Ctrl-Z: the last word goes
    tmux.keys("C-Right")       # Ctrl-W: back from the template
    tmux.keys("Left")          # backspace
    tmux.keys("Right")         # Ctrl-X: one character back
    tmux.keys("Home")          # Ctrl-T: the whole line goes
    tmux.keys("End")           # Ctrl-Y: the rest of the template back
    tmux.keys("Enter")
    tmux.wait_for("002:")
    words = "wrapping " * 7 + "overflowing"  # full at 72 characters, inside the last word
    tmux.keys(words)
    shown = tmux.wait_for("003: overflowing")
    if "002: " + ("wrapping " * 7).strip() + "\n" not in shown:
        fail("line 2 after the wrap:\n" + shown)
    tmux.keys("Enter")
    tmux.wait_for("004:")
    tmux.keys("Enter")
    tmux.wait_for("->")
    tmux.keys("s")
    tmux.wait_for("[NOTE.TXT]")
    tmux.keys("Enter")
    tmux.wait_for("Saving NOTE.TXT...")
    tmux.keys("q")
    tmux.wait_for("(Y-n)")
    tmux.keys("y")
    shown = tmux.wait_for("[exit 0]")
    if "Scrivo down..." not in shown:
        fail("no farewell:\n" + shown)
    with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
        saved = f.read()
    expected = b"one two\r\n" + ("wrapping " * 7).strip().encode() + b"\r\noverflowing\r\n"
    if saved != expected:
        fail("saved %r" % saved)
finally:
    tmux.close()

work = workdir()
tmux = Tmux(work, "cd %s && %s NOTE.TXT -S1 -G1 -F1" % (work, SCRIVO))
try:
    tmux.wait_for("Save")
    tmux.keys("abc", "Enter", "def", "Up", "X", "C-End", "Y", "Up", "Home", "Z")
    shown = tmux.wait_for("defY")
    if "Zabc" not in shown or " min left" not in shown:  # 30, or 29 where the minute turned meanwhile
        fail("the local keys on the full screen:\n" + shown)
    tmux.keys("C-z")  # saved, and the call is over
    tmux.wait_for("[NOTE.TXT]")
    tmux.keys("Enter")
    tmux.wait_for("[exit 0]")
    with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
        saved = f.read()
    if saved != b"ZabcX\r\ndefY\r\n":
        fail("saved %r" % saved)
    print("ok")
finally:
    tmux.close()
