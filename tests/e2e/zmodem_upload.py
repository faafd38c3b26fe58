"""A message prepared offline, uploaded by ZMODEM: lrzsz's sz on the caller's side of the
socket (and through the telnet framing), rz in the editor's private folder; the text goes in as
a load and nothing of it stays on disk. A binary file and a cancelled transfer leave the text
as it was."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from peer import expect_file, fail, require, start_on_socket, wait_exit, workdir  # noqa: E402

require("sz", "rz")


def upload(payload, telnet=False, cancel=False):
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
        args = ["sz", "--binary", "--quiet"] + (["-e"] if telnet else []) + [source]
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
print("ok")
