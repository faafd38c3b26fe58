"""A stdio door behind a telnet listener (socat), with Debian's telnet client in tmux: the
caller sees the greeting and the ruler, every key appears once (no double echo), and the
reply is saved."""
import os
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, expect_file, fail, workdir  # noqa: E402

if not shutil.which("socat") or not shutil.which("telnet"):
    print("skipped: socat or telnet missing")
    sys.exit(0)
work = workdir()
with open(os.path.join(work, "MSGTMP"), "wb") as f:
    f.write(b"Answer me\r")
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
env = dict(os.environ, SCRIVO_COM1="telnet:stdio")
listener = subprocess.Popen(["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                             "EXEC:%s MSGTMP -B38400 -G1" % SCRIVO], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(0.3)
tmux = Tmux(work, "telnet 127.0.0.1 %d" % port)
try:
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
    if listener.poll() is None:
        listener.kill()
