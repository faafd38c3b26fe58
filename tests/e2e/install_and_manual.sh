# The install lays out the program, the manual page and the help file; the manual renders
# and names every switch and variable; the installed program finds its help in share/scrivo.
. "$(dirname "$0")/lib.bash"
require man
BUILD=$(dirname "$SCRIVO")
cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null || fail "cmake --install"
for f in bin/scrivo share/scrivo/Scrivo.HLP share/man/man1/scrivo.1.gz share/doc/scrivo/copyright; do
  [ -e "$WORK/prefix/$f" ] || fail "not installed: $f"
done
page=$(MANWIDTH=100 man -l "$WORK/prefix/share/man/man1/scrivo.1.gz" 2>/dev/null) || fail "man -l"
for word in -Sn -Gn -Ln -Wn -Cn -Bn -M -Tn -Vn -Zn -H SCRIVO_COMn SCRIVO_CONSOLE fd:N stdio telnet: \
  ONLINE.ORV USERINFO.ORV Scrivo.HLP "EXIT STATUS" Alt-H Alt-X Alt-C Alt-J; do
  grep -qF -- "$word" <<<"$page" || fail "the manual does not name $word"
done
# The help command of an installed editor, from a folder without one.
mkdir call && cd call || exit 1
out=$(printf '\r\rH' | SCRIVO_CONSOLE=stream "$WORK/prefix/bin/scrivo" NOTE.TXT -S1)
grep -qF "Reading: $WORK/prefix/share/scrivo/Scrivo.HLP" <<<"$out" || fail "the help was not found in share/scrivo"
echo ok
