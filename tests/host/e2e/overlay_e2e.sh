#!/usr/bin/env bash
# overlay_e2e.sh CASE PROGRAM: runs PROGRAM on its own Xvfb with openbox and checks CASE. The
# two-display cases run on the shared server named by PELLORA_TWO_DISPLAYS instead (Xorg's dummy
# driver, started by scripts/test), one at a time; without it they are skipped (status 77).
set -euo pipefail
case_name=$1
program=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The shared server of the two-display cases: DUMMY0 1920x1080 at 0,0 and DUMMY1 1280x1024 at
# 1920,0, with openbox on it.
use_two_displays() {
    if [[ -z "${PELLORA_TWO_DISPLAYS:-}" ]]; then
        echo "skipped: PELLORA_TWO_DISPLAYS names no server with two displays (see scripts/test)"
        exit 77
    fi
    export DISPLAY="$PELLORA_TWO_DISPLAYS"
    xdpyinfo >/dev/null 2>&1 || fail "no server answers on $DISPLAY"
}

# start_below WIDTHxHEIGHT: an xev window at 0,0 that logs the presses reaching it.
start_below() {
    xev -geometry "$1+0+0" -event button -name below >"$work/xev.log" 2>&1 &
    local xev_pid=$!
    pids+=("$xev_pid")
    eventually xdotool search --onlyvisible --name '^below$' || {
        describe_below "$xev_pid"
        fail "xev did not show"
    }
}

# describe_below XEV_PID: what became of xev and its window, for a window that did not show.
describe_below() {
    local window status=0
    if kill -0 "$1" 2>/dev/null; then
        echo "xev is running on $DISPLAY" >&2
    else
        wait "$1" || status=$?
        echo "xev exited with status $status" >&2
    fi
    for window in $(xdotool search --name '^below$' 2>/dev/null); do
        echo "window $window: $(xwininfo -id "$window" | grep 'Map State'), $(xprop -id "$window" WM_STATE)" >&2
    done
    xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST >&2
    xwininfo -root -tree 2>&1 | head -n 30 >&2
}

overlay=""
start_overlay() {
    QT_QPA_PLATFORM=xcb "$program" >"$work/overlay.log" 2>&1 &
    overlay_pid=$!
    pids+=("$overlay_pid")
    eventually sh -c "xdotool search --onlyvisible --pid $overlay_pid --name '^pellora$' | grep -q ." ||
        fail "the overlay did not show"
    overlay=$(xdotool search --onlyvisible --pid "$overlay_pid" --name '^pellora$' | head -n1)
    # Shown, focused, then unframed: what the checks read is settled once the frame is gone. A
    # window that never settles is left to those checks to name.
    eventually settled || true
}
settled() {
    [[ "$(xprop -id "$overlay" _NET_FRAME_EXTENTS)" == *"= 0, 0, 0, 0" &&
        "$(xdotool getactivewindow)" == "$overlay" ]]
}

stop_overlay() {
    kill "$overlay_pid" 2>/dev/null || true
    wait "$overlay_pid" 2>/dev/null || true
}

geometry() { # x y width height of the overlay's client area
    xwininfo -id "$overlay" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /^  Width/{w=$NF} /^  Height/{h=$NF} END{print x, y, w, h}'
}
sized() { # width height: whether the overlay's client area has that size
    local w h
    read -r _ _ w h <<<"$(geometry)"
    [[ "$w $h" == "$1 $2" ]]
}

