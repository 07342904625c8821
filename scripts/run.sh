#!/usr/bin/env bash
# Sets everything up, builds, and starts Quenlow on its bundled stand-in
# servers.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

step "Checking the packages Quenlow needs"
bash "$QUENLOW_ROOT/scripts/setup.sh"
configure_and_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo

bin="$QUENLOW_ROOT/build/release/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    fail "No display to show the window on: run this from a desktop session, or under 'xvfb-run -a'."
fi
# The picture is read from the working folder; the samples sit beside the
# program.
cd "$bin"
step "Starting Quenlow (from $bin)"
exec ./quenlow
