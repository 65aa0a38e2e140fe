#!/usr/bin/env bash
# run_installed.sh (--build BUILD_DIR | --deb PACKAGE) --version VERSION [--foreign PATH]...
#
# Installs pellora into a temporary root, with `cmake --install --strip` from BUILD_DIR or by
# unpacking PACKAGE with dpkg-deb -x, and checks what is there: exactly the files of
# installed_files.txt, the RUNPATHs, no file naming a --foreign PATH (the source or build tree),
# the desktop entry, metadata, icons and manual page against their validators, and then that
# pellora from there says VERSION and maps its 420x90 window on $DISPLAY, with a settings and
# runtime directory of its own and the App library loaded from the install.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)"

build_dir="" deb="" version="" foreign=()
while (($#)); do
    case "$1" in
        --build) build_dir="$2" ;;
        --deb) deb="$2" ;;
        --version) version="$2" ;;
        --foreign) foreign+=("$2") ;;
        *) echo "usage: ${0##*/} (--build DIR | --deb FILE) --version VERSION [--foreign PATH]..." >&2; exit 2 ;;
    esac
    shift 2
done
[[ -n "$version" && (-n "$build_dir" || -n "$deb") ]] || { echo "${0##*/}: missing arguments" >&2; exit 2; }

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
LC_ALL=C sort "$here/installed_files.txt" | diff -u - "$work/files" >&2 || fail "installed files differ (- expected, + installed)"

runpath() { readelf -d "$prefix/$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\1 \2/p'; }
[[ "$(runpath bin/pellora)" == 'RUNPATH $ORIGIN/../lib/pellora' ]] || fail "bin/pellora: '$(runpath bin/pellora)'"
[[ "$(runpath lib/pellora/libpellora_app.so)" == 'RUNPATH $ORIGIN' ]] ||
    fail "libpellora_app.so: '$(runpath lib/pellora/libpellora_app.so)'"
[[ -z "$(runpath lib/pellora/libpellora_toolkit.so)" ]] ||
    fail "libpellora_toolkit.so: '$(runpath lib/pellora/libpellora_toolkit.so)'"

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

run >"$work/pellora.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
shown() { xdotool search --onlyvisible --pid "$program_pid" --name '^pellora$' | head -n1 | grep .; }
eventually shown || fail "the window did not show"
window="$(shown)"
size="$(xwininfo -id "$window" | awk '/^  Width/{w=$NF} /^  Height/{h=$NF} END{print w "x" h}')"
[[ "$size" == "420x90" ]] || fail "the window is $size"

loaded="$(grep -o '/[^ ]*libpellora_[a-z]*\.so' "/proc/$program_pid/maps" | sort -u)"
[[ "$loaded" == "$prefix/lib/pellora/libpellora_app.so"$'\n'"$prefix/lib/pellora/libpellora_toolkit.so" ]] ||
    fail "loaded: $loaded"
echo "installed pellora $version: ok"
