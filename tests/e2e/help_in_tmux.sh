# The terminal console in a real terminal emulator: "scrivo -H" draws the banner and the
# help and leaves them on the screen after it exits with code 0.
. "$(dirname "$0")/lib.bash"

tmux_start "'$SCRIVO' -H"
tmux_wait_for "[exit 0]"
screen=$(tmux_screen)
for line in "Scrivo, the Orvel Text Editor" "Compiled: " "Command Line Arguments:" \
  "First argument always filename" "-Z<#> Maximum#lines (default 65535)" "-H    This Help"; do
  grep -qF -- "$line" <<<"$screen" || fail "missing line: $line"
done
# The help starts on the row after the banner's blank line, at the left edge.
grep -q "^Command Line Arguments:$" <<<"$screen" || fail "help not at the left edge"
echo ok