check_window() {
    read -r x y w h <<<"$(geometry)"
    [[ "$w x $h" == "420 x 90" ]] || fail "size is $w x $h"
    local state extents
    state=$(xprop -id "$overlay" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_ABOVE* ]] || fail "not on top: $state"
    [[ $state == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "in the taskbar: $state"
    extents=$(xprop -id "$overlay" _NET_FRAME_EXTENTS)
    [[ $extents == *"= 0, 0, 0, 0" ]] || fail "decorated: $extents"
    [[ "$(xdotool getactivewindow)" == "$overlay" ]] || fail "not the active window"
}

# The panel sits at the window's top-left corner; its middle-left is always on it.
panel_point() {
    read -r x y _ _ <<<"$(geometry)"
    echo "$((x + 40)) $((y + 15))"
}
# The window's bottom-right corner lies beyond the panel, in the transparent area.
transparent_point() {
    read -r x y w h <<<"$(geometry)"
    echo "$((x + w - 10)) $((y + h - 10))"
}

drag_from() { # x y [dx dy]: a press there, dragged by (dx, dy) (default +100, +50) in small steps
    local sx=$1 sy=$2 dx=${3:-100} dy=${4:-50} i
    xdotool mousemove "$sx" "$sy"
    sleep 0.2
    xdotool mousedown 1
    for i in $(seq 1 20); do
        xdotool mousemove "$((sx + i * dx / 20))" "$((sy + i * dy / 20))"
        sleep 0.03
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
}

press_at() { # x y: the primary button goes down there
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
}
at() { # x y: whether the overlay's client area has its top-left corner there
    local x y
    read -r x y _ _ <<<"$(geometry)"
    [[ "$x $y" == "$1 $2" ]]
}
# follows_pointer px py x y: with the button held, the pointer at px,py puts the window at x,y. The
# window manager moves the window on pointer motion once it has taken the drag over, however late
# that is: the pointer nudges a pixel and back until the window stands there.
follows_pointer() {
    local i
    for i in $(seq 300); do
        xdotool mousemove "$(($1 + 1))" "$2" mousemove "$1" "$2"
        sleep 0.1
        at "$3" "$4" && return 0
    done
    fail "with the pointer at $1,$2 the window is at $(geometry), not $3 $4: the pressed point left the pointer"
}

menu_open() { menu_shown "$overlay_pid" "$overlay"; }
menu_closed() { ! menu_open; }
pressed_below() { # x y: whether a press at root x,y reached the xev window
    grep -q "root:($1,$2)" "$work/xev.log"
}

# panel_takes x y: a right click there opens the panel's menu (then closed again).
panel_takes() {
    xdotool mousemove "$1" "$2" click 3
    eventually menu_open || fail "a right click at $1,$2 opened no menu"
    xdotool key Escape
    eventually menu_closed || fail "the menu did not close"
}

# passes_through x y: a click there reaches the window below.
passes_through() {
    xdotool mousemove "$1" "$2" click 1
    eventually pressed_below "$1" "$2" || fail "a click at $1,$2 on the transparent margin did not pass through"
}

# on_display 0|1: whether the middle of the window's client area lies on DUMMY0 or on DUMMY1.
on_display() {
    local x w
    read -r x _ w _ <<<"$(geometry)"
    (((x + w / 2 >= 1920) == $1))
}

open_menu() { open_menu_at "$overlay_pid" "$overlay" $(panel_point); }

# The second display as scripts/test lays it out, whatever a case did to it.
second_display_back() { xrandr | grep -q '^DUMMY1 connected 1280x1024+1920+0'; }
restore_second_display() {
    xrandr --output DUMMY1 --mode 1280x1024_60 --pos 1920x0 && eventually second_display_back
}
second_display_off() { ! xrandr | grep -q '^DUMMY1 connected [0-9]'; }

# saved_at x y: whether the settings file holds x y as the last position.
saved_at() {
    local conf="$XDG_CONFIG_HOME/pellora/pellora.conf"
    grep -qx "lastX=$1" "$conf" && grep -qx "lastY=$2" "$conf"
}
saved_where_it_is() {
    local x y
    read -r x y _ _ <<<"$(geometry)"
    saved_at "$x" "$y"
}

# shape bounding|input: the overlay's shape rectangles, one "x y width height" a line.
shape() { "$shape_rectangles" "$1" "$overlay"; }
# Cut to the panel: its outline is its input region, which leaves out the window's corners.
cut_to_panel() {
    local input
    input=$(shape input)
    [[ "$(shape bounding)" == "$input" && "$input" != "0 0 $1 $2" ]]
}
whole_window() { [[ "$(shape bounding)" == "0 0 $1 $2" ]]; }
# pixel x y: the colour on the screen at root x,y, as six hexadecimal digits.
pixel() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -format "%[hex:u.p{$1,$2}]" info: | tr 'a-f' 'A-F'
}

