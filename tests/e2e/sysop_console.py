"""The SysOp's console in a real terminal (tmux) while a caller is on a TCP socket: the
status row names the caller, speed and file, the minutes sit at its right end, the screen
mirrors what the caller sees, the SysOp's Up arrow adds a minute at once, and at the end the
farewell stays on the terminal and its settings (stty -g) are as they were."""
import os
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Caller, Tmux, fail, workdir  # noqa: E402

work = workdir()
with open(os.path.join(work, "ONLINE.ORV"), "wb") as f:
    f.write(b"John Doe")
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
port = listener.getsockname()[1]
tmux = Tmux(work, "stty -g > %s/before; bash -c 'cd %s && exec 3<>/dev/tcp/127.0.0.1/%d && SCRIVO_COM1=fd:3 "
            "exec %s MSGTMP -B38400'; code=$?; stty -g > %s/after; (exit $code)" % (work, work, port, SCRIVO, work))
try:
    listener.settimeout(10)
    conn, _ = listener.accept()
    caller = Caller(conn.detach())
    caller.wait_for(b"001: ")
    shown = tmux.wait_for("John Doe @ 38400 Baud")
    status = shown.splitlines()[24] if len(shown.splitlines()) >= 25 else ""
    if not status.startswith(" John Doe @ 38400 Baud \u2592 MSGTMP \u2592"):
        fail("status row %r" % status)
    if not status.rstrip().endswith("029 mins") and not status.rstrip().endswith("030 mins"):
        fail("minutes not at the right end: %r" % status)
    caller.send(b"mirrored text")
    tmux.wait_for("001: mirrored text")
    before = int(status.rstrip()[-8:-5])
    # Two minutes more: the field must grow at once, whatever seconds have gone by since it
    # was drawn (one minute more can read the same when a second has passed).
    tmux.keys("Up")
    tmux.keys("Up")
    deadline = time.monotonic() + 5
    while True:
        row = tmux.screen().splitlines()[24].rstrip()
        if int(row[-8:-5]) >= before + 1:
            break
        if time.monotonic() > deadline:
            fail("Up arrow did not add minutes: %r" % row)
        time.sleep(0.05)
    os.close(caller.fd)
    tmux.wait_for("[exit 2]")
    tmux.wait_for("Scrivo down...")  # the farewell stays on the terminal
    with open(os.path.join(work, "before")) as b, open(os.path.join(work, "after")) as a:
        if b.read() != a.read():
            fail("the terminal's settings changed")
    print("ok")
finally:
    tmux.close()
