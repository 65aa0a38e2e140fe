#!/usr/bin/env bash
# run_installed.sh (--build BUILD_DIR | --deb PACKAGE) --version VERSION --libdir DIR [--foreign PATH]...
#
# Installs pellora into a temporary root, with `cmake --install --strip` from BUILD_DIR or by
# unpacking PACKAGE with dpkg-deb -x, and checks what is there: exactly the files of
# installed_files.txt, with the private libraries in DIR (relative to the prefix), the RUNPATHs, no
# file naming a --foreign PATH (the source or build tree), no ldconfig call in a package's
# maintainer scripts, the desktop entry (one main category), metadata, icons and manual page against
# their validators, and then that pellora from there says VERSION, maps its 420x90 window on
# $DISPLAY, with a settings and runtime directory of its own and the App library loaded from the
# install, and that its Start at login writes an autostart entry that tries the installed program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)"

build_dir="" deb="" version="" libdir="" foreign=()
while (($#)); do
    case "$1" in
        --build) build_dir="$2" ;;
        --deb) deb="$2" ;;
        --version) version="$2" ;;
        --libdir) libdir="$2" ;;
        --foreign) foreign+=("$2") ;;
        *) echo "usage: ${0##*/} (--build DIR | --deb FILE) --version VERSION --libdir DIR [--foreign PATH]..." >&2; exit 2 ;;
    esac
    shift 2
done
[[ -n "$version" && -n "$libdir" && (-n "$build_dir" || -n "$deb") ]] || { echo "${0##*/}: missing arguments" >&2; exit 2; }

# The work directory, fail, eventually and the processes to stop on exit.
source "$here/../host/e2e/lib.sh"
work="$(cd "$work" && pwd -P)"

root="$work/root"
if [[ -n "$build_dir" ]]; then
    # Every rule is in the default component; naming it makes the install list its files in
    # install_manifest_Unspecified.txt, leaving the install_manifest.txt of a user's own install alone.
    cmake --install "$build_dir" --prefix "$root/usr" --strip --component Unspecified >"$work/install.log" ||
        fail "cmake --install failed"
else
    dpkg-deb -x "$deb" "$root" || fail "cannot unpack $deb"
fi
prefix="$root/usr"

# Exactly the program, its two libraries and its data: no tests, benchmarks or static libraries.
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
sed "s|^LIBDIR/|$libdir/|" "$here/installed_files.txt" | LC_ALL=C sort | diff -u - "$work/files" >&2 ||
    fail "installed files differ (- expected, + installed)"

runpath() { readelf -d "$prefix/$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\1 \2/p'; }
[[ "$(runpath bin/pellora)" == "RUNPATH \$ORIGIN/../$libdir" ]] || fail "bin/pellora: '$(runpath bin/pellora)'"
[[ "$(runpath "$libdir/libpellora_app.so")" == 'RUNPATH $ORIGIN' ]] ||
    fail "libpellora_app.so: '$(runpath "$libdir/libpellora_app.so")'"
[[ -z "$(runpath "$libdir/libpellora_toolkit.so")" ]] ||
    fail "libpellora_toolkit.so: '$(runpath "$libdir/libpellora_toolkit.so")'"
[[ -z "$(runpath "$libdir/libpellora_history.so")" ]] ||
    fail "libpellora_history.so: '$(runpath "$libdir/libpellora_history.so")'"
# Only the history module links SQLite.
for binary in bin/pellora "$libdir/libpellora_app.so" "$libdir/libpellora_toolkit.so"; do
    if readelf -d "$prefix/$binary" | grep -q 'NEEDED.*libsqlite3'; then
        fail "$binary links libsqlite3"
    fi
done

# The private libraries are in no folder that ldconfig searches, so the package runs no ldconfig.
if [[ -n "$deb" ]]; then
    dpkg-deb -e "$deb" "$work/control" || fail "cannot read the control files of $deb"
    if calling="$(grep -l ldconfig "$work/control"/*)"; then
        fail "these call ldconfig: $calling"
    fi
fi

for path in "${foreign[@]}"; do
    if referring="$(grep -rlF -- "$path" "$root")"; then
        fail "these name $path: $referring"
    fi
done

desktop_entry="$prefix/share/applications/io.pellora.pellora.desktop"
desktop-file-validate "$desktop_entry" >"$work/desktop.log" 2>&1 || { cat "$work/desktop.log" >&2; fail "desktop entry"; }
if grep -v ': hint: ' "$work/desktop.log" | grep -q .; then
    cat "$work/desktop.log" >&2
    fail "desktop-file-validate complained"
fi
# A menu lists an entry under each of its main categories: it has one.
categories="$(sed -n 's/^Categories=//p' "$desktop_entry")"
main_categories="$(tr ';' '\n' <<<"$categories" |
    grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)"
