#!/usr/bin/env bash
# instance_e2e.sh PROGRAM: under its own Xvfb and openbox, a second start of PROGRAM leaves at once
# and the running overlay comes to the front.
set -euo pipefail
program=$1
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    local log
    for log in "$work"/*.log; do
        [[ -s "$log" ]] && { echo "--- ${log##*/}" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}
# Polls a command for up to 60 s: a busy machine starts X clients slowly.
eventually() {
    local i
    for i in $(seq 600); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
active_is() { [[ "$(xdotool getactivewindow)" == "$1" ]]; }

exec 7>"$work/display"
Xvfb -displayfd 7 -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
eventually test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
eventually sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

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
