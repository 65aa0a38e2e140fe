#!/usr/bin/env bash
# instance_e2e.sh PROGRAM: under its own Xvfb and openbox, a second start of PROGRAM leaves at once
# and the running overlay comes to the front.
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

active_is() { [[ "$(xdotool getactivewindow)" == "$1" ]]; }

start_x -screen 0 1280x800x24

export QT_QPA_PLATFORM=xcb
"$program" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
eventually sh -c "xdotool search --onlyvisible --pid $first --name '^pellora$' | grep -q ." || fail "the overlay did not show"
overlay=$(xdotool search --onlyvisible --pid "$first" --name '^pellora$' | head -n1)
eventually active_is "$overlay" || fail "the overlay never became active"

# Another window takes the focus.
xev -geometry 300x200+0+0 -name other >/dev/null 2>&1 &
pids+=($!)
eventually xdotool search --onlyvisible --name '^other$' || fail "xev did not show"
other=$(xdotool search --onlyvisible --name '^other$' | head -n1)
xdotool windowactivate "$other"
eventually active_is "$other" || fail "the other window did not become active"

status=0
output=$("$program" 2>"$work/second.log") || status=$?
((status == 0)) || fail "the second start exited with status $status"
[[ "$output" == "pellora is already running" ]] || fail "the second start said '$output'"
kill -0 "$first" 2>/dev/null || fail "the first pellora is gone"
eventually active_is "$overlay" || fail "the running overlay was not brought to the front"
echo "e2e second-instance: ok"
