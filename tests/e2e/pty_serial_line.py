"""A pty as the serial line: a reply written and saved, raw mode while the call runs and the
line's settings given back after it; a hang-up (the master closed) ends the call with code 2 and removes the
reply files. The full screen takes the line's window as 32..80 columns wide, whatever its size."""
import fcntl
import os
import re
import struct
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

# A window of 120 or 25 columns: the text is laid out for 80 or 32 (lines of 71 or 23 columns
# behind the full screen's margin), and saved so.
for cols, longest in ((120, 71), (25, 23)):
    work = workdir()
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, cols, 0, 0))
    env = dict(os.environ, SCRIVO_COM1=os.ttyname(slave), SCRIVO_CONSOLE="none")
    proc = subprocess.Popen([SCRIVO, "NOTE.TXT", "-B38400", "-S1", "-G1", "-F1"], cwd=work, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    caller = Caller(master)
    caller.wait_for(b"Save")
    caller.send(b"x" * 100)
    caller.wait_for(b"x" * 10)
    caller.send(b"\x1a")
    caller.converse([(b"] ", b"\r")])
    caller.wait_for(b"Saving")
    caller.read_for(0.3)
    proc.kill()
    proc.wait()
    with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
        lines = f.read().split(b"\r\n")
    if max(len(line) for line in lines) != longest:
        fail("a %d-column window saved lines of %r" % (cols, [len(line) for line in lines]))
print("ok")
