#!/usr/bin/env bash
# Builds the Debian package with scripts/package and checks it as dpkg-deb -x unpacks it
# (run_installed.sh), running the program on a private Xvfb with openbox and a session bus.
set -euo pipefail
# shellcheck source=scripts/lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

deb="$("$PELLORA_ROOT/scripts/package" | tail -n1)"
[[ -f "$deb" ]] || die "scripts/package printed no package path"

stop_session_on_exit
start_x_session 1280x800x24
start_session_bus
start_window_manager
# The private libraries go to the multiarch library folder, where ldconfig does not look.
"$PELLORA_ROOT/tests/install/run_installed.sh" --deb "$deb" --version "$(dpkg-deb -f "$deb" Version)" \
    --libdir "lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pellora" \
    --foreign "$PELLORA_ROOT" --foreign "$(pellora_build_dir)"
