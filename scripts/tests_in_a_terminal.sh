#!/usr/bin/env bash
# Runs the unit tests (the pty tests among them) once from a terminal, as a
# developer types the test command in one: in a tmux pane of a server of this
# script's own. Every game a test starts must run in a session of its own,
# over the test's pty; none may read or write the terminal the tests were
# started from. So the tests must pass there as they do with no terminal at
# all, and the pane must be as it was: nothing drawn on it, its settings
# unchanged, nothing typed taken from it.
#
#   scripts/tests_in_a_terminal.sh build/vqz_tests [GTEST_FILTER]
set -euo pipefail
tests=$(cd "$(dirname "${1:?usage: tests_in_a_terminal.sh path/to/vqz_tests [filter]}")" && pwd)/$(basename "$1")
filter=${2:-*}
command -v tmux >/dev/null || { echo "tests_in_a_terminal: tmux is not installed" >&2; exit 1; }
unset TMUX TMUX_PANE
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/vqz-in-a-terminal.XXXXXX")
sock=$work/tmux.sock
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The pane's shell records its settings, runs the tests with their output in
# a file, records the settings again, then reads what is left of a line
# typed into the pane before the tests: a test that read from the pane would
# have taken it.
cat >"$work/run.sh" <<EOF
cd $(printf %q "$PWD")
stty -g > $(printf %q "$work/stty.before")
$(printf %q "$tests") --gtest_brief=1 --gtest_filter=$(printf %q "$filter") </dev/null \
  > $(printf %q "$work/out") 2>&1
echo \$? > $(printf %q "$work/status.tmp")
stty -g > $(printf %q "$work/stty.after")
mv $(printf %q "$work/status.tmp") $(printf %q "$work/status")
IFS= read -r -t 5 typed; printf '%s' "\$typed" > $(printf %q "$work/typed")
EOF
tmux -S "$sock" -f /dev/null new-session -d -x 120 -y 40 "bash --norc --noprofile $work/run.sh; sleep 600"
tmux -S "$sock" send-keys -l "kept"

end=$((SECONDS + 600))
until [[ -f $work/status ]]; do
  ((SECONDS < end)) || { echo "tests_in_a_terminal: the tests did not end within 600 s" >&2; exit 1; }
  sleep 0.2
done
tmux -S "$sock" send-keys Enter
until [[ -f $work/typed ]]; do
  ((SECONDS < end)) || { echo "tests_in_a_terminal: the pane's shell did not read its line" >&2; exit 1; }
  sleep 0.05
done
status=$(cat "$work/status")
pane=$(tmux -S "$sock" capture-pane -p -e | grep -v '^kept$' | tr -d '\n' || true)

fail=0
if [[ $status != 0 ]]; then
  echo "FAIL: the tests ended with status $status in a terminal:" >&2
  tail -40 "$work/out" >&2
  fail=1
fi
if [[ -n $pane ]]; then
  echo "FAIL: the tests drew on the terminal they were started from: $(printf %q "$pane")" >&2
  fail=1
fi
if [[ $(cat "$work/stty.before") != $(cat "$work/stty.after") ]]; then
  echo "FAIL: the tests changed the settings of the terminal they were started from" >&2
  fail=1
fi
if [[ $(cat "$work/typed") != kept ]]; then
  echo "FAIL: the tests read what was typed in the terminal they were started from:" \
    "$(printf %q "$(cat "$work/typed")")" >&2
  fail=1
fi
((fail == 0)) || exit 1
echo "PASS: the unit tests from a terminal ($(tail -1 "$work/out"))"
