"""Instructions a pasted byte costs (callgrind), beside the least it can cost: a plain C loop
(bench/plain_echo.c) that reads what has arrived, echoes it and ends a line at CR or after 79
columns, measured in the same run on the same bytes. Each subject takes a small paste and a
large one and is hung up on at the end; the difference between the two, over the difference in
bytes, is the cost a byte with the start-up and the ending taken out. The editor is measured
with no console and with a console socket nobody watches; then the save of the large paste
(a run that saves against one that hangs up), per byte saved.

    python3 bench/paste_instructions.py build/scrivo [large KB]
"""
import os
import re
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import callgrind_total as instructions, converse, read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
LARGE_KB = float(sys.argv[2]) if len(sys.argv) > 2 else 1024
SMALL_KB = min(64.0, LARGE_KB / 4)
HERE = os.path.dirname(os.path.abspath(__file__))


def text_of(kb):
    lines = []
    total = 0
    while total < kb * 1024:
        line = ("line %06d " % len(lines)) + "x" * 58  # 70 characters: no wrap
        lines.append(line)
        total += len(line) + 1
    return lines, "".join(l + "\r" for l in lines).encode()


def run(command, args, kb, console="none", save=False):
    """The instructions of one whole call that takes a paste of kb KB."""
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    if console == "socket":
        console = "unix:%s/console.sock" % work
    out = os.path.join(work, "callgrind.out")
    lines, data = text_of(kb)
    proc, sock = start_call(["valgrind", "-q", "--log-file=/dev/null", "--tool=callgrind", "--callgrind-out-file=" + out] + command, args, work,
                            console)
    read_until(sock, b"001: ")
    sender = threading.Thread(target=sock.sendall, args=(data,))
    sender.start()
    if command[0] == SCRIVO:
        read_until(sock, b"%03d: " % (len(lines) + 1), seconds=900)
    else:
        got = 0
        while got < len(data) + len(lines):  # each CR comes back as CR LF
            chunk = sock.recv(1 << 16)
            if not chunk:
                break
            got += len(chunk)
    sender.join()
    if save:
        converse(sock, [(b"", b"\r"), (b"->  ", b"S"), (b"] ", b"\r"), (b"->  ", b"Q"), (b"(Y-n) ", b"Y")])
    sock.close()
    proc.wait(timeout=300)
    if save:
        with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
            if f.read() != "".join(l + "\r\n" for l in lines).encode():
                sys.exit("the saved text is not what was pasted")
    return instructions(out), len(data)


def per_byte(command, args, console="none"):
    small, small_bytes = run(command, args, SMALL_KB, console)
    large, large_bytes = run(command, args, LARGE_KB, console)
    return (large - small) / (large_bytes - small_bytes), large


plain_dir = tempfile.mkdtemp(prefix="scrivo-plain-")
plain = os.path.join(plain_dir, "plain_echo")
subprocess.run(["cc", "-O2", "-o", plain, os.path.join(HERE, "plain_echo.c")], check=True)

EDITOR_ARGS = ["NOTE.TXT", "-S1", "-B38400", "-L0", "-T60"]
loop, _ = per_byte([plain], [])
none, none_total = per_byte([SCRIVO], EDITOR_ARGS)
unwatched, _ = per_byte([SCRIVO], EDITOR_ARGS, "socket")
saved, saved_bytes = run([SCRIVO], EDITOR_ARGS, LARGE_KB, save=True)
print("a pasted byte (%.0f KB less %.0f KB): plain loop %.1f instructions; the editor, no console %.1f (%.2f x the loop),"
      " a console socket nobody watches %.1f (%.2f x no console)"
      % (LARGE_KB, SMALL_KB, loop, none, none / loop, unwatched, unwatched / none))
print("the save of %.0f KB: %.1f instructions a byte" % (saved_bytes / 1024, (saved - none_total) / saved_bytes))
# Instructions are counted, not timed: the same build and input give the same figures.
if none / loop > 8 or unwatched / none > 1.05:
    sys.exit("a pasted byte costs more than 8 x the plain loop, or an unwatched console socket more than 1.05 x none")