# needs TOOL...: skips the case (status 77) unless every tool is installed.
needs() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || {
            echo "skipped: $tool is not installed (scripts/install-deps installs it)"
            exit 77
        }
    done
}

# Floated, not tiled: the window manager keeps the overlay at its own size without a title bar.
floated_by_i3() {
    i3-msg -t get_tree | jq -e --argjson id "$overlay" '[.. | objects | select(.window? == $id)][0] |
        (.floating | endswith("_on")) and .rect.width == 420 and .rect.height == 90 and .deco_rect.height == 0'
}
floated_by_sway() {
    swaymsg -t get_tree | jq -e '[.. | objects | select(.app_id? == "io.pellora.pellora")][0] |
        .type == "floating_con" and .rect.width == 420 and .rect.height == 90 and .deco_rect.height == 0'
}

# start_sway: sway on a headless output of its own, WAYLAND_DISPLAY and SWAYSOCK set to it. sway
# refuses to run as root: as root it runs as nobody, in a runtime directory of nobody's.
start_sway() {
    local runtime="$work/sway" as_user=()
    mkdir -m 0700 "$runtime"
    if ((EUID == 0)); then
        chown nobody: "$runtime"
        # nobody passes through the work directory to its own; pellora keeps a private one.
        chmod 0711 "$work"
        mkdir -m 0700 "$work/runtime"
        export XDG_RUNTIME_DIR="$work/runtime"
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    echo "output HEADLESS-1 resolution 1280x800" >"$work/sway.conf"
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$runtime" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/sway.conf" \
        >"$work/sway.log" 2>&1 &
    pids+=($!)
    eventually compgen -G "$runtime/sway-ipc.*.sock" || fail "sway did not start"
    SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n1)
    WAYLAND_DISPLAY=$(compgen -G "$runtime/wayland-[0-9]*" | grep -v '\.lock$' | head -n1)
    export SWAYSOCK WAYLAND_DISPLAY
    unset DISPLAY
    eventually swaymsg -t get_version || fail "sway does not answer on $SWAYSOCK"
}

# Waits for the overlay to leave with status 0.
expect_exit() {
    local status=0 i
    for i in $(seq 100); do
        kill -0 "$overlay_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$overlay_pid" 2>/dev/null && fail "still running after Quit"
    wait "$overlay_pid" || status=$?
    ((status == 0)) || fail "exited with status $status"
}

case "$case_name" in
window)
    start_x -screen 0 1280x800x24
    start_overlay
    check_window
    read -r x y _ _ <<<"$(geometry)"
    [[ "$x $y" == "430 355" ]] || fail "not centred: at $x $y"
    ;;
accessible)
    # A screen reader finds each readout by its name, the rate in it.
    start_x -screen 0 1280x800x24
    start_accessibility_bus
    start_overlay
    for readout in Download Upload; do
        accessible_tree wait --role label --name "^$readout [0-9]+\.[0-9] [KMG]?B/s\$" >/dev/null ||
            fail "the accessibility bus shows no $readout rate of the panel"
    done
    ;;
