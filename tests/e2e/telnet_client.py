"""A real telnet client through a loopback listener (the telnet door): the client is put in
character mode, keys echo one by one, negotiation does not loop, and the saved text holds
only what was typed."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, expect_file, fail, telnet_in_tmux, wait_exit, workdir  # noqa: E402

work = workdir()
tmux, conn = telnet_in_tmux(work)
try:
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
