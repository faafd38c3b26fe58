"""The console chosen by SCRIVO_CONSOLE: a terminal device path gets the drawn screen and its
keys are the SysOp's (Alt-H hangs up); a stream console takes the SysOp's keys from standard
input (Alt-X ends the call); a stdio link leaves no console at all, and so does a console that is the caller's own terminal
under another name (/proc/self/fd/N, a second device node for it)."""
import os
import subprocess
import sys
import termios

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, fail, start_on_socket, wait_exit, workdir  # noqa: E402

work = workdir()
# A terminal device as the console.
master, slave = os.openpty()
termios.tcsetattr(slave, termios.TCSANOW, termios.tcgetattr(slave))
proc, caller = start_on_socket(["MSGTMP", "-B38400"], work, {"SCRIVO_CONSOLE": os.ttyname(slave)})
caller.wait_for(b"001: ")
console = Caller(master)
console.wait_for("MSGTMP \u2592".encode())  # the status row, drawn as UTF-8 glyphs
caller.send(b"mirrored")
console.wait_for(b"irrored")  # only changed cells are drawn: the "m" may go out on its own
console.send(b"\x1bh")  # Alt-H from the SysOp's keyboard
code = wait_exit(proc)
if code != 3:
    fail("Alt-H on the console device: exit %d" % code)

# A stream console: the local screen's bytes on standard output, keys from standard input.
ours, theirs = __import__("socket").socketpair()
env = dict(os.environ, SCRIVO_COM1="fd:%d" % theirs.fileno(), SCRIVO_CONSOLE="stream")
proc = subprocess.Popen([SCRIVO, "MSGTMP", "-B38400"], cwd=work, env=env, pass_fds=[theirs.fileno()],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
theirs.close()
c = Caller(ours.detach())
c.wait_for(b"001: ")
proc.stdin.write(b"\x1bx")  # Alt-X: a reply with nothing typed is abandoned (exit 1), never posted as it was
proc.stdin.flush()
out, _ = proc.communicate(timeout=10)
if proc.returncode != 1 or b"Orvel Text Editor (Scrivo) v1.06" not in out or b"Scrivo down..." not in out:
    fail("stream console: exit %d, %r" % (proc.returncode, out[-200:]))

# A stdio link: nothing meant for the SysOp reaches the caller.
env = dict(os.environ, SCRIVO_COM1="stdio")
env.pop("SCRIVO_CONSOLE", None)
proc = subprocess.Popen([SCRIVO, "MSGTMP", "-B38400"], cwd=work, env=env, stdin=subprocess.PIPE,
                        stdout=subprocess.PIPE)
out, _ = proc.communicate(b"hello\r\r", timeout=10)
if b"Compiled:" in out or b"Scrivo down" in out or b"Lost carrier" in out:
    fail("the SysOp's own text reached a stdio caller: %r" % out[:300])
if b"001: hello" not in out:
    fail("stdio caller: %r" % out[-300:])

# The caller's pty named again as the console: the console is none, so nothing drawn for the
# SysOp reaches the caller and his keys are no SysOp keys (Alt-H would hang up).
def console_named_as(name_of, label):
    work = workdir()
    master, slave = os.openpty()
    console = name_of(slave, work)
    env = dict(os.environ, SCRIVO_COM1=os.ttyname(slave), SCRIVO_CONSOLE=console)
    proc = subprocess.Popen([SCRIVO, "MSGTMP", "-B38400"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, pass_fds=[slave])
    os.close(slave)
    line = Caller(master)
    line.wait_for(b"001: ")
    line.send(b"\x1bh")
    line.read_for(0.3)
    line.send(b"kept\r")
    line.converse([(b"002: ", b"\r"), (b"->  ", b"S")])
    code = wait_exit(proc)
    if code != 0 or "\u2592".encode() in line.received or b"Scrivo down" in line.received:
        fail("%s: the caller's terminal was taken for the console (exit %d): %r" % (label, code, line.received[-300:]))


console_named_as(lambda slave, work: "/proc/self/fd/%d" % slave, "/proc/self/fd/N")
if os.geteuid() == 0:
    def second_node(slave, work):
        st = os.stat(os.ttyname(slave))
        path = os.path.join(work, "console-node")
        os.mknod(path, 0o020600, st.st_rdev)
        return path
    console_named_as(second_node, "a second device node")
print("ok")
