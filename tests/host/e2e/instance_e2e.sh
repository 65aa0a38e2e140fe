#!/usr/bin/env bash
# instance_e2e.sh CASE PROGRAM: one pellora per session, seen from outside.
#   second-instance        under Xvfb and openbox, a second start leaves at once and the running
#                          overlay comes to the front
#   second-instance-unanswered
#                          the running pellora is stopped: a second start waits out its answer wait,
#                          then leaves with one line and status 1, its request withdrawn
#   lock-folder, lock-another-user, lock-unreadable
#                          a lock that no running pellora holds but that cannot be taken: one line
#                          naming it, status 1 (root runs these as nobody; a case this user cannot
#                          set up is skipped, status 77)
#   signal-TERM, signal-HUP, signal-INT
#                          the signal ends pellora as Quit does: status 0, the place the window was
#                          moved to kept, the lock released
#   no-session-bus         without a session bus, pellora starts none: nothing it started outlives it
#   history-request        pellora --history while one runs: it leaves at once and the running one
#                          opens its usage history window, a normal one in the taskbar, only once
#                          however often asked; closing it leaves the overlay running, its heap
#                          within 1 MB of what it was before the first opening and, once the code
#                          the window runs is mapped, all its resident memory
#   history-start          pellora --history with none running: it starts and opens the window
#   history-totals         with a kept history, the window that pellora --history opens shows on
#                          the accessibility bus, its Today row named with the received, sent and
#                          total that pellora --usage prints; prints the overlay's resident memory
#                          before, with and after the window, twice
set -euo pipefail
case_name=$1
program=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

active_is() { [[ "$(xdotool getactivewindow)" == "$1" ]]; }

# start_overlay [ENV...]: pellora on the X server, given overlay_arguments, its window in $overlay
# once it shows.
overlay_arguments=()
start_overlay() {
    env QT_QPA_PLATFORM=xcb "$@" "$program" "${overlay_arguments[@]}" >"$work/overlay.log" 2>&1 &
    overlay_pid=$!
    pids+=("$overlay_pid")
    eventually sh -c "xdotool search --onlyvisible --pid $overlay_pid --name '^pellora$' | grep -q ." ||
        fail "the overlay did not show"
    overlay=$(xdotool search --onlyvisible --pid "$overlay_pid" --name '^pellora$' | head -n1)
}

# end_with SIGNAL: sends it to the overlay; its exit status in $status once it has gone.
end_with() {
    kill -s "$1" "$overlay_pid"
    eventually sh -c "! kill -0 $overlay_pid" || fail "still running after SIG$1"
    status=0
    wait "$overlay_pid" || status=$?
}

placed_at() { # x y: whether the overlay's client area has its top-left corner there
    [[ "$(xwininfo -id "$overlay" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        END{print x, y}')" == "$1 $2" ]]
}

# broken_lock KIND: the lock made unusable in a runtime folder of the user pellora runs as; what
# that start says and its status.
broken_lock() {
    local runtime="$work/runtime" as=()
    mkdir -m 0700 "$runtime"
    if ((EUID == 0)); then
        # The work folder is root's: nobody passes through it to a runtime folder of its own.
        chmod 0711 "$work"
        chown nobody "$runtime"
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    local lock="$runtime/pellora.lock"
    case "$1" in
    folder) "${as[@]}" mkdir "$lock" ;;
    another-user)
        ((EUID == 0)) || {
            echo "skipped: only root can leave a lock of another user's"
            exit 77
        }
        # What sudo -E pellora leaves when a signal ends it: root's lock, its holder gone.
        printf '2147483647\npellora\n%s\n' "$(hostname)" >"$lock"
        ;;
    unreadable)
        printf '2147483647\npellora\n%s\n' "$(hostname)" | "${as[@]}" tee "$lock" >/dev/null
        "${as[@]}" chmod 000 "$lock"
        ;;
    esac
    local status=0
    XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "${as[@]}" "$program" \
        >"$work/out.log" 2>"$work/err.log" || status=$?
    ((status == 1)) || fail "the start ended with status $status, not 1: $(cat "$work/out.log")"
    [[ ! -s "$work/out.log" ]] || fail "the start said '$(cat "$work/out.log")'"
    (($(wc -l <"$work/err.log") == 1)) || fail "not one line: $(cat "$work/err.log")"
    grep -qF "$lock" "$work/err.log" || fail "the line does not name $lock: $(cat "$work/err.log")"
    grep -qF "$2" "$work/err.log" || fail "the line does not say '$2': $(cat "$work/err.log")"
}

# history_window PID: the usage history window of PID's, if one shows ("Usage history — pellora";
# xdotool's patterns do not take the dash).
history_window() { xdotool search --all --onlyvisible --pid "$1" --name '^Usage history ' 2>/dev/null; }
history_shown() { [[ -n "$(history_window "$1")" ]]; }
history_gone() { [[ -z "$(history_window "$1")" ]]; }
# resident_kb PID FIELD: VmRSS (all resident memory) or RssAnon (what is not a file's) in kB.
resident_kb() { awk -v field="$2:" '$1 == field {print $2}' "/proc/$1/status"; }

