"""Editing callers know, through Debian's telnet client in tmux: find and replace (Ctrl-F), cut
and paste of lines (Ctrl-Y, Ctrl-V), the quote window reopened where it was left (Ctrl-O), a
line quoted before keeping its marks on every piece, and a paste that tmux brackets because the
editor asked it to (a Ctrl-Z inside it is text, not a save)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import fail, saved_on_ctrl_z, start_on_telnet, telnet_in_tmux, workdir  # noqa: E402

work = workdir()
with open(os.path.join(work, "MSGINF"), "w") as f:
    f.write("Bob Caller\r\nAlice Caller\r\nLunch\r\n1\r\nGeneral\r\nNO\r\n\r\nUTF-8\r\n")
nested = "CD> " + " ".join("word%d" % i for i in range(20))  # a line quoted before, too long for one piece
with open(os.path.join(work, "QUOTES.TXT"), "w") as f:
    f.write("First quoted line.\r\nSecond quoted line.\r\nThird quoted line.\r\n" + nested + "\r\n")
tmux, proc = start_on_telnet(work, telnet_in_tmux(work, flow_control=False), ["MSGTMP", "-B38400", "-G1", "-F1", "-U1"])
try:
    tmux.wait_for("^Z Save  ^A Abort  ^O Quote  ESC Menu  F1 Help")
    # Three lines; find "TWO" from the top, replace it.
    tmux.keys("-l", "line one")
    tmux.keys("Enter")
    tmux.keys("-l", "line two")
    tmux.keys("Enter")
    tmux.keys("-l", "line three")
    tmux.wait_for("line three")
    tmux.keys("C-Home", "C-f")
    tmux.wait_for("Find:")
    tmux.keys("-l", "TWO")
    tmux.keys("Enter")
    tmux.wait_for("Found: Enter or N next")
    tmux.keys("r")
    tmux.wait_for("Replace with:")
    tmux.keys("-l", "2")
    tmux.keys("Enter")
    tmux.wait_for("line 2")
    # Cut the first line and paste it below the second.
    tmux.keys("C-Home", "C-y")
    tmux.keys("Down", "C-v")
    shown = tmux.wait_for("line one")
    rows = [r for r in shown.split("\n") if r.startswith("line")]
    if rows[:3] != ["line 2", "line one", "line three"]:
        fail("cut and paste left the lines as:\n" + shown)
    # The quote window: down to the third line, back to the text, open again: the cursor is
    # still there, so Space marks the third line.
    tmux.keys("C-End", "Enter", "C-o")
    tmux.wait_for("Quote: Space marks")
    tmux.keys("Down", "Down", "Escape")
    tmux.wait_for("^Z Save")
    tmux.keys("C-o")
    tmux.wait_for("Quote: Space marks")
    tmux.keys("Space", "Space", "Space", "Enter")  # each Space marks a line and goes down
    tmux.wait_for("AC> Third quoted line.")
    # A paste: tmux brackets it, since the editor asked; the Ctrl-Z inside is text.
    tmux.keys("C-End")
    tmux.paste("pasted\x1a words\nand a second line")
    tmux.wait_for("and a second line")
    saved = saved_on_ctrl_z(tmux, proc, work, "MSGTMP")
    lines = saved.split("\r\n")
    if lines[:3] != ["line 2", "line one", "line three"]:
        fail("the saved text begins %r" % lines[:3])
    if " AC> Third quoted line." not in lines or "Second quoted line." in saved or "First quoted line." in saved:
        fail("the quote window did not reopen where it was left:\n%r" % saved)
    pieces = [l for l in lines if "word0" in l or "word19" in l]
    if len(pieces) != 2 or not all(l.startswith(" AC> CD> ") for l in pieces):
        fail("the nested quote lost its marks when it was cut:\n%r" % saved)
    if "pasted words" not in saved or "and a second line" not in saved:
        fail("the paste did not go in as text:\n%r" % saved)
    if "\x1b[?2004l" in saved:
        fail("an escape sequence in the text")
finally:
    tmux.close()
print("ok")
