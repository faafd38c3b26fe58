"""The full-screen editor through Debian's telnet client in tmux: typing, moving, inserting in
the middle of a line, a paragraph re-wrapping as it grows, joining lines, the quote window, the
menu and back, a paste, a resize (NAWS), a UTF-8 caller's characters, the save; then a caller
who hangs up leaves his text as a draft."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import fail, saved_on_ctrl_z, start_on_telnet, telnet_in_tmux, wait_exit, workdir  # noqa: E402


def row(shown, n):
    lines = shown.split("\n")
    return lines[n - 1] if len(lines) >= n else ""


work = workdir()
with open(os.path.join(work, "MSGINF"), "w") as f:
    f.write("Bob Caller\r\nAlice Caller\r\nLunch\r\n1\r\nGeneral\r\nNO\r\n\r\nUTF-8\r\n")
with open(os.path.join(work, "QUOTES.TXT"), "w") as f:
    f.write("Shall we meet at noon?\r\nI know a place.\r\n")
tmux, proc = start_on_telnet(work, telnet_in_tmux(work, flow_control=False), ["MSGTMP", "-B38400", "-G1", "-F1", "-U1"])
try:
    tmux.wait_for("^Z Save  ^A Abort  ^O Quote  ESC Menu  F1 Help")
    shown = tmux.wait_for("To: Alice Caller")
    if "Subj: Lunch" not in shown:
        fail("no subject in the header:\n" + shown)
    # Typing, then a word put in the middle of the line.
    tmux.keys("-l", "hello world")
    tmux.wait_for("hello world")
    tmux.keys("Left", "Left", "Left", "Left", "Left")
    tmux.keys("-l", "big ")
    tmux.wait_for("hello big world")
    # A paragraph that grows past the margin re-wraps; a paste of it arrives at once.
    tmux.keys("End")
    tmux.keys("-l", " and then some more words that will have to go down to the next line when they do not fit")
    shown = tmux.wait_for("fit")
    third, fourth = row(shown, 3), row(shown, 4)
    if not third.startswith("hello big world") or len(third.rstrip()) > 71 or "fit" not in fourth:
        fail("the paragraph did not wrap at the margin:\n" + shown)
    # Enter splits; Up, End and Del join the lines again.
    tmux.keys("Enter")
    tmux.keys("-l", "second")
    tmux.wait_for("second")
    tmux.keys("Up", "End", "Delete")
    shown = tmux.wait_for("fitsecond")
    # The quote window: mark the second line, put it in after the text.
    tmux.keys("End", "C-q")
    tmux.wait_for("Quote: Space marks")
    tmux.keys("Down", "Space", "Enter")
    shown = tmux.wait_for("AC> I know a place.")
    # A UTF-8 caller's characters.
    tmux.keys("C-End")
    tmux.keys("-l", " caf\u00e9 \u20ac \u65e5\u672c")
    tmux.wait_for("caf\u00e9 \u20ac \u65e5\u672c")
    # ESC gives the menu; C comes back.
    tmux.keys("Escape")
    tmux.wait_for("[C]ontinue")
    tmux.keys("C")
    tmux.wait_for("^Z Save")
    # The window narrows: NAWS, and the screen is drawn again to fit.
    tmux.resize(60, 25)
    time.sleep(0.5)
    tmux.keys("-l", "x")
    shown = tmux.wait_for("Help")
    if any(len(line) > 60 for line in shown.split("\n")):
        fail("the screen does not fit 60 columns:\n" + shown)
    saved = saved_on_ctrl_z(tmux, proc, work, "MSGTMP")
    for piece in ("hello big world and then", "fitsecond\r\n AC> I know a place.\r\n", "caf\u00e9 \u20ac \u65e5\u672c"):
        if piece not in saved:
            fail("the saved message lacks %r:\n%r" % (piece, saved))
finally:
    tmux.close()

# A caller who hangs up: his text is kept as a draft.
work = workdir()
drafts = os.path.join(work, "drafts")
with open(os.path.join(work, "ONLINE.ORV"), "w") as f:
    f.write("Bob Caller\r\n")
tmux, proc = start_on_telnet(work, telnet_in_tmux(work), ["NOTE.TXT", "-B38400", "-S1", "-G1", "-F1"], {"SCRIVO_DRAFTS": drafts})
try:
    tmux.wait_for("^Z Save")
    tmux.keys("-l", "unsaved words")
    tmux.wait_for("unsaved words")
finally:
    tmux.close()  # the telnet client goes, and the line with it
code = wait_exit(proc)
if code != 2:
    fail("exit code %d after the hang-up" % code)
names = [n for n in os.listdir(drafts) if n.endswith(".draft")]
if len(names) != 1:
    fail("no draft kept: %r" % os.listdir(drafts))
with open(os.path.join(drafts, names[0]), "rb") as f:
    if b"Hunsaved words\n" not in f.read():
        fail("the draft lacks the text")
print("ok")
