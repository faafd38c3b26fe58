"""Debian's telnet client against the telnet link: BINARY is negotiated both ways, so a UTF-8
caller's typed right quote (E2 80 9D, whose last byte is Ctrl-] in seven bits) is text, not the
client's escape into its "telnet>" prompt; the client's window (NAWS) sets the width the text
wraps at from the first line on (the editor awaits the report briefly at start-up); a new
report in the middle of a call is taken at the next text entry."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, expect_file, fail, start_on_socket, telnet_in_tmux, wait_exit, workdir  # noqa: E402

work = workdir()
tmux, conn = telnet_in_tmux(work, cols=60)
try:
    env = dict(os.environ, SCRIVO_COM1="telnet:fd:%d" % conn.fileno(), SCRIVO_CONSOLE="none")
    proc = subprocess.Popen([SCRIVO, "NOTE.TXT", "-B38400", "-S1", "-U1"], cwd=work, env=env,
                            pass_fds=[conn.fileno()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    conn.close()
    shown = tmux.wait_for("001:")
    if "[----+----1----+----2----+----3----+----4----+----5---]" not in shown:
        fail("the first ruler does not fit the window:\n" + shown)
    tmux.keys("-l", "caf\u00e9 \u201dquoted\u201d")
    tmux.wait_for("001: caf\u00e9 \u201dquoted\u201d")  # a UTF-8 caller sees the characters typed
    if "telnet>" in tmux.screen():
        fail("the right quote reached the client's escape:\n" + tmux.screen())
    tmux.keys("Enter")
    tmux.converse([("002:", ["Enter"]), ("->", ["S"]), ("Enter filename", ["Enter"]), ("->", ["Q"]),
                   ("sure?", ["Y"])])
    code = wait_exit(proc)
    if code != 0:
        fail("exit code %d" % code)
    expect_file(work, "NOTE.TXT", "caf\u00e9 \u201dquoted\u201d\r\n".encode())  # and a new file keeps them

    # A new window report in the middle of a call (a client resized): the next text entry
    # after the menu wraps at the new width.
    other = workdir()
    proc, caller = start_on_socket(["NOTE.TXT", "-B38400", "-S1"], other, telnet=True)
    caller.send(b"\xff\xfa\x1f\x00\x3c\x00\x19\xff\xf0")  # NAWS 60 x 25
    caller.wait_for(b"    [----+----1----+----2----+----3----+----4----+----5---]\r\n001: ")
    caller.send(b"\xff\xfa\x1f\x00\x32\x00\x19\xff\xf0")  # NAWS 50 x 25
    caller.send(b"abc\r")
    caller.converse([(b"002: ", b"\r"), (b"->  ", b"C")])
    caller.wait_for(b"    [----+----1----+----2----+----3----+----4---]\r\n")
    proc.kill()
    print("ok")
finally:
    tmux.close()
