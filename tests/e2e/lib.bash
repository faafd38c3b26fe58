# Shared by the end-to-end scripts: a scratch directory, a private tmux server, and checks.
set -u
SCRIVO=$(readlink -f "$1")
export SCRIVO_DRAFTS=none  # no test keeps drafts in the home folder
WORK=$(mktemp -d /tmp/scrivo-e2e-XXXXXX)
TMUX_SOCKET="$WORK/tmux.sock"
cleanup() {
  tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Fails loudly when a peer program is missing: a test that needs one never passes without it.
require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool not installed (tools/run-tests installs what the suite needs)"
  done
}

# Starts a command in a detached 80x25 tmux pane that stays after the command ends.
tmux_start() {
  require tmux
  tmux -S "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "cd '$WORK' && export LANG=C.UTF-8 TERM=screen; $*; echo \"[exit \$?]\"; sleep 600"
}

tmux_screen() { tmux -S "$TMUX_SOCKET" capture-pane -p -t e2e; }

tmux_keys() { tmux -S "$TMUX_SOCKET" send-keys -t e2e "$@"; }

# Waits up to $2 seconds (default 10) until the pane shows the text $1.
tmux_wait_for() {
  local deadline=$((SECONDS + ${2:-10}))
  while ((SECONDS < deadline)); do
    tmux_screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  tmux_screen >&2
  fail "the screen never showed: $1"
}
