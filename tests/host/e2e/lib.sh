# Sourced by the end-to-end scripts: a work directory that is also the runtime directory (pellora
# runs once per session, and cases run side by side) and holds the settings and autostart entries,
# the processes to stop on exit, an X server with openbox of the script's own, and a program's menu.
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"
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

# Polls a command for up to 60 s: a busy machine (a sanitizer run beside) starts X clients slowly.
eventually() {
    local i
    for i in $(seq 600); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# start_xvfb XVFB_ARGUMENTS...: Xvfb on a free display, DISPLAY set to it.
start_xvfb() {
    exec 7>"$work/display"
    Xvfb -displayfd 7 -nolisten tcp -noreset "$@" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    eventually test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
}

# start_x XVFB_ARGUMENTS...: Xvfb on a free display, DISPLAY set to it, and openbox running there.
start_x() {
    start_xvfb "$@"
    # openbox announces itself on the root window before it handles map requests, and drops those
    # that come in between: a window mapped then stays unmapped. It runs the startup command once
    # it manages windows.
    openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
    pids+=($!)
    eventually test -e "$work/openbox-ready" || fail "openbox did not start on $DISPLAY"
}

# menu_shown PID WINDOW: whether a window of PID's other than WINDOW shows (its menu). xdotool's
# --pid also lists windows that carry no _NET_WM_PID at all, so each is checked.
menu_shown() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" '' 2>/dev/null); do
        [[ "$window" != "$2" ]] && xprop -id "$window" _NET_WM_PID | grep -q "= $1\$" && return 0
    done
    return 1
}

# open_menu_at PID WINDOW X Y: a right click at X,Y opens the menu of PID's WINDOW; waits for it.
open_menu_at() {
    xdotool mousemove "$3" "$4" click 3
    eventually menu_shown "$1" "$2" || fail "no menu opened"
    sleep 0.3
}
