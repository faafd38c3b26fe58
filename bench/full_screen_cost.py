"""Instructions (callgrind) a key costs on the full screen at the end of a 30-line text (a screen
full of lines above the cursor) and at the end of a 65535-line one, in one run: a typed character, a cursor key, and a trip to the
menu and back (its prompt). Each cost is the difference between a call with few keys and one
with more, over the keys between, so the load, the start-up and the ending are taken out. The
goal: a key and a cursor move within 1.5 x, a menu prompt within 2 x.

    python3 bench/full_screen_cost.py build/scrivo [--check]
"""
import os
import select
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import callgrind_total as instructions, read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
CHECK = "--check" in sys.argv
KEYS = {"a typed character": [b"x"], "a cursor key": [b"\x1b[A", b"\x1b[B"], "a menu prompt": [b"\x1b", b"C"]}


def settle(sock, seconds):
    """Reads the editor's answer to a key (waiting for it to begin, however slow valgrind is),
    then until the editor has been quiet for a while: every key is a batch of its own."""
    r, _, _ = select.select([sock], [], [], 30)
    if not r or not sock.recv(1 << 16):
        return
    while True:
        r, _, _ = select.select([sock], [], [], seconds)
        if not r or not sock.recv(1 << 16):
            return


def run(lines, kind, count):
    work = tempfile.mkdtemp(prefix="scrivo-bench-")
    with open(os.path.join(work, "NOTE.TXT"), "wb") as f:
        f.write(b"".join(b"line %06d of a long text, with words enough to fill it well\r\n" % i for i in range(lines)))
    out = os.path.join(work, "callgrind.out")
    os.environ["SCRIVO_DRAFTS"] = "none"
    proc, sock = start_call(["valgrind", "-q", "--log-file=/dev/null", "--tool=callgrind", "--callgrind-out-file=" + out,
                             SCRIVO], ["NOTE.TXT", "-B38400", "-S1", "-G1", "-F1", "-W80", "-L25"], work)
    read_until(sock, b"Help", seconds=300)
    sock.sendall(b"\x1b[1;5F")  # Ctrl-End: the text's end, the screen full of the lines before it
    settle(sock, 3 if lines > 30 else 2)
    pattern = KEYS[kind]
    for i in range(count):
        for key in pattern:
            sock.sendall(key)
            settle(sock, 0.2)
    sock.close()
    proc.wait(timeout=600)
    return instructions(out)


def per_key(lines, kind):
    few, many = 4, 24
    return (run(lines, kind, many) - run(lines, kind, few)) / (many - few)


failed = False
for kind, goal in (("a typed character", 1.5), ("a cursor key", 1.5), ("a menu prompt", 2.0)):
    short, long_ = per_key(30, kind), per_key(65535, kind)
    ratio = long_ / short if short > 0 else float("inf")
    print("%s: %.0f instructions at line 30 of 30, %.0f at line 65535 of 65535 (%.2f x; goal %.1f x)"
          % (kind, short, long_, ratio, goal))
    failed = failed or ratio > goal
if CHECK and failed:
    sys.exit("a key costs more in a long text than the goal allows")
