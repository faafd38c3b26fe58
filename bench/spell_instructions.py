"""K on 100 lines of text to the first unknown word (its suggestions shown), dictionary load
included, beside Hunspell's own command on the same words (`hunspell -d en_US -l`), both whole
runs counted in instructions (callgrind) in the same run.

    python3 bench/spell_instructions.py build/scrivo
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import callgrind_total, read_until, start_call  # noqa: E402

SCRIVO = os.path.abspath(sys.argv[1])
WORDS = "the quick brown fox jumps over a lazy dog while people write messages about their daily lives and plans".split()
lines = [" ".join(WORDS[(i * 3 + k) % len(WORDS)] for k in range(11)) for i in range(100)]
lines[-1] += " recieve"  # the one word the dictionary lacks, at the end
work = tempfile.mkdtemp(prefix="scrivo-bench-")
with open(os.path.join(work, "NOTE.TXT"), "w") as f:
    f.write("\r\n".join(lines) + "\r\n")
with open(os.path.join(work, "words.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
if not shutil.which("hunspell") or not os.path.exists("/usr/share/hunspell/en_US.dic"):
    sys.exit("hunspell and hunspell-en-us are needed (tools/run-tests installs them)")
valgrind = ["valgrind", "-q", "--log-file=/dev/null", "--tool=callgrind"]

reference_out = os.path.join(work, "hunspell.out")
listed = subprocess.run(valgrind + ["--callgrind-out-file=" + reference_out, "hunspell", "-d", "en_US", "-l",
                                    os.path.join(work, "words.txt")], capture_output=True, text=True, check=True).stdout
if listed.split() != ["recieve"]:
    sys.exit("hunspell listed %r" % listed)

editor_out = os.path.join(work, "scrivo.out")
proc, sock = start_call(valgrind + ["--callgrind-out-file=" + editor_out, SCRIVO], ["NOTE.TXT", "-S1", "-B38400", "-L0", "-T60"], work)
read_until(sock, b"101: ", seconds=120)
sock.sendall(b"\r")
read_until(sock, b"->  ", seconds=120)
sock.sendall(b"K")
read_until(sock, b"or 1-", seconds=300)  # the word, its place and its suggestions
sock.close()
proc.wait(timeout=120)

editor, reference = callgrind_total(editor_out), callgrind_total(reference_out)
print("K to the first unknown word of 100 lines: %.1f M instructions; hunspell -l %.1f M (%.2f x)"
      % (editor / 1e6, reference / 1e6, editor / reference))
# The aim, 1.1 x (0.67 x now: the near misses are Hunspell's edits, its n-gram search, which
# compares the word with the whole dictionary, only for a word that has none).
if editor / reference > 1.1:
    sys.exit("the spelling check costs more than 1.1 x hunspell -l")
