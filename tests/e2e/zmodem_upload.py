"""A message prepared offline, uploaded by ZMODEM: lrzsz's sz on the caller's side of the
socket (and through the telnet framing), rz in the editor's private folder; the text goes in as
a load and nothing of it stays on disk. A binary file and a cancelled transfer leave the text
as it was. Faults a hostile caller found: an escape sequence in the file reached the message,
and a sender still sending after rz refused its file had its frames taken for menu keys."""
import os
import subprocess
import sys
import tempfile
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

# ASenderRefusedByRzTypesNothing: rz refuses an absolute name and ends by itself while the
# sender goes on resending its frames for two seconds; none of it is taken for a menu key or
# for text (the frames begin "rz\r", and hold hex letters such as "c").
def frames_of_sz_naming_an_absolute_path():
    """What sz sends to a receiver that answered its first frame, naming the file in full."""
    zrinit = b"**\x18B0100000023be50\r\x8a\x11"
    source = os.path.join(workdir(), "offline.txt")
    with open(source, "wb") as f:
        f.write(text)
    sz = subprocess.Popen(["sz", "--binary", "--quiet", "--full-path", source], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    sent = b""
    deadline = time.monotonic() + 3
    os.set_blocking(sz.stdout.fileno(), False)
    answered = False
    while time.monotonic() < deadline and source.encode() not in sent:
        time.sleep(0.05)
        sent += sz.stdout.read() or b""
        if not answered and b"\x8a\x11" in sent:  # its first frame has come: answer it
            sz.stdin.write(zrinit)
            sz.stdin.flush()
            answered = True
    sz.kill()
    sz.wait()
    if source.encode() not in sent:
        fail("sz never named its file: %r" % sent)
    return sent


frames = frames_of_sz_naming_an_absolute_path()
work = workdir()
proc, caller = start_on_socket(["NOTE.TXT", "-B38400", "-S1", "-U1"], work, {"TMPDIR": tempfile.mkdtemp()})
caller.converse([(b"001: ", b"typed first\r"), (b"002: ", b"\r"), (b"->  ", b"U")])
caller.wait_for(b"Ctrl-X five times cancels)...")
caller.wait_for(b"**\x18B01")  # rz's first frame
for _ in range(20):
    caller.send(frames)
    caller.read_for(0.1)
caller.wait_for(b"did not complete", seconds=15)
caller.wait_for(b"->  ")
caller.send(b"S")
caller.converse([(b"] ", b"\r"), (b"->  ", b"Q"), (b"(Y-n) ", b"Y")])
if wait_exit(proc) != 0:
    fail("the call after a refused upload did not end with 0")
expect_file(work, "NOTE.TXT", b"typed first\r\n")
if caller.received.count(b"002: ") != 1 or caller.received.count(b"[C]ontinue") != 3:
    fail("the sender's frames were taken for keys: %r" % caller.received[-600:])
print("ok")