uncomposited)
    shape_rectangles=$3
    backdrop=3070B0
    start_x -screen 0 1280x800x24
    hsetroot -solid "#$backdrop"
    start_overlay
    read -r x y w h <<<"$(geometry)"
    eventually cut_to_panel "$w" "$h" ||
        fail "without a compositing manager the window is not cut to its panel: $(shape bounding)"
    # The backdrop shows around the panel and at its rounded corner, not black.
    for point in "$x $y" "$((x + w - 10)) $((y + h - 10))"; do
        colour=$(pixel $point)
        [[ "$colour" == "$backdrop" ]] || fail "at $point the screen shows $colour, not the backdrop $backdrop"
    done
    colour=$(pixel $(panel_point))
    [[ "$colour" != "$backdrop" ]] || fail "the panel does not show at $(panel_point)"

    xcompmgr >"$work/xcompmgr.log" 2>&1 &
    compositor=$!
    pids+=("$compositor")
    eventually whole_window "$w" "$h" ||
        fail "with a compositing manager the window is still cut: $(shape bounding)"
    kill "$compositor"
    wait "$compositor" || true
    eventually cut_to_panel "$w" "$h" ||
        fail "once the compositing manager stopped the window was not cut again: $(shape bounding)"
    ;;
i3)
    needs i3 i3-msg jq
    start_xvfb -screen 0 1280x800x24
    printf "# i3 config file (v4)\nfont pango:monospace 8\n" >"$work/i3.conf"
    i3 -c "$work/i3.conf" >"$work/i3.log" 2>&1 &
    pids+=($!)
    eventually i3-msg -t get_version || fail "i3 did not start on $DISPLAY"
    start_overlay
    eventually floated_by_i3 ||
        fail "i3 tiled the overlay: $(i3-msg -t get_tree | jq -c --argjson id "$overlay" '.. | objects | select(.window? == $id)')"
    # A utility window still ends pellora when the window manager closes it.
    i3-msg "[id=$overlay] kill"
    expect_exit
    ;;
sway)
    needs sway swaymsg jq
    start_sway
    QT_QPA_PLATFORM=wayland "$program" >"$work/overlay.log" 2>&1 &
    pids+=($!)
    eventually floated_by_sway ||
        fail "sway tiled the overlay: $(swaymsg -t get_tree | jq -c '.. | objects | select(.app_id? == "io.pellora.pellora")')"
    ;;
two-displays)
    use_two_displays
    # The pointer on each display in turn: DUMMY0 centred at 960,540, DUMMY1 at 1920+640,512.
    for placement in "900 500 960 540" "2500 500 2560 512"; do
        read -r px py cx cy <<<"$placement"
        xdotool mousemove "$px" "$py"
        start_overlay
        check_window
        read -r x y _ _ <<<"$(geometry)"
        [[ "$x $y" == "$((cx - 210)) $((cy - 45))" ]] ||
            fail "with the pointer at $px,$py: at $x $y, not centred on that display"
        stop_overlay
    done
    ;;
mixed-scale)
    use_two_displays
    start_below 3200x1080
    xdotool mousemove 900 500
    QT_SCREEN_SCALE_FACTORS="DUMMY0=1;DUMMY1=2" start_overlay
    # Points are logical offsets from the window's corner times the scale. The panel is about 33
    # logical pixels tall: 25 is on it, 50 beyond it, and 25 x 2 lies outside the panel at scale 1.
    drag_from $(panel_point) 1700 0
    eventually on_display 1 || fail "the drag did not take the window to the second display"
    eventually sized 840 180 ||
        fail "at scale 2 the window is $(geometry) (x y width height) in device pixels, not 420 x 90 logical ones"
    read -r x y w h <<<"$(geometry)"
    panel_takes "$((x + 80))" "$((y + 50))"
    # The window of one fixed size grows where it is, and may hang over the display's right edge:
    # the transparent area below the panel is on the display.
    passes_through "$((x + 80))" "$((y + h - 10))"
    if pressed_below "$((x + 80))" "$((y + 50))"; then fail "a click on the panel at scale 2 went through it"; fi

    # Back at scale 1, where the panel is half as tall as at scale 2.
    drag_from "$((x + 80))" "$((y + 50))" -1700 0
    eventually on_display 0 ||
        fail "the drag did not take the window back to the first display"
    eventually sized 420 90 || fail "back at scale 1 the window is $(geometry) (x y width height)"
    read -r x y w h <<<"$(geometry)"
    passes_through "$((x + 40))" "$((y + 50))"
    panel_takes "$((x + 40))" "$((y + 15))"
    passes_through "$((x + 40))" "$((y + 60))"
    if pressed_below "$((x + 40))" "$((y + 15))"; then fail "a click on the panel at scale 1 went through it"; fi
    ;;
