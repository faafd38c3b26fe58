"""scrivo --help and the manual page name every switch the parser takes, every environment
variable the program reads and every link form, as the source has them (so neither can drift
from the code); -H is the switches of old with one line more; --version is the project's."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from peer import SCRIVO, fail  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
with open(os.path.join(ROOT, "src", "shell", "settings.cpp")) as f:
    settings = f.read()
parser = settings[settings.index("static bool apply_switch"):settings.index("int parse_command_line")]
letters = sorted(set(re.findall(r"case '([A-Z])':", parser)))
variables = set()
for folder, _, names in os.walk(os.path.join(ROOT, "src")):
    for name in names:
        with open(os.path.join(folder, name), errors="replace") as f:
            variables.update(re.findall(r'getenv\("([A-Z_0-9]+)"\)', f.read()))
variables = sorted(v for v in variables if v != "SCRIVO_COM") + ["SCRIVO_COM<n>"]
forms = ["fd:N", "stdio", "tcp:HOST:PORT", "telnet:"]

run = subprocess.run([SCRIVO, "--help"], capture_output=True, text=True)
if run.returncode != 0:
    fail("scrivo --help exited with %d" % run.returncode)
helped = run.stdout
for line in helped.splitlines():
    if len(line) > 79:
        fail("a --help line wider than 79 columns: %r" % line)
page = subprocess.run(["man", "-l", os.path.join(ROOT, "doc", "scrivo.1")], capture_output=True, text=True,
                      env=dict(os.environ, MANWIDTH="200")).stdout
page = page.replace("\u2010", "-").replace("\u2212", "-")
for letter in letters:
    if not re.search(r"-%s(<|\s)" % letter, helped):
        fail("--help does not list -%s" % letter)
    if not re.search(r"-%s" % letter, page):
        fail("the manual does not name -%s" % letter)
for name in variables:
    shown = name.replace("<n>", "")
    if shown not in helped:
        fail("--help does not name %s" % name)
    if shown not in page:
        fail("the manual does not name %s" % name)
for form in forms:
    if form.split(":")[0] not in helped:
        fail("--help does not name the link form %s" % form)
for long in ("--help", "--version"):
    if long not in page:
        fail("the manual does not name %s" % long)

old = subprocess.run([SCRIVO, "-H"], capture_output=True, text=True, env=dict(os.environ, SCRIVO_CONSOLE="stream")).stdout
if not old.rstrip("\n").endswith("-H    This Help\nscrivo --help lists every switch"):
    fail("-H does not end with its own line and the pointer to --help:\n" + old)
with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
    version = re.search(r"project\(scrivo VERSION ([0-9.]+)", f.read()).group(1)
shown = subprocess.run([SCRIVO, "--version"], capture_output=True, text=True).stdout
if shown != "scrivo %s\n" % version:
    fail("--version says %r" % shown)
print("ok: %d switches, %d variables" % (len(letters), len(variables)))
