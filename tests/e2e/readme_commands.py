"""The README's command lines, copied as a sysop copies them and run as the package would run
them (its % codes filled in, the program where the package puts it or on PATH standing for
the built one), against each package's fixture files: Synchronet's entry (the line editor,
and the full screen with -F1 at its end), WWIV's remote line (and its -F1 form), and the
socket-handle door line. So the README and the program cannot drift apart."""
import os
import re
import shlex
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, expect_file, fail, wait_exit, workdir  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
with open(os.path.join(ROOT, "README.md")) as f:
    readme = f.read()
ENV = {k: v for k, v in os.environ.items() if not k.startswith("SCRIVO_")}
ENV["SCRIVO_DRAFTS"] = "none"


def line_after(label):
    m = re.search(r"^\s*%s\s+(\S*scrivo .*?)\s*$" % re.escape(label), readme, re.M)
    if not m:
        fail("the README has no %r line" % label)
    return m.group(1)


def quoted(pattern):
    m = re.search(r"`(%s)`" % pattern, readme)
    if not m:
        fail("the README has no line like %r" % pattern)
    return m.group(1)


def run(work, command, codes):
    """The command with its codes filled in, on a socket as the BBS's caller."""
    ours, theirs = socket.socketpair()
    codes = dict(codes, H=str(theirs.fileno()), HANDLE=str(theirs.fileno()))
    words = shlex.split(command)
    if os.path.basename(words[0]) != "scrivo":
        fail("the command does not run scrivo: %r" % command)
    args = []
    for word in words[1:]:
        for code, value in sorted(codes.items(), key=lambda kv: -len(kv[0])):
            word = word.replace("%" + code + "%", value).replace("%" + code, value)
        args.append(word)
    proc = subprocess.Popen([SCRIVO] + args, cwd=work, env=ENV, pass_fds=[theirs.fileno()], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    theirs.close()
    return proc, Caller(ours.detach())


def synchronet(command, full_screen):
    work = workdir()
    with open(os.path.join(work, "MSGINF"), "wb") as f:
        f.write(b"Bob Caller\r\nAlice Caller\r\nLunch\r\n7\r\nGeneral\r\nNO\r\n\r\nCP437\r\n")
    proc, caller = run(work, command, {"f": os.path.join(work, "MSGTMP"), "T": "1800", "W": "80", "R": "24",
                                       "B": "38400", ">": "cp437"})
    if full_screen:
        caller.wait_for(b"^Z Save")
        caller.send(b"Noon it is.\x1a")
    else:
        caller.converse([(b"001: ", b"Noon it is.\r"), (b"002: ", b"\r"), (b"->  ", b"S")])
    if wait_exit(proc) != 0:
        fail("Synchronet's line %r: exit code" % command)
    expect_file(work, "MSGTMP", b"Noon it is.\r\n")


def wwiv(command, full_screen):
    work = workdir()
    os.makedirs(os.path.join(work, "temp"))
    with open(os.path.join(work, "temp", "editor.inf"), "wb") as f:
        f.write(b"Hello\r\nAlice Caller\r\n1\r\nBOB CALLER\r\nBob Caller\r\n10\r\n0\r\n1\r\n0\r\n")
    proc, caller = run(work, command, {"1": os.path.join(work, "temp", "INPUT.MSG"), "T": "30", "2": "80", "3": "24"})
    if full_screen:
        caller.wait_for(b"^Z Save", seconds=15)
        caller.send(b"Hello yourself.\x1a")
    else:
        caller.converse([(b"001: ", b"Hello yourself.\r\x00"), (b"002: ", b"\r\x00"), (b"->  ", b"S")], seconds=15)
    if wait_exit(proc) != 0:
        fail("WWIV's line %r: exit code" % command)
    expect_file(work, "temp/INPUT.MSG", b"Hello yourself.\r\n")


sbbs = line_after("Command Line")
synchronet(sbbs, False)
synchronet(sbbs + " -F1", True)  # "add -F1 at the end of the command line"
remote = line_after("Filename to run remotely")
if not remote.startswith("/usr/bin/scrivo ") or "-U2" not in remote.split():
    fail("WWIV's line needs the full path and -U2: %r" % remote)
if len(remote) > 66:
    fail("WWIV's line is longer than wwivconfig's 66 characters: %r" % remote)
wwiv(remote, False)
remote_full = quoted(r"/usr/bin/scrivo %1 [^`]*-F1")
if len(remote_full) > 66:
    fail("WWIV's full-screen line is longer than 66 characters: %r" % remote_full)
wwiv(remote_full, True)
door = quoted(r"scrivo MSGTMP -Cfd:%HANDLE% [^`]*")
work = workdir()
proc, caller = run(work, door, {"SECONDS": "1800"})
caller.converse([(b"001: ", b"A note.\r"), (b"002: ", b"\r"), (b"->  ", b"S")])
if wait_exit(proc) != 0:
    fail("the door line %r: exit code" % door)
expect_file(work, "MSGTMP", b"A note.\r")  # the family's form: paragraphs end in CR
print("ok")
