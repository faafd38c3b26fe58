"""Instructions a pasted byte costs (callgrind), beside the least it can cost: a plain C loop
(bench/plain_echo.c) that reads what has arrived, echoes it and ends a line at CR or after 79
columns, measured in the same run on the same bytes. Each subject takes a small paste and a
large one and is hung up on at the end (70-column lines the caller ends, and paragraphs the
editor wraps at its margin); the difference between the two, over the difference in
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


WORDS = "the quick brown fox jumps over a lazy dog while editors wrap every paragraph at its margin".split()


MIXED = "caf\u00e9 na\u00efve \u20ac12 \u65e5\u672c\u8a9e \u03a9mega \u2014 \u00fcber Stra\u00dfe \u00e5 \u00f8 \u00e6 "


def text_of(kb, wrapped=False, mixed=False):
    """70-column lines, each ended by the caller; or (wrapped) paragraphs of words about 2 KB
    long that the editor wraps at its margin, as text pasted from elsewhere arrives; or (mixed)
    lines of about 60 columns of a UTF-8 caller's letters beyond ASCII among plain ones."""
    lines = []
    total = 0
    while total < kb * 1024:
        if mixed:
            line = ("%06d " % len(lines)) + MIXED[len(lines) % 7:] + MIXED[:len(lines) % 7]
        elif wrapped:
            words = [WORDS[(len(lines) * 7 + k) % len(WORDS)] for k in range(380)]
            line = " ".join(words)
        else:
            line = ("line %06d " % len(lines)) + "x" * 58  # 70 characters: no wrap
        lines.append(line)
        total += len(line.encode()) + 1
    return lines, "".join(l + "\r" for l in lines).encode()


def plain_echo_bytes(data):
    """What bench/plain_echo.c sends back for data: each byte, and CR LF at a CR or after 79."""
    col, out = 0, 0
    for b in data:
        if b == 13 or col == 79:
            out += 2
            col = 0
            if b == 13:
                continue
        out += 1
        col += 1
    return out


def run(command, args, kb, console="none", save=False, wrapped=False, mixed=False):
    """The instructions of one whole call that takes a paste of kb KB."""
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    if console == "socket":
        console = "unix:%s/console.sock" % work
    out = os.path.join(work, "callgrind.out")
    lines, data = text_of(kb, wrapped, mixed)
    if wrapped:
        data += b"\r"  # an empty line: the menu says the paste is all in
    proc, sock = start_call(["valgrind", "-q", "--log-file=/dev/null", "--tool=callgrind", "--callgrind-out-file=" + out] + command, args, work,
                            console)
    read_until(sock, b"001: ")
    sender = threading.Thread(target=sock.sendall, args=(data,))
    sender.start()
    if command[0] == SCRIVO:
        read_until(sock, b"->  " if wrapped else b"%03d: " % (len(lines) + 1), seconds=900)
    else:
        got = 0
        while got < plain_echo_bytes(data):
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


def per_byte(command, args, console="none", wrapped=False, mixed=False):
    small, small_bytes = run(command, args, SMALL_KB, console, wrapped=wrapped, mixed=mixed)
    large, large_bytes = run(command, args, LARGE_KB, console, wrapped=wrapped, mixed=mixed)
    return (large - small) / (large_bytes - small_bytes), large


plain_dir = tempfile.mkdtemp(prefix="scrivo-plain-")
plain = os.path.join(plain_dir, "plain_echo")
subprocess.run(["cc", "-O2", "-o", plain, os.path.join(HERE, "plain_echo.c")], check=True)

EDITOR_ARGS = ["NOTE.TXT", "-S1", "-B38400", "-L0", "-T60"]
loop, _ = per_byte([plain], [])
none, none_total = per_byte([SCRIVO], EDITOR_ARGS)
unwatched, _ = per_byte([SCRIVO], EDITOR_ARGS, "socket")
saved, saved_bytes = run([SCRIVO], EDITOR_ARGS, LARGE_KB, save=True)
wrapped_loop, _ = per_byte([plain], [], wrapped=True)
wrapped, _ = per_byte([SCRIVO], EDITOR_ARGS, wrapped=True)
utf8_ascii, _ = per_byte([SCRIVO], EDITOR_ARGS + ["-U1"])
utf8_mixed, _ = per_byte([SCRIVO], EDITOR_ARGS + ["-U1"], mixed=True)
print("a pasted byte (%.0f KB less %.0f KB): plain loop %.1f instructions; the editor, no console %.1f (%.2f x the loop),"
      " a console socket nobody watches %.1f (%.2f x no console)"
      % (LARGE_KB, SMALL_KB, loop, none, none / loop, unwatched, unwatched / none))
print("the save of %.0f KB: %.1f instructions a byte" % (saved_bytes / 1024, (saved - none_total) / saved_bytes))
print("a pasted byte of paragraphs the editor wraps: plain loop %.1f instructions; the editor %.1f (%.2f x the loop)"
      % (wrapped_loop, wrapped, wrapped / wrapped_loop))
print("a UTF-8 caller's pasted byte (-U1): ASCII lines %.1f instructions; lines with letters beyond ASCII %.1f (%.2f x)"
      % (utf8_ascii, utf8_mixed, utf8_mixed / utf8_ascii))
# Instructions are counted, not timed: the same build and input give the same figures.
# A wrapped paste is held to its aim, 6 x the loop (5.9 x now); a UTF-8 caller's mixed text to
# its aim, 1.5 x his ASCII paste (1.44 x now).
if none / loop > 8 or unwatched / none > 1.05 or wrapped / wrapped_loop > 6 or utf8_mixed / utf8_ascii > 1.5:
    sys.exit("a pasted byte costs more than 8 x the plain loop (6 x when it wraps), a UTF-8 caller's beyond"
             " ASCII more than 1.5 x his ASCII, or an unwatched console socket more than 1.05 x none")
