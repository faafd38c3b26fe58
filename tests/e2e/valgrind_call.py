"""Whole calls of the built program under valgrind's memcheck: a remote reply (typing, the
quote, a listing, the statistics, a save), a telnet call that hangs up and a local call on a
real terminal (tmux), clean of memory errors and definite leaks."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, require, start_on_socket, wait_exit, workdir  # noqa: E402

require("valgrind")
VALGRIND = ["valgrind", "--quiet", "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
            "--show-leak-kinds=definite"]


def check_log(name, log, code, expected_code):
    text = open(log).read()
    if code == 99 or "definitely lost" in text or ("ERROR SUMMARY" in text and "ERROR SUMMARY: 0 errors" not in text):
        fail("%s: valgrind found errors:\n%s" % (name, text[-3000:]))
    if code != expected_code:
        fail("%s: exit code %d\n%s" % (name, code, text[-2000:]))
    print("%s: clean" % name, flush=True)


def remote(name, telnet, steps, expected_code):
    """A call on a socket; the caller hangs up after the last step when its answer is None."""
    work = workdir()
    with open(os.path.join(work, "MSGTMP"), "wb") as f:
        f.write(b"".join(b"Quoted line %d of the message.\r" % i for i in range(30)))
    with open(os.path.join(work, "MSGTMP.HDR"), "wb") as f:
        f.write(b"FROM Jane Doe\r\nSUBJ Valgrind\r\n")
    log = os.path.join(work, "vg.log")
    proc, caller = start_on_socket(["MSGTMP", "-B38400"], work, telnet=telnet,
                                   wrapper=VALGRIND + ["--log-file=" + log])
    *talk, (last_prompt, last_answer) = steps
    caller.converse(talk, 60)
    caller.wait_for(last_prompt, 60)
    if last_answer is None:
        os.close(caller.fd)
    else:
        caller.send(last_answer)
    check_log(name, log, wait_exit(proc, 60), expected_code)


remote("reply", False, [(b"001: ", b"Hello under valgrind\r"), (b"002: ", b"\r"), (b"->  ", b">"),
                        (b"More? (Y-n) ", b"Y"), (b"->  ", b"R"), (b"(1-", b"\r"), (b"More? (Y-n) ", b"N"),
                        (b"->  ", b"!"), (b"SUBJ:", b"\r"), (b"TO: ", b"\r"), (b"->  ", b"S")], 0)
remote("telnet hang-up", True, [(b"001: ", b"\xff\xfb\x1fhalf a li"), (b"half a li", None)], 2)

# A local call on a real terminal (tmux): the terminal console, its frames and raw mode.
work = workdir()
log = os.path.join(work, "vg.log")
tmux = Tmux(work, "cd %s && %s --log-file=%s %s NOTE.TXT -S1" % (work, " ".join(VALGRIND), log, SCRIVO))
try:
    tmux.converse([("001:", ["a line typed on the console under valgrind, long enough to wrap at the end"]),
                   ("002: end", ["Enter"]), ("003:", ["Enter"]), ("->", ["s"]), ("[NOTE.TXT]", ["Enter"]),
                   ("Saving", ["q"]), ("(Y-n)", ["y"])], 60)
    shown = tmux.wait_for("[exit ", 60)
finally:
    tmux.close()
code = int(shown.split("[exit ")[1].split("]")[0])
check_log("local terminal call", log, code, 0)
