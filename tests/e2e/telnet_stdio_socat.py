"""A stdio door behind a telnet listener (socat), with Debian's telnet client in tmux: the
caller sees the greeting and the ruler, every key appears once (no double echo), and the
reply is saved."""
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, expect_file, fail, require, workdir  # noqa: E402

require("socat", "telnet", "tmux")
work = workdir()
with open(os.path.join(work, "MSGTMP"), "wb") as f:
    f.write(b"Answer me\r")
# The listener accepts and socat relays the connection to the door's standard input and output,
# as a BBS's telnet front end does (listening here first, so the client can never come too early).
listening = socket.socket()
listening.bind(("127.0.0.1", 0))
listening.listen(1)
listening.settimeout(10)
tmux = Tmux(work, "telnet 127.0.0.1 %d" % listening.getsockname()[1])
listener = None
try:
    conn, _ = listening.accept()
    env = dict(os.environ, SCRIVO_COM1="telnet:stdio")
    listener = subprocess.Popen(["socat", "FD:%d" % conn.fileno(), "EXEC:%s MSGTMP -B38400 -G1" % SCRIVO],
                                cwd=work, env=env, pass_fds=[conn.fileno()],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    conn.close()
    shown = tmux.wait_for("001:")
    for text in ("Orvel Text Editor (Scrivo) v1.06", "Quotes in buffer", "[----+----1----+"):
        if text not in shown:
            fail("the caller's screen lacks %r:\n%s" % (text, shown))
    tmux.keys("once")
    shown = tmux.wait_for("001: once")
    if "oonnccee" in shown or "001: once\n" not in shown + "\n":
        fail("double echo:\n" + shown)
    tmux.keys(" only", "Enter")
    tmux.converse([("002:", ["Enter"]), ("->", ["S"])])
    listener.wait(timeout=10)
    expect_file(work, "MSGTMP", b"once only\r")
    print("ok")
finally:
    tmux.close()
    if listener and listener.poll() is None:
        listener.kill()