[[ "$main_categories" == 1 ]] || fail "the desktop entry has $main_categories main categories: $categories"
appstreamcli validate --no-net --no-color "$prefix/share/metainfo/io.pellora.pellora.metainfo.xml" >&2 ||
    fail "AppStream metadata"
appstreamcli validate-tree --no-net --no-color "$root" >&2 || fail "AppStream tree"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/io.pellora.pellora.metainfo.xml" ||
    fail "the metadata names no release $version"

for size in 48 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/io.pellora.pellora.png"
    [[ "$(identify -format '%m %wx%h' "$icon")" == "PNG ${size}x${size}" ]] || fail "$icon is not a ${size}px PNG"
done

manual="$prefix/share/man/man1/pellora.1.gz"
if ! zcat "$manual" | groff -ww -z -man 2>"$work/groff.log" || [[ -s "$work/groff.log" ]]; then
    cat "$work/groff.log" >&2
    fail "groff warns about the manual page"
fi
MANWIDTH=80 man --warnings -l "$manual" 2>"$work/man.log" | grep -q "pellora $version" ||
    fail "man -l does not render the page for $version"
[[ ! -s "$work/man.log" ]] || { cat "$work/man.log" >&2; fail "man -l warns"; }

# The program as a user's session starts it, with nothing pointing it at the build. run replaces
# the shell it runs in, so that a background run's $! is the program's own process: call it in a
# subshell only.
mkdir -m 0700 "$work/runtime" "$work/config"
run() {
    exec env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
        QT_QPA_PLATFORM=xcb "$prefix/bin/pellora" "$@"
}
said="$(run --version 2>&1)" || fail "--version exited with $?: $said"
[[ "$said" == "pellora $version" ]] || fail "--version said '$said'"
# --usage loads the history module from the library folder: SQLite itself finds the file damaged.
mkdir -m 0700 -p "$work/data/pellora"
printf 'not a database %.0s' {1..300} >"$work/data/pellora/usage.sqlite3"
said="$(XDG_DATA_HOME="$work/data" run --usage 2>&1)" && fail "--usage over a damaged file exited with 0"
[[ "$said" == "pellora: the usage history $work/data/pellora/usage.sqlite3 is damaged ("*")" ]] ||
    fail "--usage said '$said'"

run >"$work/pellora.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
shown() { xdotool search --onlyvisible --pid "$program_pid" --name '^pellora$' | head -n1 | grep .; }
eventually shown || fail "the window did not show"
window="$(shown)"
size="$(xwininfo -id "$window" | awk '/^  Width/{w=$NF} /^  Height/{h=$NF} END{print w "x" h}')"
[[ "$size" == "420x90" ]] || fail "the window is $size"

loaded="$(grep -o '/[^ ]*libpellora_[a-z]*\.so' "/proc/$program_pid/maps" | sort -u)"
[[ "$loaded" == "$prefix/$libdir/libpellora_app.so"$'\n'"$prefix/$libdir/libpellora_toolkit.so" ]] ||
    fail "loaded: $loaded"
# Without the usage history SQLite is not loaded.
if grep -q 'libsqlite3' "/proc/$program_pid/maps"; then
    fail "libsqlite3 is loaded while no history is kept"
fi

# Start at login, the menu's first item, writes an entry that a session skips once the program is gone.
read -r x y <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')"
open_menu_at "$program_pid" "$window" "$((x + 40))" "$((y + 15))"
xdotool key Down Return
autostart="$work/config/autostart/io.pellora.pellora.desktop"
eventually test -f "$autostart" || fail "Start at login wrote no $autostart"
grep -qx "TryExec=$prefix/bin/pellora" "$autostart" || fail "the autostart entry tries no $prefix/bin/pellora: $(cat "$autostart")"
desktop-file-validate "$autostart" >"$work/autostart.log" 2>&1 || fail "autostart entry"
if grep -v ': hint: ' "$work/autostart.log" | grep -q .; then
    fail "desktop-file-validate complained about the autostart entry"
fi
echo "installed pellora $version: ok"
