"""A reply written by a caller on a socket (the socket-handle door): typed lines, the menu,
the restricted save, the files afterwards and the exit code; the echo latency measured."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import expect_file, fail, start_on_socket, wait_exit, workdir  # noqa: E402

work = workdir()
with open(os.path.join(work, "MSGTMP"), "wb") as f:
    f.write(b"The quoted message\r")
with open(os.path.join(work, "MSGTMP.HDR"), "wb") as f:
    f.write(b"FROM Jane Doe\r\nSUBJ Lunch\r\n")
with open(os.path.join(work, "ONLINE.ORV"), "wb") as f:
    f.write(b"John Doe\x00")

proc, caller = start_on_socket(["MSGTMP", "-B38400"], work)
caller.wait_for(b"\r\nQuotes in buffer\r\n")
caller.wait_for(b"001: ")

# Echo latency: each key typed comes back before the next is sent.
worst = 0.0
for ch in b"Hello from the socket":
    start = time.monotonic()
    before = len(caller.received)
    caller.send(bytes([ch]))
    while len(caller.received) == before:
        caller.read_for(0.01)
        if time.monotonic() - start > 2:
            fail("no echo for %r" % chr(ch))
    worst = max(worst, time.monotonic() - start)
caller.send(b"\r")
caller.converse([(b"002: ", b"\r"), (b"->  ", b"S")])
code = wait_exit(proc)
if code != 0:
    fail("exit code %d" % code)
expect_file(work, "MSGTMP", b"Hello from the socket\r")
expect_file(work, "MSGTMP.HDR", b"NEWTO Jane Doe\r\nNEWSUBJ Lunch\r\n")
print("ok: worst echo %.2f ms" % (worst * 1000))
