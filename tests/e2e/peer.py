"""Shared helpers of the end-to-end tests: run the built scrivo with a real caller."""
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SCRIVO = os.path.abspath(sys.argv[1])
os.environ["SCRIVO_DRAFTS"] = "none"  # no test keeps drafts in the home folder


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def require(*tools):
    """Fails loudly when a peer program is missing: a test that needs one never passes without it."""
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        fail("%s not installed (tools/run-tests installs what the suite needs)" % " and ".join(missing))


def workdir():
    return tempfile.mkdtemp(prefix="scrivo-e2e-")


class Caller:
    """The caller's end of a socket or pty: send bytes, read what arrives."""

    def __init__(self, fd):
        self.fd = fd
        self.received = b""
        self.seen = 0  # wait_for looks only at what came after the last text it found

    def send(self, data):
        os.write(self.fd, data)

    def read_for(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            r, _, _ = select.select([self.fd], [], [], left)
            if not r:
                return
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.received += chunk

    def wait_for(self, text, seconds=10):
        deadline = time.monotonic() + seconds
        while text not in self.received[self.seen:]:
            if time.monotonic() > deadline:
                fail("the caller never saw %r; got %r" % (text, self.received[-400:]))
            self.read_for(0.05)
        self.seen = self.received.index(text, self.seen) + len(text)
        return self.received

    def converse(self, steps, seconds=10):
        """Sends each answer once its prompt has arrived."""
        for prompt, answer in steps:
            self.wait_for(prompt, seconds)
            self.send(answer)


def expect_file(work, name, expected):
    """Fails unless the file holds exactly the expected bytes."""
    with open(os.path.join(work, name), "rb") as f:
        got = f.read()
    if got != expected:
        fail("%s holds %r, not %r" % (name, got, expected))


def start_on_socket(args, cwd, env_extra=None, telnet=False, wrapper=()):
    """scrivo (behind wrapper, a command prefix such as valgrind) with its link on one end of a
    socketpair; returns (process, caller)."""
    ours, theirs = socket.socketpair()
    env = dict(os.environ)
    env["SCRIVO_COM1"] = ("telnet:" if telnet else "") + "fd:%d" % theirs.fileno()
    env["SCRIVO_CONSOLE"] = "none"
    env.update(env_extra or {})
    proc = subprocess.Popen(list(wrapper) + [SCRIVO] + args, cwd=cwd, env=env, pass_fds=[theirs.fileno()],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    theirs.close()
    return proc, Caller(ours.detach())


def wait_exit(proc, seconds=10):
    try:
        return proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("scrivo did not end within %s s" % seconds)


class Tmux:
    """A private tmux server with one 80x25 pane: a real terminal emulator."""

    count = 0

    def __init__(self, work, command):
        require("tmux")
        Tmux.count += 1  # a server of its own each time: a closing one may still hold its socket
        self.sock = os.path.join(work, "tmux-%d.sock" % Tmux.count)
        subprocess.run(["tmux", "-S", self.sock, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                        "-s", "e2e", "export LANG=C.UTF-8 TERM=screen; " + command + "; echo \"[exit $?]\"; sleep 600"],
                       check=True)

    def screen(self):
        return subprocess.run(["tmux", "-S", self.sock, "capture-pane", "-p", "-t", "e2e"], check=True,
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        subprocess.run(["tmux", "-S", self.sock, "send-keys", "-t", "e2e"] + list(keys), check=True)

    def paste(self, text):
        """Text pasted into the pane, as a terminal pastes it: bracketed when the program in it
        asked for that (ESC [ ? 2004 h)."""
        subprocess.run(["tmux", "-S", self.sock, "set-buffer", "-b", "e2e", "--", text], check=True)
        subprocess.run(["tmux", "-S", self.sock, "paste-buffer", "-p", "-d", "-b", "e2e", "-t", "e2e"], check=True)

    def resize(self, cols, rows):
        subprocess.run(["tmux", "-S", self.sock, "resize-window", "-t", "e2e", "-x", str(cols), "-y", str(rows)],
                       check=True)

    def converse(self, steps, seconds=10):
        """Types each step's keys once its text is on the screen."""
        for text, keys in steps:
            self.wait_for(text, seconds)
            self.keys(*keys)

    def wait_for(self, text, seconds=10):
        deadline = time.monotonic() + seconds
        while True:
            shown = self.screen()
            if text in shown:
                return shown
            if time.monotonic() > deadline:
                fail("the terminal never showed %r:\n%s" % (text, shown))
            time.sleep(0.05)

    def close(self):
        subprocess.run(["tmux", "-S", self.sock, "kill-server"], capture_output=True)


def telnet_in_tmux(work, cols=80, flow_control=True):
    """Debian's telnet in a tmux pane of cols columns, connected to a loopback listener;
    returns (tmux, the accepted socket), the editor to be started on that socket. Without
    flow_control Ctrl-S and Ctrl-Q are keys the client sends, as a BBS terminal's are."""
    require("telnet", "tmux")
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    tmux = Tmux(work, ("" if flow_control else "stty -ixon start undef stop undef; ") + "telnet 127.0.0.1 %d" % listener.getsockname()[1])
    if cols != 80:
        tmux.resize(cols, 25)
    listener.settimeout(10)
    conn, _ = listener.accept()
    listener.close()
    return tmux, conn


def start_on_telnet(work, tmux_conn, args, env_extra=None):
    """The editor started on the socket telnet_in_tmux accepted (its link telnet:fd:N, no
    console); returns (tmux, the editor's process)."""
    tmux, conn = tmux_conn
    env = dict(os.environ, SCRIVO_COM1="telnet:fd:%d" % conn.fileno(), SCRIVO_CONSOLE="none", **(env_extra or {}))
    proc = subprocess.Popen([SCRIVO] + args, cwd=work, env=env, pass_fds=[conn.fileno()],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    conn.close()
    return tmux, proc


def saved_on_ctrl_z(tmux, proc, work, name):
    """Ctrl-Z on the full screen: the editor ends with 0; the saved file's text."""
    tmux.keys("C-z")
    code = wait_exit(proc)
    if code != 0:
        fail("exit code %d after the save:\n%s" % (code, tmux.screen()))
    with open(os.path.join(work, name), "rb") as f:
        return f.read().decode()
