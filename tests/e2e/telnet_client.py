"""A real telnet client through a loopback listener (the telnet door): the client is put in
character mode, keys echo one by one, negotiation does not loop, and the saved text holds
only what was typed."""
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
    listener.settimeout(10)
    conn, _ = listener.accept()
    env = dict(os.environ, SCRIVO_COM1="telnet:fd:%d" % conn.fileno(), SCRIVO_CONSOLE="none")
    proc = subprocess.Popen([SCRIVO, "MSGTMP", "-B38400"], cwd=work, env=env, pass_fds=[conn.fileno()],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    conn.close()
    tmux.wait_for("001:")
    tmux.keys("abc")  # no Enter: in character mode the echo comes at once
    tmux.wait_for("001: abc")
    tmux.keys(" over telnet", "Enter")
    tmux.converse([("002:", ["Enter"]), ("->", ["S"])])
    code = wait_exit(proc)
    if code != 0:
        fail("exit code %d" % code)
    expect_file(work, "MSGTMP", b"abc over telnet\r")
    print("ok")
finally:
    tmux.close()
