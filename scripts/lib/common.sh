# Shared helpers of the scripts in scripts/. Source it; it defines functions and variables only.
# shellcheck shell=bash

PELLORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)"
readonly PELLORA_ROOT

if [[ -t 2 ]]; then
    log() { printf '\033[1m==>\033[0m %s\n' "$*" >&2; }
else
    log() { printf '==> %s\n' "$*" >&2; }
fi
warn() { printf 'warning: %s\n' "$*" >&2; }
die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# Runs a command as root: directly when already root, else through sudo.
as_root() {
    if ((EUID == 0)); then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        die "need root for: $*  (run as root or install sudo)"
    fi
}

# The build directory: PELLORA_BUILD_DIR (relative to the current directory) or build/ in the repo.
pellora_build_dir() {
    local dir="${PELLORA_BUILD_DIR:-$PELLORA_ROOT/build}"
    mkdir -p "$dir"
    (cd "$dir" && pwd -P)
}

install_deps() {
    "$PELLORA_ROOT/scripts/install-deps"
}

# configure_and_build BUILD_DIR PRESET [TARGET...]
# Configures BUILD_DIR from the configure preset PRESET of CMakePresets.json (Ninja) plus
# PELLORA_CMAKE_ARGS, then builds the TARGETs, or everything when none is named. PELLORA_CMAKE_ARGS
# splits on whitespace and may quote: "'-DCMAKE_CXX_FLAGS=-fsanitize=address -g' -DFOO=ON".
configure_and_build() {
    local build_dir="$1" preset="$2" parsed
    shift 2
    local -a extra=() targets=()
    parsed="$(xargs -r printf '%s\n' <<<"${PELLORA_CMAKE_ARGS:-}")" ||
        die "cannot split PELLORA_CMAKE_ARGS (unbalanced quotes?)"
    [[ -z "$parsed" ]] || mapfile -t extra <<<"$parsed"
    (($# == 0)) || targets=(--target "$@")

    local cache="$build_dir/CMakeCache.txt"
    if [[ -f "$cache" ]]; then
        local generator
        generator="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")"
        if [[ -n "$generator" && "$generator" != "Ninja" ]]; then
            die "$build_dir was configured for '$generator', not Ninja: remove it or set PELLORA_BUILD_DIR"
        fi
    fi

    log "Configuring in $build_dir (preset $preset)"
    (cd "$PELLORA_ROOT" && cmake --preset "$preset" -B "$build_dir" "${extra[@]}")
    log "Building ${*:-all targets}"
    cmake --build "$build_dir" "${targets[@]}"
}

# --- Private session -----------------------------------------------------------------------
# A private X display (Xvfb) and the helpers that run on it. start_x_session sets SESSION_DIR and
# exports DISPLAY and XAUTHORITY; stop_session ends every process started through these functions
# or handed to session_adopt, newest first, and removes SESSION_DIR. Call stop_session_on_exit
# before starting any of them.

SESSION_DIR=""
SESSION_PIDS=()

# wait_for SECONDS COMMAND... : polls COMMAND every 0.1 s until it succeeds or time runs out.
wait_for() {
    local tries=$(($1 * 10))
    shift
    while ((tries-- > 0)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

x_display_usable() {
    [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1
}

# A display the program can show on: a Wayland socket, or an X display that opens.
display_available() {
    if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
        local socket="$WAYLAND_DISPLAY"
        [[ "$socket" == /* ]] || socket="${XDG_RUNTIME_DIR:-/run/user/$EUID}/$socket"
        [[ -S "$socket" ]] && return 0
    fi
    x_display_usable
}

# stop_pid PID [SECONDS] [group]: SIGTERM to PID (or to its whole process group), SIGKILL if it
# is still there after SECONDS; reaps PID.
stop_pid() {
    local pid="$1" seconds="${2:-5}" target="$1"
    [[ "${3:-}" == group ]] && target="-$pid"
    if kill -0 -- "$target" 2>/dev/null; then
        kill -TERM -- "$target" 2>/dev/null || true
        local tries=$((seconds * 10))
        while ((tries-- > 0)) && kill -0 -- "$target" 2>/dev/null; do
            sleep 0.1
        done
        if kill -0 -- "$target" 2>/dev/null; then
            warn "pid $pid ignored SIGTERM; killing it"
            kill -KILL -- "$target" 2>/dev/null || true
        fi
    fi
    wait "$pid" 2>/dev/null || true
}

# read_announcement FILE PID SECONDS: prints the first full line that PID writes to FILE.
read_announcement() {
    local file="$1" pid="$2" tries=$(($3 * 10)) line
    while ((tries-- > 0)); do
        if read -r line <"$file" && [[ -n "$line" ]]; then
            printf '%s\n' "$line"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# start_x_session GEOMETRY  (e.g. 1280x800x24)
# Starts Xvfb on a free display number with a cookie of its own and waits until it answers.
start_x_session() {
    local geometry="$1"
    SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/pellora-session.XXXXXX")"
    : >"$SESSION_DIR/server.auth"
    : >"$SESSION_DIR/display"

    # The server takes every cookie in its -auth file, whatever display the entry names, so the
    # cookie can be made before the display number is known.
    local cookie
    cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    xauth -q -f "$SESSION_DIR/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

    Xvfb -displayfd 3 -screen 0 "$geometry" -dpi 96 -nolisten tcp -noreset \
        -auth "$SESSION_DIR/server.auth" \
        3>"$SESSION_DIR/display" >"$SESSION_DIR/xvfb.log" 2>&1 &
    local pid=$!
    SESSION_PIDS+=("$pid")

    local number
    if ! number="$(read_announcement "$SESSION_DIR/display" "$pid" 10)" || [[ ! "$number" =~ ^[0-9]+$ ]]; then
        cat "$SESSION_DIR/xvfb.log" >&2
        die "Xvfb did not start"
    fi

    export DISPLAY=":$number"
    export XAUTHORITY="$SESSION_DIR/client.auth"
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
    # What runs here uses this X display, not a Wayland compositor of the calling session.
    unset WAYLAND_DISPLAY
    if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
        mkdir -m 0700 "$SESSION_DIR/runtime"
        export XDG_RUNTIME_DIR="$SESSION_DIR/runtime"
    fi
    wait_for 10 xdpyinfo || die "Xvfb on $DISPLAY does not answer"
    log "Xvfb on $DISPLAY ($geometry)"
}

# --- Two displays side by side ------------------------------------------------------------
# Xvfb's heads all sit at 0,0 and Qt 6 reads screens only from RandR, so two displays take Xorg
# with its dummy driver: one screen whose two RandR outputs are placed side by side, DUMMY0
# (1920x1080 at 0,0) and DUMMY1 (1280x1024 at 1920,0), with openbox on it. Without the setuid
# wrapper (xserver-xorg-legacy) Xorg runs as whoever starts it and reads any -config; through the
# wrapper it reads one outside its search path (/etc/X11 and the like) only for root.

# The dummy server's configuration, on standard output.
two_display_config() {
    cat <<'CONFIG'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection

Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection

Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection

Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3200 1080
    EndSubSection
EndSection
CONFIG
}

# Why two displays cannot be started here, or nothing when they can.
two_displays_unavailable() {
    if ! command -v Xorg >/dev/null 2>&1 || [[ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]]; then
        echo "Xorg or its dummy driver is missing (xserver-xorg-core, xserver-xorg-video-dummy)"
    elif ((EUID != 0)) && [[ -e /usr/lib/xorg/Xorg.wrap ]]; then
        echo "Xorg runs through its setuid wrapper (xserver-xorg-legacy), which takes a configuration" \
            "outside /etc/X11 only from root"
    fi
}

# DUMMY0 at 0,0 and DUMMY1, with a mode of its own, to its right.
lay_out_two_displays() {
    xrandr --output DUMMY0 --mode 1920x1080 --pos 0x0 &&
        xrandr --newmode 1280x1024_60 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync &&
        xrandr --addmode DUMMY1 1280x1024_60 &&
        xrandr --output DUMMY1 --mode 1280x1024_60 --pos 1920x0
}

# start_two_displays: after start_x_session, starts the dummy Xorg with openbox on a free display
# number and exports its name as PELLORA_TWO_DISPLAYS. DISPLAY stays the Xvfb; the cookie goes into
# the same XAUTHORITY.
start_two_displays() {
    local dir="$SESSION_DIR/two-displays"
    mkdir -p "$dir/config.d"
    two_display_config >"$dir/xorg.conf"
    : >"$dir/server.auth"
    : >"$dir/display"
    local cookie
    cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    xauth -q -f "$dir/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

    # An empty -configdir keeps the machine's xorg.conf.d snippets out of it.
    Xorg -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir/config.d" -auth "$dir/server.auth" \
        -noreset -nolisten tcp -novtswitch -sharevts -logfile "$dir/xorg.log" \
        3>"$dir/display" >"$dir/xorg.out" 2>&1 &
    local pid=$!
    SESSION_PIDS+=("$pid")

    local number
    if ! number="$(read_announcement "$dir/display" "$pid" 20)" || [[ ! "$number" =~ ^[0-9]+$ ]]; then
        tail -n 20 "$dir/xorg.out" "$dir/xorg.log" >&2 2>/dev/null || true
        die "Xorg with the dummy driver did not start"
    fi
    local display=":$number"
    xauth -q -f "$XAUTHORITY" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
    DISPLAY="$display" wait_for 10 xdpyinfo || die "Xorg on $display does not answer"

    DISPLAY="$display" lay_out_two_displays || die "xrandr could not lay out the two displays on $display"
    DISPLAY="$display" start_window_manager two-displays/openbox
    export PELLORA_TWO_DISPLAYS="$display"
    log "Xorg on $display: DUMMY0 1920x1080+0+0, DUMMY1 1280x1024+1920+0"
}

# start_x_helper NAME READY_COMMAND COMMAND...
# Starts COMMAND in the background on the private display and waits until READY_COMMAND succeeds.
start_x_helper() {
    local name="$1" ready="$2"
    shift 2
    "$@" >"$SESSION_DIR/$name.log" 2>&1 &
    local pid=$!
    SESSION_PIDS+=("$pid")
    if ! wait_for 10 bash -c "$ready" || ! kill -0 "$pid" 2>/dev/null; then
        cat "$SESSION_DIR/$name.log" >&2
        die "$name did not start on $DISPLAY"
    fi
}

# start_window_manager [LOG_NAME]: openbox is ready once it runs its startup command. It claims the
# screen (_NET_SUPPORTING_WM_CHECK) before it handles map requests, and drops those in between.
start_window_manager() {
    local name="${1:-openbox}"
    local ready="$SESSION_DIR/${name//\//-}.ready"
    start_x_helper "$name" "test -e '$ready'" openbox --sm-disable --startup "touch '$ready'"
}

# xcompmgr names the window that holds the compositing manager selection after itself.
start_compositor() {
    start_x_helper xcompmgr "xwininfo -name xcompmgr" xcompmgr
}

# A session bus of its own, so nothing reaches (or autolaunches) a bus outside the session.
start_session_bus() {
    : >"$SESSION_DIR/bus"
    dbus-daemon --session --nofork --nopidfile --print-address=3 \
        3>"$SESSION_DIR/bus" >"$SESSION_DIR/dbus.log" 2>&1 &
    local pid=$!
    SESSION_PIDS+=("$pid")
    local address
    if ! address="$(read_announcement "$SESSION_DIR/bus" "$pid" 10)"; then
        cat "$SESSION_DIR/dbus.log" >&2
        die "the session bus did not start"
    fi
    export DBUS_SESSION_BUS_ADDRESS="$address"
}

# session_adopt PID [group]: stop_session ends PID (with its process group) too.
session_adopt() {
    SESSION_PIDS+=("$1${2:+:$2}")
}

stop_session() {
    local i entry
    for ((i = ${#SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        entry="${SESSION_PIDS[i]}"
        if [[ "$entry" == *:group ]]; then
            stop_pid "${entry%:group}" 5 group
        else
            stop_pid "$entry"
        fi
    done
    SESSION_PIDS=()
    if [[ -n "$SESSION_DIR" ]]; then
        rm -rf "$SESSION_DIR"
        SESSION_DIR=""
    fi
}

# Runs stop_session on every exit, keeping the exit status; SIGINT and SIGTERM exit 130 and 143.
stop_session_on_exit() {
    trap session_exit_trap EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

session_exit_trap() {
    local status=$?
    trap - EXIT INT TERM
    stop_session
    exit "$status"
}
