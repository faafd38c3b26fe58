# The stream console: with standard output a pipe, the local screen's bytes come out as they
# were given to the interpreter, and the exit codes are the process's; ansi_replay shows a
# captured stream as the screen it draws.
. "$(dirname "$0")/lib.bash"

out=$("$SCRIVO" </dev/null 2>&1); code=$?
[ "$code" = 3 ] || fail "no argument: exit $code"
expected=$(printf '\n\033[0;1;37mScrivo, the Orvel Text Editor\nCompiled: ')
[ "${out#"$expected"}" != "$out" ] || fail "banner: $(printf %q "$out")"
tail=$(printf '\033[0m\n\nMust pass filename as first argument\nScrivo -H for help')
[ "${out%"$tail"}" != "$out" ] || fail "must-pass message: $(printf %q "$out")"

"$SCRIVO" msg -h </dev/null >help.out; code=$?
[ "$code" = 0 ] || fail "-h: exit $code"
grep -q "^-H    This Help$" help.out || fail "help text"

SCRIVO_CONSOLE=none "$SCRIVO" -H >none.out </dev/null; code=$?
[ "$code" = 0 ] && [ ! -s none.out ] || fail "console none wrote $(wc -c <none.out) bytes, exit $code"

# The debugging tool beside the program: a captured stream run through the interpreter.
replay=$(printf 'AB\033[2;5HC\033[1;31mD' | "$(dirname "$SCRIVO")/ansi_replay" -a)
grep -q "^00|AB$" <<<"$replay" || fail "ansi_replay row 0: $replay"
grep -q "^01|    CD$" <<<"$replay" || fail "ansi_replay row 1: $replay"
grep -q "^cursor 6,1$" <<<"$replay" || fail "ansi_replay cursor: $replay"
echo ok
