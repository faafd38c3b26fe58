"""Start-up of a call, from fork to its first prompt on the caller's socket, beside fork to
exit of /bin/true, both timed by one small C program (bench/start_timer.c) that alternates
them; then the same in instructions (callgrind: the editor to its first prompt and its end
when the caller hangs up, against /bin/true's whole run), and the program's size on disk.

    python3 bench/start_up.py build/scrivo [runs]
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 200
HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = ["MSGTMP", "-B38400"]

work = tempfile.mkdtemp(prefix="scrivo-bench-")
timer = os.path.join(work, "start_timer")
subprocess.run(["cc", "-O2", "-o", timer, os.path.join(HERE, "start_timer.c")], check=True)
out = subprocess.run([timer, str(RUNS), "001: ", SCRIVO] + ARGS, cwd=work, check=True, capture_output=True,
                     text=True, env=dict(os.environ, SCRIVO_CONSOLE="none")).stdout.split()
editor_median, true_median, editor_least, true_least = map(float, out)


def instructions(command, prompt=None):
    out_file = os.path.join(work, "callgrind.out")
    valgrind = ["valgrind", "-q", "--log-file=/dev/null", "--tool=callgrind", "--callgrind-out-file=" + out_file]
    if prompt:
        proc, sock = start_call(valgrind + command, ARGS, work)
        read_until(sock, prompt)
        sock.close()
        proc.wait(timeout=60)
    else:
        subprocess.run(valgrind + command, check=True)
    with open(out_file) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("no totals")


editor_ir = instructions([SCRIVO], b"001: ")
true_ir = instructions(["/bin/true"])
stripped = os.path.join(work, "scrivo.stripped")
subprocess.run(["strip", "-o", stripped, SCRIVO], check=True)
needed = [l.split()[-1].strip("[]") for l in subprocess.run(["readelf", "-d", SCRIVO], capture_output=True, text=True).stdout.splitlines()
          if "(NEEDED)" in l]
print("start-up to the first prompt: median %.0f us, least %.0f us; /bin/true median %.0f us, least %.0f us"
      " (%.2f x, least %.2f x)" % (editor_median, editor_least, true_median, true_least, editor_median / true_median,
                                   editor_least / true_least))
print("instructions: %d to the prompt and the end; /bin/true %d (%.2f x)" % (editor_ir, true_ir, editor_ir / true_ir))
print("size: %d bytes as built, %d stripped; shared libraries: %s"
      % (os.path.getsize(SCRIVO), os.path.getsize(stripped), " ".join(needed)))
# Where it stands (2.2 x in instructions; only libc is loaded: its symbol look-ups are most of the
# rest); 1.3 x is the aim.
if editor_ir / true_ir > 2.3:
    sys.exit("start-up costs more than 2.3 x /bin/true's instructions")
