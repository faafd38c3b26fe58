"""The built program called as today's packages call it, nothing in between: Synchronet's
QuickBBS files over a socket descriptor, WWIV's lower-case msgtmp with raw telnet on its
socket, WWIV's editor.inf (a quit leaves no message), and a Mystic/ENiGMA-style door with
DOOR32.SYS and a loopback TCP port."""
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, expect_file, fail, wait_exit, workdir  # noqa: E402

ENV = {k: v for k, v in os.environ.items() if not k.startswith("SCRIVO_")}


def write(work, name, data):
    path = os.path.join(work, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return path


def on_socket(work, args):
    ours, theirs = socket.socketpair()
    args = [a.replace("%H", str(theirs.fileno())) for a in args]
    proc = subprocess.Popen([SCRIVO] + args, cwd=work, env=ENV, pass_fds=[theirs.fileno()],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    theirs.close()
    return proc, Caller(ours.detach())


# Synchronet, QuickBBS files, socket I/O: scrivo %f -Cfd:%H -T%Ts -W%W -L%R -B%B -G1
work = workdir()
write(work, "MSGINF", b"Bob Caller\r\nAlice Caller\r\nRe: Lunch\r\n7\r\nGeneral\r\nNO\r\n\r\nCP437\r\n")
write(work, "QUOTES.TXT", b"Friday at noon?\r\n")
proc, caller = on_socket(work, [os.path.join(work, "MSGTMP"), "-Cfd:%H", "-T1800s", "-W80", "-L24", "-B38400", "-G1"])
caller.wait_for(b"Quotes in buffer")
caller.converse([(b"001: ", b"\r"), (b"->  ", b">"), (b"->  ", b"C"), (b": ", b"Noon it is.\r"),
                 (b": ", b"\r"), (b"->  ", b"S")])
if wait_exit(proc) != 0:
    fail("Synchronet: exit code")
expect_file(work, "MSGTMP", b" AC> Friday at noon?\r\nNoon it is.\r\n")
expect_file(work, "result.ed", b"0\nRe: Lunch\nScrivo 1.06\n")

# WWIV, QuickBBS type, not STDIO: /usr/local/bin/scrivo %1 -Ctelnet:fd:%H -B38400 -T%T -W%2 -L%3 -G1
work = workdir()
write(work, "temp/msginf", b"Bob Caller\r\nAlice Caller #1 @0\r\nRe: Hello\r\n0\r\nGeneral\r\nNO\r\n")  # as WWIV writes it
write(work, "temp/msgtmp", b"Hello there.\r\n")
write(work, "temp/quotes.txt", b"Alice Caller #1 @0\r\nWed Dec 23 2026\r\n\x040R: 1\r\n\x031Hello there.\r\n")
before = os.stat(os.path.join(work, "temp/msgtmp")).st_mtime_ns
proc, caller = on_socket(work, [os.path.join(work, "temp/msgtmp"), "-Ctelnet:fd:%H", "-B38400", "-T30", "-W80", "-L24",
                                "-G1"])
caller.wait_for(b"Quotes in buffer")
caller.converse([(b"001: ", b"\r\x00"), (b"->  ", b">"), (b"->  ", b"S")])
if wait_exit(proc) != 0:
    fail("WWIV: exit code")
expect_file(work, "temp/msgtmp", b" AC> Hello there.\r\n")
expect_file(work, "temp/result.ed", b"0\nRe: Hello\nScrivo 1.06\n")
if os.stat(os.path.join(work, "temp/msgtmp")).st_mtime_ns // 10**9 <= before // 10**9:
    fail("WWIV: the saved file's modification time did not move to a later second")
if os.path.exists(os.path.join(work, "temp/MSGTMP")):
    fail("WWIV: an upper-case MSGTMP was created")

# WWIV, editor.inf: a quit leaves no message for the BBS to post.
work = workdir()
write(work, "editor.inf", b"Re: Hello\nGeneral\n1\nBOB\nBob Caller\n10\n0\n1\n0\n")
write(work, "input.msg", b"")
proc, caller = on_socket(work, ["input.msg", "-Cfd:%H", "-B38400"])
caller.converse([(b"001: ", b"half\r"), (b"002: ", b"\r"), (b"->  ", b"Q"), (b"(Y-n) ", b"Y")])
if wait_exit(proc) != 1:
    fail("editor.inf: quit exit code")
if os.path.exists(os.path.join(work, "input.msg")):
    fail("editor.inf: the message file is still there after a quit")

# Mystic or ENiGMA: DOOR32.SYS, and the editor connecting to a loopback port.
work = workdir()
write(work, "door32.sys", b"2\r\n0\r\n38400\r\nMystic BBS 1.12\r\n1\r\nRobert Caller\r\nBob\r\n10\r\n20\r\n1\r\n1\r\n")
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(10)
proc = subprocess.Popen([SCRIVO, "NOTE.TXT", "-Ctcp:127.0.0.1:%d" % listener.getsockname()[1], "-B38400", "-S1"],
                        cwd=work, env=ENV, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
conn, _ = listener.accept()
caller = Caller(conn.detach())
caller.converse([(b"001: ", b"By TCP.\r"), (b"002: ", b"\r"), (b"->  ", b"!")])
got = caller.wait_for(b" minutes remaining")  # DOOR32.SYS said 20 minutes; no -T was given
if b"\n20 minutes remaining" not in got and b"\n19 minutes remaining" not in got:
    fail("door32: the minutes were not taken from DOOR32.SYS")
caller.converse([(b"->  ", b"S"), (b"] ", b"\r"), (b"->  ", b"Q"), (b"(Y-n) ", b"Y")])
if wait_exit(proc) != 0:
    fail("door32: exit code")
expect_file(work, "NOTE.TXT", b"By TCP.\r\n")
print("ok")