# open_and_close_history: asks the running overlay for its window, checks it, closes it with the
# window's close shortcut and waits until it is gone.
open_and_close_history() {
    local status=0 output window
    output=$("$program" --history 2>"$work/second.log") || status=$?
    ((status == 0)) || fail "pellora --history exited with status $status"
    [[ "$output" == "pellora is already running" ]] || fail "pellora --history said '$output'"
    eventually history_shown "$overlay_pid" || fail "the usage history window did not open"
    window=$(history_window "$overlay_pid")
    # Asked again, the open one comes to the front: still one.
    "$program" --history >/dev/null 2>>"$work/second.log" || fail "a second pellora --history failed"
    (($(history_window "$overlay_pid" | wc -l) == 1)) || fail "more than one usage history window"
    ! xprop -id "$window" _NET_WM_STATE | grep -q SKIP_TASKBAR || fail "the window is not in the taskbar"
    xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_NORMAL ||
        fail "not a normal window: $(xprop -id "$window" _NET_WM_WINDOW_TYPE)"
    xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+w
    eventually history_gone "$overlay_pid" || fail "the usage history window did not close"
    kill -0 "$overlay_pid" 2>/dev/null || fail "closing the window ended pellora"
}

# resident PID: its VmRSS, RssAnon and RssFile, e.g. "VmRSS 61234 kB RssAnon 20480 kB RssFile 40754 kB".
resident() {
    local field line=()
    for field in VmRSS RssAnon RssFile; do line+=("$field $(resident_kb "$1" "$field") kB"); done
    echo "${line[*]}"
}

# add_known_traffic: adds a quarter-hour of known traffic, at local midnight, to the first interface
# of the stored history, so that today's figures are far from the few bytes the machine moved.
add_known_traffic() {
    /usr/bin/python3 - "$database" <<'PYTHON' || fail "the known traffic could not be added"
import sqlite3, sys, time
midnight = int(time.mktime(time.localtime()[:3] + (0, 0, 0, 0, 0, -1)))
connection = sqlite3.connect(sys.argv[1])
interface = connection.execute("SELECT min(id) FROM interfaces").fetchone()[0]
if interface is None:
    sys.exit("the stored history has no interface")
connection.execute(
    "INSERT INTO quarters(start, interface, rx, tx, measured_ms) VALUES (?, ?, 1234567890, 98765432, 900000)"
    " ON CONFLICT(start, interface) DO UPDATE SET rx = rx + excluded.rx, tx = tx + excluded.tx",
    (midnight, interface))
connection.commit()
PYTHON
}

# named_total ROW COLUMN AMOUNT: waits for the history window's label named "ROW COLUMN AMOUNT".
named_total() {
    local name="$1 $2 $3"
    accessible_tree wait --role label --name "^${name//./\\.}\$" >/dev/null ||
        fail "the usage history window shows no label named '$name'"
}

case "$case_name" in
history-totals)
    export XDG_DATA_HOME="$work/data"
    database="$XDG_DATA_HOME/pellora/usage.sqlite3"
    mkdir -p "$XDG_CONFIG_HOME/pellora"
    printf '[history]\nkeep=true\n' >"$XDG_CONFIG_HOME/pellora/pellora.conf"
    start_x -screen 0 1280x800x24
    start_accessibility_bus
    # Kept, the history is written at quit: its interfaces, with their first minutes.
    start_overlay
    eventually test -s "$database" || fail "no usage history was made at $database"
    end_with TERM
    ((status == 0)) || fail "SIGTERM ended pellora with status $status"
    add_known_traffic
    # Not kept from now on: nothing is written while the figures are compared.
    printf '[history]\nkeep=false\n' >"$XDG_CONFIG_HOME/pellora/pellora.conf"
    report=$("$program" --usage) || fail "pellora --usage failed"
    # Its Today line: "Today", then received, sent and total, each a number and a unit.
    mapfile -t today < <(awk '$1 == "Today" {print $2 " " $3; print $4 " " $5; print $6 " " $7}' <<<"$report")
    ((${#today[@]} == 3)) || fail "pellora --usage gave no Today line: $report"

    start_overlay
    # The panel's accessible tree is read first: the figures before and after count it alike.
    accessible_tree wait --role panel --name '^Network throughput$' >/dev/null ||
        fail "the accessibility bus shows no panel"
    echo "resident before the window: $(resident "$overlay_pid")"
    for round in 1 2; do
        "$program" --history >/dev/null 2>"$work/second.log" || fail "pellora --history failed"
        accessible_tree wait --role frame --name '^Usage history — pellora$' >/dev/null ||
            fail "the accessibility bus shows no usage history window"
        named_total Today received "${today[0]}"
        named_total Today sent "${today[1]}"
        named_total Today total "${today[2]}"
        echo "resident with the window ($round): $(resident "$overlay_pid")"
        eventually history_shown "$overlay_pid" || fail "the usage history window does not show"
        xdotool windowactivate --sync "$(history_window "$overlay_pid")" key --clearmodifiers ctrl+w
        eventually history_gone "$overlay_pid" || fail "the usage history window did not close"
        accessible_tree wait --gone --name '^Usage history — pellora$' ||
            fail "the usage history window stays on the accessibility bus"
        echo "resident after closing it ($round): $(resident "$overlay_pid")"
    done
    ;;
history-request)
    start_x -screen 0 1280x800x24
    start_overlay
    # The first opening maps the code and fonts the window draws with, file pages that stay; the
    # memory of its own, on the heap, goes with it. From then on every opening gives back all.
    # A sanitizer's allocator keeps what is freed in quarantine, so there the figures say nothing.
    measured=true
    ! ldd "$program" 2>/dev/null | grep -q libasan || measured=false
    heap_before=$(resident_kb "$overlay_pid" RssAnon)
    open_and_close_history
    heap_back() { (($(resident_kb "$overlay_pid" RssAnon) - heap_before < 1024)); }
    ! $measured || eventually heap_back ||
        fail "the heap grew from $heap_before kB to $(resident_kb "$overlay_pid" RssAnon) kB"
    before=$(resident_kb "$overlay_pid" VmRSS)
    open_and_close_history
    back() { (($(resident_kb "$overlay_pid" VmRSS) - before < 1024)); }
    ! $measured || eventually back ||
        fail "resident memory grew from $before kB to $(resident_kb "$overlay_pid" VmRSS) kB"
    xdotool search --onlyvisible --pid "$overlay_pid" --name '^pellora$' >/dev/null || fail "the overlay is gone"
    ;;
history-start)
    start_x -screen 0 1280x800x24
    overlay_arguments=(--history)
    start_overlay
    eventually history_shown "$overlay_pid" || fail "the usage history window did not open"
    ;;
second-instance)
    start_x -screen 0 1280x800x24
    start_overlay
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
    kill -0 "$overlay_pid" 2>/dev/null || fail "the first pellora is gone"
    eventually active_is "$overlay" || fail "the running overlay was not brought to the front"
    ;;
