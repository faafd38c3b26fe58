"""A door command that names its link on the command line, with nothing around it: -Cfd:N on
a socketpair and -Ctcp:HOST:PORT to a loopback listener save the reply; the console is none
by itself when standard output is not a terminal (the BBS's log gets nothing); -T<n>s is
seconds; a regular file as -C takes the "Fossil not responding" path and is left untouched."""
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, expect_file, fail, wait_exit, workdir  # noqa: E402

env = {k: v for k, v in os.environ.items() if not k.startswith("SCRIVO_")}


def reply(work, link_arg, pass_fds):
    with open(os.path.join(work, "MSGTMP"), "wb") as f:
        f.write(b"The message.\r")
    log = os.path.join(work, "bbs.log")
    with open(log, "wb") as out:
        proc = subprocess.Popen([SCRIVO, "MSGTMP", link_arg, "-B38400", "-T90s"], cwd=work, env=env,
                                pass_fds=pass_fds, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        return proc, log


# -Cfd:N
work = workdir()
ours, theirs = socket.socketpair()
proc, log = reply(work, "-Cfd:%d" % theirs.fileno(), [theirs.fileno()])
theirs.close()
caller = Caller(ours.detach())
shown = caller.wait_for(b"001: ")
caller.send(b"Over a descriptor.\r")
caller.converse([(b"002: ", b"\r"), (b"->  ", b"!")])
caller.wait_for(b"1 minutes remaining")  # -T90s: 90 seconds, so one minute in the statistics
caller.converse([(b"->  ", b"S")])
if wait_exit(proc) != 0:
    fail("-Cfd: exit code")
expect_file(work, "MSGTMP", b"Over a descriptor.\r")
if os.path.getsize(log) != 0:
    fail("the console wrote into the BBS's log: %r" % open(log, "rb").read()[:200])

# -Ctcp:127.0.0.1:PORT
work = workdir()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(10)
proc, log = reply(work, "-Ctcp:127.0.0.1:%d" % listener.getsockname()[1], [])
conn, _ = listener.accept()
caller = Caller(conn.detach())
caller.wait_for(b"001: ")
caller.send(b"Over TCP.\r")
caller.converse([(b"002: ", b"\r"), (b"->  ", b"S")])
if wait_exit(proc) != 0:
    fail("-Ctcp: exit code")
expect_file(work, "MSGTMP", b"Over TCP.\r")

# A regular file as the link
work = workdir()
keys = os.path.join(work, "keys.txt")
with open(keys, "wb") as f:
    f.write(b"S\r")
proc, log = reply(work, "-C" + keys, [])
code = wait_exit(proc)
if code != 3:
    fail("a regular file as -C: exit code %d" % code)
expect_file(work, "keys.txt", b"S\r")
print("ok")
