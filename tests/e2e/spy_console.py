"""The SysOp's console over a Unix socket, watched with `scrivo --spy` in real terminals (tmux)
while the caller is on a socket and the editor has no terminal at all (SCRIVO_CONSOLE=unix-dir:,
the node from DOOR32.SYS): the socket is 0600; the folder's listing names the node and the
caller; the spy draws the frame and the status row (on the last row after a resize); a second spy is refused naming the node;
detaching leaves the call running and reattaching redraws everything; chat and the shell from
the spy (the shell in the editor's folder); a spy killed while frames stream changes nothing for
the caller; the time keys; Alt-H hangs up, the socket is gone and the spy says so."""
import os
import signal
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, Tmux, fail, start_on_socket, wait_exit, workdir  # noqa: E402

work = workdir()
with open(os.path.join(work, "ONLINE.ORV"), "wb") as f:
    f.write(b"John Doe")
with open(os.path.join(work, "DOOR32.SYS"), "wb") as f:
    f.write(b"2\r\n5\r\n38400\r\nSynchronet 3.20\r\n12\r\nJohn Doe\r\nJohn Doe\r\n50\r\n30\r\n1\r\n3\r\n")
nodes = os.path.join(work, "nodes")
sock = os.path.join(nodes, "node3.sock")
proc, caller = start_on_socket(["MSGTMP", "-B38400"], work, {"SCRIVO_CONSOLE": "unix-dir:" + nodes})
spies = []


def spy_in_tmux(target):
    """A spy started from another folder, so that the shell's folder means something."""
    t = Tmux(work, "cd / && SHELL=/bin/sh %s --spy %s" % (SCRIVO, target))
    spies.append(t)
    return t


try:
    caller.wait_for(b"001: ")
    st = os.lstat(sock)
    if not stat.S_ISSOCK(st.st_mode) or st.st_mode & 0o777 != 0o600:
        fail("the socket is %o, not a socket of mode 0600" % st.st_mode)

    # The folder's listing, then the chosen node drawn as the terminal console draws it.
    spy = spy_in_tmux(nodes)
    spy.wait_for("Node 3     John Doe")
    spy.wait_for("Node to watch")
    spy.keys("3", "Enter")
    shown = spy.wait_for("John Doe @ 38400 Baud")
    rows = shown.splitlines()
    if len(rows) < 25 or not rows[24].startswith(" John Doe @ 38400 Baud \u2592 MSGTMP \u2592"):
        fail("the status row is not on the last row: %r" % rows[-3:])
    caller.send(b"mirrored text")
    spy.wait_for("001: mirrored text")
    spy.resize(80, 40)  # a taller terminal: the status row follows to its last row
    deadline = time.monotonic() + 5
    while not spy.screen().splitlines()[39:40] or "John Doe @ 38400 Baud" not in spy.screen().splitlines()[39]:
        if time.monotonic() > deadline:
            fail("after a resize the status row is not on the last row:\n%s" % spy.screen())
        time.sleep(0.05)

    # One spy at a time; the refusal arrives with the close, every time (ten tries: reading the
    # close before the notice once lost it four times in ten).
    for _ in range(10):
        second = subprocess.run([SCRIVO, "--spy", sock], stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        if second.returncode != 1 or b"Node 3 already has a spy attached." not in second.stderr:
            fail("a second spy was not refused: %d %r" % (second.returncode, second.stderr))

    # Detach; the call goes on; a new spy gets the whole screen, typed while nobody watched.
    spy.keys("C-]", "q")
    spy.wait_for("Detached from node 3; the call goes on.")
    spy.wait_for("[exit 0]")
    caller.send(b" while away")
    caller.wait_for(b"while away")
    spy = spy_in_tmux(sock)
    spy.wait_for("001: mirrored text while away")
    spy.wait_for("John Doe @ 38400 Baud")

    # Chat from the spy: every key typed there is a SysOp key.
    spy.keys("M-c")
    caller.wait_for(b"Chat mode engaged")
    spy.keys("hello from the sysop")
    caller.wait_for(b"hello from the sysop")
    spy.keys("M-c")
    caller.wait_for(b"Chat mode ended")

    # The shell, on the spy's terminal, in the editor's folder.
    spy.keys("M-j")
    caller.wait_for(b"The SysOp has jumped to DOS")
    spy.wait_for("EXIT to return to editor")
    spy.keys("pwd > shell-was-here; exit", "Enter")
    caller.wait_for(b"The SysOp has returned...please continue...")
    with open(os.path.join(work, "shell-was-here")) as f:
        if f.read().strip() != os.path.realpath(work):
            fail("the shell did not start in the editor's folder")
    spy.wait_for("The SysOp has returned...please continue...")  # the frames come back
    spy.keys("C-]", "q")
    spy.wait_for("[exit 0]")
    caller.send(b"\r")  # the interrupted line comes back empty: the menu, then on with the text
    caller.wait_for(b"->")
    caller.send(b"c")
    caller.wait_for(b": ")

    # A spy killed while frames stream: the caller's text all arrives, the editor answers, and
    # the next spy attaches.
    killed = subprocess.Popen([SCRIVO, "--spy", sock], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    os.read(killed.stdout.fileno(), 100)  # attached: the first frame is arriving
    lines = b"".join(b"streamed line %03d with some words to wrap around\r" % i for i in range(150))
    caller.send(lines)
    time.sleep(0.05)
    killed.send_signal(signal.SIGKILL)
    killed.wait()
    caller.wait_for(b"streamed line 149 with some words to wrap around")
    caller.send(b"still here")
    caller.wait_for(b"still here")

    # Alt-J from a spy whose keys come from a pipe: no terminal to run a shell on, so it says
    # so on its screen and the caller is let go at once.
    piped = Tmux(work, "(sleep 0.5; printf '\\033j'; sleep 600) | %s --spy %s" % (SCRIVO, sock))
    spies.append(piped)
    caller.wait_for(b"The SysOp has jumped to DOS")
    caller.wait_for(b"The SysOp has returned...please continue...")
    piped.wait_for("The spy's terminal cannot run a shell")
    piped.close()
    caller.send(b"\r")  # the interrupted line again: back to the text
    caller.wait_for(b"->")
    caller.send(b"c")
    caller.wait_for(b": ")

    spy = spy_in_tmux(sock)
    spy.wait_for("John Doe @ 38400 Baud")
    caller.send(b"still here")
    spy.wait_for("still here")

    # The time keys: Up adds a minute on the status row at once.
    minutes = int(spy.screen().splitlines()[24].rstrip()[-8:-5])
    spy.keys("Up")
    spy.keys("Up")
    deadline = time.monotonic() + 5
    while int(spy.screen().splitlines()[24].rstrip()[-8:-5]) < minutes + 1:
        if time.monotonic() > deadline:
            fail("Up from the spy added no minutes")
        time.sleep(0.05)

    # Alt-H from the spy hangs up: the call ends, the socket goes, the spy says so.
    spy.keys("M-h")
    code = wait_exit(proc)
    if code != 3:
        fail("Alt-H gave exit %d" % code)
    if os.path.exists(sock):
        fail("the socket was left behind")
    spy.wait_for("Scrivo down...")  # the last screen reaches the spy before the socket closes
    spy.wait_for("The call on node 3 has ended.")
    spy.wait_for("[exit 0]")
    print("ok")
finally:
    if proc.poll() is None:
        proc.kill()
    for t in spies:
        t.close()
