"""A message prepared offline, uploaded by ZMODEM: lrzsz's sz on the caller's side of the
socket (and through the telnet framing), rz in the editor's private folder; the text goes in as
a load and nothing of it stays on disk. A binary file and a cancelled transfer leave the text
as it was. Faults a hostile caller found: an escape sequence in the file reached the message,
and a sender still sending after rz refused its file had its frames taken for menu keys."""
import os
import select
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import expect_file, fail, require, start_on_socket, wait_exit, workdir  # noqa: E402

require("sz", "rz")


def upload(payload, telnet=False, cancel=False, sz_args=()):
    work = workdir()
    tmp = tempfile.mkdtemp(prefix="scrivo-upload-tmp-")
    source = os.path.join(workdir(), "offline.txt")
    with open(source, "wb") as f:
        f.write(payload)
    proc, caller = start_on_socket(["NOTE.TXT", "-B38400", "-S1", "-U1"], work, {"TMPDIR": tmp}, telnet=telnet)
    caller.converse([(b"001: ", b"typed first\r"), (b"002: ", b"\r"), (b"->  ", b"U")])
    caller.wait_for(b"Ctrl-X five times cancels)...")
    if cancel:
        caller.send(b"\x18" * 5)
    else:
        # sz speaks on the caller's socket (a telnet client doubles IAC: sz's own escaping of it
        # is what lrzsz offers for that, -e escapes every control byte).
        args = ["sz", "--binary", "--quiet"] + (["-e"] if telnet else []) + list(sz_args) + [source]
        try:
            subprocess.run(args, stdin=caller.fd, stdout=caller.fd, stderr=subprocess.DEVNULL, timeout=60)
        except subprocess.TimeoutExpired:
            fail("sz never finished (%d bytes, telnet %s); the caller's last bytes: %r"
                 % (len(payload), telnet, caller.received[-300:]))
    caller.wait_for(b"->  ", seconds=70)
    caller.send(b"S")
    caller.converse([(b"] ", b"\r"), (b"->  ", b"Q"), (b"(Y-n) ", b"Y")])
    if wait_exit(proc) != 0:
        fail("the call did not end with 0")
    if os.listdir(tmp):
        fail("the upload left %r on disk" % os.listdir(tmp))
    with open(os.path.join(work, "NOTE.TXT"), "rb") as f:
        return f.read(), caller.received


text = "Prepared offline.\r\nA second line, caf\u00e9 \u2014 and \u20ac.\r\n".encode()
saved, seen = upload(text)
if saved != b"typed first\r\n" + text:
    fail("the upload was not put in after the text: %r" % saved)
saved, seen = upload(text, telnet=True)
if saved != b"typed first\r\n" + text:
    fail("the upload through telnet was not put in: %r" % saved)
saved, seen = upload(bytes(range(256)) * 4)
if saved != b"typed first\r\n" or b"not text" not in seen:
    fail("a binary file was taken: %r" % saved)
saved, seen = upload((b"x" * 79 + b"\r\n") * 14000)  # 1.1 MB
if saved != b"typed first\r\n" or b"over 1 MB" not in seen:
    fail("a file over 1 MB was taken: %r" % saved[:100])
saved, seen = upload(b"", cancel=True)
if saved != b"typed first\r\n" or b"did not complete" not in seen:
    fail("a cancelled upload changed the text: %r" % saved)

# EscapeSequencesInAnUploadNeverReachTheMessage: ESC, BEL and the C1 controls are left out and
# counted; the rest of the text goes in.
padding = ("A plain line of text beside the one that hides its escapes, as many.\r\n" * 5).encode()
saved, seen = upload(padding + "Hello \x1b[2J\x1b]0;owned\x07 there \u009b2J caf\u00e9\r\n".encode())
if saved != b"typed first\r\n" + padding + "Hello [2J]0;owned there 2J caf\u00e9\r\n".encode() or b"4 characters that are not text" not in seen:
    fail("an upload's control characters were taken: %r; seen %r" % (saved, seen[-500:]))

# AnUploadFolderOthersCouldSwapIsRefused: a TMPDIR that others can write without the sticky
# bit is no place for the upload; the caller is told, and the text stays as it was.
open_tmp = tempfile.mkdtemp()
os.chmod(open_tmp, 0o777)
work = workdir()
proc, caller = start_on_socket(["NOTE.TXT", "-B38400", "-S1"], work, {"TMPDIR": open_tmp})
caller.converse([(b"001: ", b"typed first\r"), (b"002: ", b"\r"), (b"->  ", b"U"),
                 (b"No upload here: no private folder for it (others can change the temporary folder)", b""),
                 (b"->  ", b"S"), (b"] ", b"\r"), (b"->  ", b"Q"), (b"(Y-n) ", b"Y")])
if wait_exit(proc) != 0 or os.listdir(open_tmp):
    fail("a refused upload folder ended the call badly or left %r" % os.listdir(open_tmp))
expect_file(work, "NOTE.TXT", b"typed first\r\n")

# ASenderRefusedByRzTypesNothing: the real sz names its file in full; rz refuses it and ends.
# sz, left at its default retries, sends its file frame again 5 s later and its cancel a minute
# after that, then ends. Meanwhile and after, the caller types: only his keys are keys, and
# nothing sz sent is typed (its frames hold "C" for Continue and the file's name).
source = os.path.join(workdir(), "offline.txt")
with open(source, "wb") as f:
    f.write(text)
