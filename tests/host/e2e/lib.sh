# Sourced by the end-to-end scripts: a work directory that is also the runtime directory (pellora
# runs once per session, and cases run side by side) and holds the settings and autostart entries,
# the processes to stop on exit, an X server with openbox of the script's own, an accessibility bus
# of its own, and a program's menu.
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"
pids=()

cleanup() {
    local pid
    stop_bus_services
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

# processes_with VARIABLE=VALUE: the processes whose environment holds exactly that, one a line.
# Processes that end while read, or that this user may not read, count as without it.
processes_with() {
    { grep -lzxF "$1" /proc/[0-9]*/environ 2>/dev/null || true; } | tr -dc "0-9\n"
}

# start_accessibility_bus: a session bus of the script's own with the accessibility bus on it, as a
# desktop with a screen reader running has; Qt programs started afterwards put their accessible
# trees there, for accessible_tree to read. Qt looks for the accessibility bus once, at start, so
# the bus launcher is running before this returns. The launcher does not see DISPLAY: it would
# announce its bus on that display's root window, where programs of other scripts look too.
start_accessibility_bus() {
    env -u DISPLAY "PELLORA_E2E_BUS=$work" dbus-daemon --session --nofork --nopidfile \
        --address="unix:path=$work/session-bus" --print-address=8 \
        8>"$work/session-bus-address" >"$work/dbus.log" 2>&1 &
    pids+=($!)
    eventually test -s "$work/session-bus-address" || fail "the session bus did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/session-bus-address")
    export DBUS_SESSION_BUS_ADDRESS
    eventually gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress || fail "the accessibility bus launcher did not start"
    # What a screen reader says when it starts, and what Qt asks before it uses the bus.
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null ||
        fail "the accessibility bus could not be enabled"
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Ends what the session bus started, the bus launcher, its bus and the registry, and waits for them
# to go. They would follow the session bus on their own, but in their time, after the script; so
# they go first, while their environment still tells whose they are.
stop_bus_services() {
    local services
    services=$(processes_with "PELLORA_E2E_BUS=$work")
    [[ -n "$services" ]] || return 0
    # shellcheck disable=SC2086 # one pid a word
    kill $services 2>/dev/null || true
    # shellcheck disable=SC2086
    eventually gone $services || echo "still running after the script: $services" >&2
}
gone() { # PID...: whether none of them runs (an ended one may wait a while to be reaped)
    local pid state
    for pid; do
        state=$(ps -o stat= -p "$pid") || continue
        [[ "$state" == Z* ]] || return 1
    done
}

# accessible_tree ARGUMENTS...: the accessible tree reader (see accessible_tree.py), run by the
# system's Python, which has the bindings.
accessible_tree() {
    /usr/bin/python3 "$e2e_dir/accessible_tree.py" "$@"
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