drag)
    start_x -screen 0 1280x800x24
    start_overlay
    # The pressed point stays under the pointer: the window moves by exactly the pointer's motion,
    # the pixels before the drag distance was reached included, in small steps or one fast jump.
    read -r x0 y0 _ _ <<<"$(geometry)"
    read -r px py <<<"$(panel_point)"
    press_at "$px" "$py"
    for i in $(seq 1 20); do
        xdotool mousemove "$((px + i * 5))" "$((py + i * 5 / 2))"
        sleep 0.03
    done
    follows_pointer "$((px + 100))" "$((py + 50))" "$((x0 + 100))" "$((y0 + 50))"
    xdotool mouseup 1
    eventually at "$((x0 + 100))" "$((y0 + 50))" || fail "the release left the window at $(geometry)"

    read -r x0 y0 _ _ <<<"$(geometry)"
    read -r px py <<<"$(panel_point)"
    press_at "$px" "$py"
    xdotool mousemove "$((px - 150))" "$((py + 60))"
    follows_pointer "$((px - 150))" "$((py + 60))" "$((x0 - 150))" "$((y0 + 60))"
    follows_pointer "$((px - 160))" "$((py + 40))" "$((x0 - 160))" "$((y0 + 40))"
    xdotool mouseup 1
    eventually at "$((x0 - 160))" "$((y0 + 40))" || fail "the release left the window at $(geometry)"
    ;;
click-through)
    start_x -screen 0 1280x800x24
    start_below 1280x780
    start_overlay
    read -r x0 y0 _ _ <<<"$(geometry)"
    drag_from $(transparent_point)
    # A press goes to one client only: once xev has it, the overlay never saw the drag.
    eventually grep -q ButtonPress "$work/xev.log" || fail "the press on the transparent area never reached the window below"
    read -r x1 y1 _ _ <<<"$(geometry)"
    [[ "$x0 $y0" == "$x1 $y1" ]] || fail "a drag on the transparent area moved the window to $x1 $y1"
    # A click on the panel, then one on xev away from the overlay: the server delivers presses in
    # order, so once the second has reached xev the first would have too.
    read -r px py <<<"$(panel_point)"
    xdotool mousemove "$px" "$py" click 1 mousemove 100 100 click 1
    eventually pressed_below 100 100 || fail "a click on xev at 100,100 did not reach it"
    if pressed_below "$px" "$py"; then fail "a click on the panel went through it"; fi
    ;;
quit)
    start_x -screen 0 1280x800x24
    start_overlay
    open_menu
    # Quit is the menu's last item: Up from the top wraps round to it.
    xdotool key Up Return
    expect_exit
    ;;
living)
    start_x -screen 0 1280x800x24
    start_overlay
    entry="$XDG_CONFIG_HOME/autostart/io.pellora.pellora.desktop"
    open_menu
    xdotool key Down Return # Start at login
    eventually test -f "$entry" || fail "ticking Start at login wrote no $entry"
    grep -qx "Exec=$program" "$entry" || fail "the entry does not start $program: $(cat "$entry")"
    grep -qx "TryExec=$program" "$entry" || fail "the entry does not try $program: $(cat "$entry")"
    open_menu
    xdotool key Down Return
    eventually test ! -e "$entry" || fail "unticking Start at login left $entry"
    open_menu
    xdotool key Down Down Return # Remember position
    eventually grep -q "rememberPosition=true" "$XDG_CONFIG_HOME/pellora/pellora.conf" ||
        fail "Remember position was not saved"
    drag_from $(panel_point)
    read -r x1 y1 _ _ <<<"$(geometry)"
    [[ "$x1 $y1" != "430 355" ]] || fail "the drag did not move the window"
    eventually saved_at "$x1" "$y1" ||
        fail "the end of the drag did not save $x1 $y1: $(cat "$XDG_CONFIG_HOME/pellora/pellora.conf")"
    open_menu
    xdotool key Up Return
    expect_exit
    start_overlay
    read -r x2 y2 _ _ <<<"$(geometry)"
    [[ "$x2 $y2" == "$x1 $y1" ]] || fail "opened at $x2 $y2, not where it was left ($x1 $y1)"
    ;;
