"""Debian's telnet client against the telnet link: BINARY is negotiated both ways, so a UTF-8
caller's typed right quote (E2 80 9D, whose last byte is Ctrl-] in seven bits) is text, not the
client's escape into its "telnet>" prompt; the client's window (NAWS) sets the width the text
wraps at, and a resize is taken at the next line."""
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, expect_file, fail, require, wait_exit, workdir  # noqa: E402

require("telnet", "tmux")

work = workdir()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
port = listener.getsockname()[1]
tmux = Tmux(work, "telnet 127.0.0.1 %d" % port)
try:
    tmux.resize(60, 25)
    listener.settimeout(10)
    conn, _ = listener.accept()
    env = dict(os.environ, SCRIVO_COM1="telnet:fd:%d" % conn.fileno(), SCRIVO_CONSOLE="none")
    proc = subprocess.Popen([SCRIVO, "NOTE.TXT", "-B38400", "-S1", "-U1"], cwd=work, env=env,
                            pass_fds=[conn.fileno()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    conn.close()
    tmux.wait_for("001:")
    tmux.keys("-l", "caf\u00e9 \u201dquoted\u201d")
    tmux.wait_for("001: caf\u00e9 \"quoted\"")  # the closest code page 437 form of the curly quotes
    if "telnet>" in tmux.screen():
        fail("the right quote reached the client's escape:\n" + tmux.screen())
    tmux.keys("Enter")
    tmux.converse([("002:", ["Enter"]), ("->", ["C"])])
    # The window's 60 columns: the ruler is cut to the width, as -W60 cuts it.
    shown = tmux.wait_for("[----+----1----+----2----+----3----+----4----+----5---]")
    if "----6" in shown[shown.rindex("-> C"):]:
        fail("the ruler is not fitted to the window:\n" + shown)
    tmux.converse([("002:", ["Enter"]), ("->", ["S"]), ("Enter filename", ["Enter"]), ("->", ["Q"]),
                   ("sure?", ["Y"])])
    code = wait_exit(proc)
    if code != 0:
        fail("exit code %d" % code)
    expect_file(work, "NOTE.TXT", "caf\u00e9 \"quoted\"\r\n".encode())
    print("ok")
finally:
    tmux.close()
