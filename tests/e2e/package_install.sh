# The Debian package as a sysop uses it: built from the tree (cmake's package target), clean
# under lintian, installed with apt, run (-H, and a local call in a real terminal that saves a
# message and finds the help file the package put in /usr/share/scrivo), and removed with
# nothing of its own left behind. It needs root (or sudo without a password) and leaves alone a
# machine that has scrivo installed already (exit 77: skipped).
. "$(dirname "$0")/lib.bash"
require dpkg-deb dpkg-shlibdeps apt-get lintian tmux
BUILD=$(dirname "$SCRIVO")
SUDO=""
if [ "$(id -u)" != 0 ]; then
  sudo -n true 2>/dev/null || { echo "skipped: installing a package needs root"; exit 77; }
  SUDO="sudo -n"
fi
if dpkg-query -W -f='${Status}' scrivo 2>/dev/null | grep -q "ok installed"; then
  echo "skipped: a scrivo package is installed here already"
  exit 77
fi
cmake --build "$BUILD" --target package >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "the package target"; }
deb=$(ls "$BUILD"/scrivo_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no scrivo_<version>_<arch>.deb"
cp "$deb" "$WORK/" && deb="$WORK/$(basename "$deb")"
# What it holds and depends on.
listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/scrivo ./usr/share/scrivo/Scrivo.HLP ./usr/share/man/man1/scrivo.1.gz \
  ./usr/share/doc/scrivo/examples/Scrivo.TAG ./usr/share/doc/scrivo/README.md ./usr/share/doc/scrivo/copyright; do
  grep -qF -- " $f" <<<"$listing" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
[ "$(tr -d ' ' <<<"$depends" | tr ',' '\n' | sed 's/(.*//' | sort | tr '\n' ' ')" = "hunspell-en-us libc6 " ] ||
  fail "Depends: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = "lrzsz" ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
errors=$(lintian "$deb" 2>/dev/null | grep '^E:')
[ -z "$errors" ] || fail "lintian: $errors"
# Installed, run, removed.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; fail "apt-get install"; }
removed=""
remove() { [ -n "$removed" ] || { removed=1; $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q scrivo >>"$WORK/apt.log" 2>&1; }; }
trap 'remove; cleanup' EXIT
files=$(dpkg -L scrivo | while read -r f; do [ -f "$f" ] && echo "$f"; done)
/usr/bin/scrivo -H | grep -qF -- "-H    This Help" || fail "scrivo -H"

tmux_start "scrivo NOTE.TXT -S1"
tmux_wait_for "001:"
tmux_keys -l "typed on the installed program"
tmux_keys Enter Enter
tmux_wait_for "->"
tmux_keys H
tmux_wait_for "Reading: /usr/share/scrivo/Scrivo.HLP" 10
tmux_wait_for "[S]top"
tmux_keys S
tmux_wait_for "->"
tmux_keys S
tmux_wait_for "Enter filename"
tmux_keys Enter
tmux_wait_for "Saving NOTE.TXT"
tmux_keys Q
tmux_wait_for "are you sure?"
tmux_keys Y
tmux_wait_for "[exit 0]"
grep -qF "typed on the installed program" "$WORK/NOTE.TXT" || fail "the message was not saved: $(tmux_screen)"
remove
left=$(for f in $files; do [ -e "$f" ] && echo "$f"; done)
[ -z "$left" ] || fail "left after apt remove: $left"
dpkg-query -W -f='${Status}' scrivo 2>/dev/null | grep -q "ok installed" && fail "still installed"
echo ok
