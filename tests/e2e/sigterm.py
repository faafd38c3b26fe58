"""SIGHUP and SIGTERM from the BBS end the call as a lost carrier does, within a second,
in a remote call (waiting at a prompt) and in a local one."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, fail, start_on_socket, wait_exit, workdir  # noqa: E402

for sig in (signal.SIGTERM, signal.SIGHUP):
    work = workdir()
    with open(os.path.join(work, "MSGTMP"), "wb") as f:
        f.write(b"q\r")
    proc, caller = start_on_socket(["MSGTMP", "-B38400"], work)
    caller.wait_for(b"001: ")
    time.sleep(0.2)
    start = time.monotonic()
    proc.send_signal(sig)
    code = wait_exit(proc, 3)
    took = time.monotonic() - start
    if code != 2 or took > 1.0:
        fail("%s: exit %d after %.2f s" % (sig.name, code, took))
    if os.path.exists(os.path.join(work, "MSGTMP")):
        fail("MSGTMP not removed after " + sig.name)

work = workdir()
r, w = os.pipe()  # a local call whose keyboard stays open
proc = subprocess.Popen([SCRIVO, "NOTE.TXT"], cwd=work, stdin=r, stdout=subprocess.PIPE,
                        env=dict(os.environ, SCRIVO_CONSOLE="stream"))
Caller(proc.stdout.fileno()).wait_for(b"001: ")  # the signal handlers are in place by the first prompt
proc.send_signal(signal.SIGTERM)
code = wait_exit(proc, 3)
if code != 2:
    fail("local call: exit %d" % code)
print("ok")
