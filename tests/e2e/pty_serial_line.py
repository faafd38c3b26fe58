"""A pty as the serial line: a reply written and saved, raw mode while the call runs and the
line's settings given back after it; a hang-up (the master closed) ends the call with code 2 and removes the
reply files."""
import os
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, expect_file, fail, wait_exit, workdir  # noqa: E402


def start(work):
    """The line's settings are read before the editor starts: it may put the line in raw mode at once."""
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    env = dict(os.environ, SCRIVO_COM1=os.ttyname(slave), SCRIVO_CONSOLE="none")
    proc = subprocess.Popen([SCRIVO, "MSGTMP", "-B9600"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL)
    return proc, Caller(master), slave, before


work = workdir()
proc, caller, slave, before = start(work)
caller.wait_for(b"001: ")
attrs = termios.tcgetattr(slave)
if attrs[3] & (termios.ECHO | termios.ICANON | termios.ISIG):
    fail("the line is not in raw mode")
caller.send(b"typed on the line\r")
caller.converse([(b"002: ", b"\r"), (b"->  ", b"S")])
code = wait_exit(proc)
if code != 0:
    fail("save: exit code %d" % code)
expect_file(work, "MSGTMP", b"typed on the line\r")
after = termios.tcgetattr(slave)
if after != before:
    fail("the line's settings were not given back")

for name, data in (("MSGTMP", b"q\r"), ("MSGTMP.HDR", b"FROM A\r\n")):
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)
proc, caller, slave, _ = start(work)
caller.wait_for(b"001: ")
caller.send(b"half a line")
caller.wait_for(b"half a line")
hung_up = time.monotonic()
os.close(caller.fd)  # the caller hangs up
code = wait_exit(proc, 5)
took = time.monotonic() - hung_up
if code != 2 or took > 1.0:
    fail("exit code %d %.2f s after the hang-up" % (code, took))
for name in ("MSGTMP", "MSGTMP.HDR"):
    if os.path.exists(os.path.join(work, name)):
        fail(name + " is still there")
print("ok")