second-instance-unanswered)
    start_x -screen 0 1280x800x24
    start_overlay
    kill -STOP "$overlay_pid"
    status=0
    "$program" >"$work/second.out" 2>"$work/second.log" || status=$?
    kill -CONT "$overlay_pid"
    ((status == 1)) || fail "the second start exited with status $status"
    [[ ! -s "$work/second.out" ]] || fail "the second start said '$(cat "$work/second.out")'"
    (($(wc -l <"$work/second.log") == 1)) || fail "not one line: $(cat "$work/second.log")"
    grep -qF "$work/pellora.lock is held by process $overlay_pid, which did not answer" "$work/second.log" ||
        fail "the line does not name the silent holder: $(cat "$work/second.log")"
    [[ ! -e "$work/pellora.requests/show" ]] || fail "the request was left behind"
    ;;
lock-folder) broken_lock folder "is a folder" ;;
lock-another-user) broken_lock another-user "belongs to another user" ;;
lock-unreadable) broken_lock unreadable "cannot be read" ;;
signal-*)
    signal=${case_name#signal-}
    mkdir -p "$XDG_CONFIG_HOME/pellora"
    printf '[window]\nrememberPosition=true\n' >"$XDG_CONFIG_HOME/pellora/pellora.conf"
    start_x -screen 0 1280x800x24
    # A background job of a script starts with SIGINT ignored, as under nohup; job control gives
    # it the default a terminal's foreground program has.
    set -m
    start_overlay
    set +m
    # The window manager moves it; only the end of the program can save this place.
    xdotool windowmove "$overlay" 300 200
    eventually placed_at 300 200 || fail "the window was not moved: $(xwininfo -id "$overlay" | grep Absolute)"
    # The server has moved it; Qt learns of it from the event that follows, a moment later.
    sleep 1
    end_with "$signal"
    ((status == 0)) || fail "SIG$signal ended pellora with status $status"
    conf=$(cat "$XDG_CONFIG_HOME/pellora/pellora.conf")
    grep -qx 'lastX=300' <<<"$conf" && grep -qx 'lastY=200' <<<"$conf" || fail "the place was not saved: $conf"
    [[ ! -e "$work/pellora.lock" ]] || fail "the lock was left behind"
    ;;
no-session-bus)
    unset DBUS_SESSION_BUS_ADDRESS
    [[ ! -e "$XDG_RUNTIME_DIR/bus" ]] || fail "the runtime folder has a bus"
    start_x -screen 0 1280x800x24
    # Whatever pellora starts inherits this, a bus daemon and what the bus activates too.
    mark="PELLORA_E2E_MARK=$work"
    left_behind() { processes_with "$mark"; }
    nothing_left() { [[ -z "$(left_behind)" ]]; }
    start_overlay "$mark"
    end_with TERM
    if ! eventually nothing_left; then
        left=$(left_behind)
        for pid in $left; do echo "left running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline")" >&2; done
        # shellcheck disable=SC2086 # one pid a word
        kill $left 2>/dev/null || true
        fail "processes pellora started outlived it"
    fi
    ! grep -qF " $work" /proc/mounts || fail "a mount is left in the runtime folder: $(grep -F " $work" /proc/mounts)"
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "e2e $case_name: ok"