work = workdir()
proc, caller = start_on_socket(["NOTE.TXT", "-B38400", "-S1", "-U1"], work, {"TMPDIR": tempfile.mkdtemp()})
caller.converse([(b"001: ", b"typed first\r"), (b"002: ", b"\r"), (b"->  ", b"U")])
caller.wait_for(b"Ctrl-X five times cancels)...")
sz = subprocess.Popen(["sz", "--binary", "--quiet", "--full-path", source], stdin=subprocess.PIPE,
                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
sent_by_sz = []  # (seconds since it started, bytes)
started = time.monotonic()
lock = threading.Lock()


relaying = {"on": True, "to_sz": True}


def editor_to_sz():
    """What the editor sends goes to sz as rz's own bytes reach sz when the two meet directly:
    rz's first ZRINIT, then (once sz has sent its file's frame) its second ZRINIT (rz answers
    sz's "rz\r" and its ZRQINIT each; where the editor's rz sent only one, it is sent again)
    and its refusal's cancel. The editor's own cancel after that does not reach
    sz, as for a sender that missed it: sz goes on by its own schedule, its file frame again 5 s
    later (the cancel read as line noise meanwhile) and its cancel a minute after that. All of
    it is kept as the caller's screen."""
    held = b""
    zrinit_end = b"\r\x8a\x11"
    rz_cancel = b"\x18" * 10 + b"\x08" * 10
    while relaying["on"]:
        r, _, _ = select.select([caller.fd], [], [], 0.05)
        chunk = os.read(caller.fd, 65536) if r else b""
        if r and not chunk:
            return
        with lock:
            caller.received += chunk
        if not relaying["to_sz"]:
            continue
        held += chunk
        forward = b""
        if not any(b"*\x18C" in c for _, c in sent_by_sz):  # before sz's file frame: one ZRINIT
            if zrinit_end in held:
                end = held.index(zrinit_end) + len(zrinit_end)
                forward, held = held[:end], held[end:]
                if forward.count(b"**\x18B") > 1:  # keep the second for later
                    second = forward.index(b"**\x18B", forward.index(b"**\x18B") + 1)
                    forward, held = forward[:second], forward[second:] + held
                if b"**\x18B" not in forward:
                    forward = b""
                else:
                    relaying["zrinit"] = forward[forward.index(b"**\x18B"):]
        else:
            forward, held = held, b""
            if relaying.get("zrinit") and b"**\x18B" not in forward:
                forward = relaying.pop("zrinit") + forward  # rz answers sz's "rz\r" and ZRQINIT each
            relaying.pop("zrinit", None)
            if rz_cancel in forward:
                forward = forward[:forward.rindex(rz_cancel) + len(rz_cancel)]
                relaying["to_sz"] = False
        if forward:
            try:
                sz.stdin.write(forward)
            except (BrokenPipeError, ValueError):
                pass


def sz_to_editor():
    while True:
        chunk = sz.stdout.read(65536)
        if not chunk:
            return
        sent_by_sz.append((time.monotonic() - started, chunk))
        os.write(caller.fd, chunk)


threads = [threading.Thread(target=editor_to_sz, daemon=True), threading.Thread(target=sz_to_editor, daemon=True)]
for t in threads:
    t.start()


def seen(needle, after=0, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with lock:
            at = caller.received.find(needle, after)
        if at >= 0:
            return at + len(needle)
        time.sleep(0.05)
    fail("the caller never saw %r; got %r" % (needle, caller.received[-400:]))


mark = seen(b"did not complete")
mark = seen(b"->  ", mark)
# sz's second file frame (about 5 s after the first): the caller waits for it, then types.
deadline = time.monotonic() + 20
while sum(chunk.count(b"*\x18C") for _, chunk in sent_by_sz) < 2:
    if time.monotonic() > deadline:
        fail("sz never sent its file frame again: %r" % sent_by_sz)
    time.sleep(0.1)


def answer(steps, mark):
    """Each key sent, then its prompt awaited after the last one seen."""
    for key, prompt in steps:
        caller.send(key)
        mark = seen(prompt, mark)
    return mark


mark = answer([(b"C", b"002: "), (b"typed after\r", b"003: "), (b"\r", b"->  ")], mark)
try:
    sz.wait(timeout=120)  # to its end: its cancel a minute after the retry
except subprocess.TimeoutExpired:
    sz.kill()
    fail("sz never ended by itself")
if time.monotonic() - started < 60:
    fail("sz ended after %.0f s, before its own retries were over" % (time.monotonic() - started))
if not any(chunk.startswith(b"\x18" * 5) for _, chunk in sent_by_sz):
    fail("sz never sent its cancel: %r" % sent_by_sz)
time.sleep(1)
mark = answer([(b"S", b"] "), (b"\r", b"->  "), (b"Q", b"(Y-n) ")], mark)
caller.send(b"Y")
if wait_exit(proc) != 0:
    fail("the call after a refused upload did not end with 0")
relaying["on"] = False
for t in threads:
    t.join(timeout=5)
expect_file(work, "NOTE.TXT", b"typed first\r\ntyped after\r\n")
after_upload = caller.received[caller.received.find(b"did not complete"):]
if after_upload.count(b"[C]ontinue") != 3 or b"offline" in after_upload:
    fail("the sender's frames were taken for keys: %r" % after_upload[-800:])
print("ok")