remembered-edge)
    start_x -screen 0 1280x800x24
    # The panel at its widest is well under 400 x 60: at 880,740 it lies wholly in the display's
    # bottom-right corner though the 420 x 90 window hangs over both edges. At 1200,400 the panel
    # would be mostly off the right edge.
    conf="$XDG_CONFIG_HOME/pellora/pellora.conf"
    mkdir -p "${conf%/*}"
    for place in "880 740 880 740" "1200 400 430 355"; do
        read -r lx ly ex ey <<<"$place"
        printf '[window]\nrememberPosition=true\nlastX=%s\nlastY=%s\n' "$lx" "$ly" >"$conf"
        start_overlay
        at "$ex" "$ey" || fail "remembered at $lx $ly, it opened at $(geometry), not at $ex $ey"
        stop_overlay
    done
    ;;
remembered-display)
    use_two_displays
    # Other cases share this server: the second display comes back however this one ends.
    trap 'restore_second_display || echo "FAIL: DUMMY1 is not back at 1920,0" >&2; cleanup' EXIT
    conf="$XDG_CONFIG_HOME/pellora/pellora.conf"
    xdotool mousemove 2500 500
    start_overlay
    eventually on_display 1 || fail "with the pointer on the second display it opened at $(geometry)"
    open_menu
    xdotool key Down Down Return # Remember position
    eventually grep -q "rememberPosition=true" "$conf" || fail "Remember position was not saved"
    read -r x0 y0 _ _ <<<"$(geometry)"
    drag_from $(panel_point)
    # Once the window has settled, where it is is saved.
    eventually saved_where_it_is || fail "the end of the drag did not save $(geometry): $(cat "$conf")"
    # The menu opens only once the window manager has let go of the pointer: the drag is over.
    open_menu
    read -r x1 y1 _ _ <<<"$(geometry)"
    [[ "$x1 $y1" != "$x0 $y0" ]] || fail "the drag did not move the window from $x0 $y0"
    on_display 1 || fail "the drag took the window off the second display, to $x1 $y1"
    xdotool key Up Return # Quit
    expect_exit
    saved_at "$x1" "$y1" || fail "quitting at $x1 $y1 saved another place: $(cat "$conf")"

    # Centring would put it on the first display: it comes back to the second.
    xdotool mousemove 900 500
    start_overlay
    read -r x2 y2 _ _ <<<"$(geometry)"
    [[ "$x2 $y2" == "$x1 $y1" ]] || fail "opened at $x2 $y2, not where it was left on the second display ($x1 $y1)"
    open_menu
    xdotool key Up Return
    expect_exit
    saved_at "$x1" "$y1" || fail "quitting where it opened changed the saved place: $(cat "$conf")"

    xrandr --output DUMMY1 --off
    eventually second_display_off || fail "DUMMY1 did not switch off: $(xrandr)"
    xdotool mousemove 900 500
    start_overlay
    read -r x3 y3 _ _ <<<"$(geometry)"
    [[ "$x3 $y3" == "750 495" ]] ||
        fail "with the second display off it opened at $x3 $y3, not centred on the first (750 495)"
    stop_overlay

    restore_second_display || fail "DUMMY1 is not back at 1920,0: $(xrandr)"
    trap cleanup EXIT
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "e2e $case_name: ok"
