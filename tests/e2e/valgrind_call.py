"""Whole calls of the built program under valgrind's memcheck: a remote reply (typing, the
quote, a listing, the statistics, a save), a telnet call that hangs up and a local call on a
real terminal (tmux), clean of memory errors and definite leaks."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(__file__))
import peer  # noqa: E402
from peer import fail, start_on_socket, wait_exit, workdir  # noqa: E402

if not shutil.which("valgrind"):
    print("skipped: valgrind missing")
    sys.exit(0)
VALGRIND = ["valgrind", "--quiet", "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
            "--show-leak-kinds=definite"]


def run(name, telnet, steps, expected_code):
    work = workdir()
    with open(os.path.join(work, "MSGTMP"), "wb") as f:
        f.write(b"".join(b"Quoted line %d of the message.\r" % i for i in range(30)))
    with open(os.path.join(work, "MSGTMP.HDR"), "wb") as f:
        f.write(b"FROM Jane Doe\r\nSUBJ Valgrind\r\n")
    real = peer.SCRIVO
    wrapper = os.path.join(work, "vg.sh")
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\nexec %s --log-file=%s/vg.log %s \"$@\"\n" % (" ".join(VALGRIND), work, real))
    os.chmod(wrapper, 0o755)
    peer.SCRIVO = wrapper
    proc, caller = start_on_socket(["MSGTMP", "-B38400"], work, telnet=telnet)
    peer.SCRIVO = real
    for wait, send in steps:
        caller.wait_for(wait, 60)
        if send is None:
            os.close(caller.fd)
            break
        caller.send(send)
    code = wait_exit(proc, 60)
    log = open(os.path.join(work, "vg.log")).read()
    if code == 99 or "ERROR SUMMARY" in log and "ERROR SUMMARY: 0 errors" not in log:
        fail("%s: valgrind found errors:\n%s" % (name, log[-3000:]))
    if code != expected_code:
        fail("%s: exit code %d\n%s" % (name, code, log[-2000:]))
    print("%s: clean" % name, flush=True)


run("reply", False, [(b"001: ", b"Hello under valgrind\r"), (b"002: ", b"\r"), (b"->  ", b">"),
                     (b"More? (Y-n) ", b"Y"), (b"->  ", b"R"), (b"(1-", b"\r"), (b"More? (Y-n) ", b"N"),
                     (b"->  ", b"!"), (b"SUBJ:", b"\r"), (b"TO: ", b"\r"), (b"->  ", b"S")], 0)
run("telnet hang-up", True, [(b"001: ", b"\xff\xfb\x1fhalf a li"), (b"half a li", None)], 2)

# A local call on a real terminal (tmux): the terminal console, its frames and raw mode.
from peer import Tmux  # noqa: E402

work = workdir()
log = os.path.join(work, "vg.log")
tmux = Tmux(work, "cd %s && %s --log-file=%s %s NOTE.TXT -S1" % (work, " ".join(VALGRIND), log, peer.SCRIVO))
try:
    tmux.wait_for("001:", 60)
    tmux.keys("a line typed on the console under valgrind, long enough to wrap at the end")
    tmux.wait_for("002: end", 30)
    tmux.keys("Enter")
    tmux.wait_for("003:", 30)
    tmux.keys("Enter")
    tmux.wait_for("->", 30)
    tmux.keys("s")
    tmux.wait_for("[NOTE.TXT]", 30)
    tmux.keys("Enter")
    tmux.wait_for("Saving", 30)
    tmux.keys("q")
    tmux.wait_for("(Y-n)", 30)
    tmux.keys("y")
    tmux.wait_for("[exit 0]", 60)
finally:
    tmux.close()
text = open(log).read()
if "ERROR SUMMARY" in text and "ERROR SUMMARY: 0 errors" not in text or "definitely lost" in text:
    fail("local terminal call: valgrind found errors:\n" + text[-3000:])
print("local terminal call: clean")
