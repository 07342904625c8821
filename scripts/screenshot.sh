#!/usr/bin/env bash
# Takes the README's screenshots: docs/quenlow.png, Quenlow from
# build/release/bin beside the stand-in Word and Excel after a few clicks,
# and docs/screens/*.png, the screen after each of several buttons (the grid
# from Excel, the page setup, the picture in its frame, the shaded table),
# on a private Xvfb display with a window manager, with a registry and
# running-object table of its own. Needs xvfb, openbox, xdotool, x11-apps
# and netpbm; builds the release build when it is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bin="$QUENLOW_ROOT/build/release/bin"
output="${1:-$QUENLOW_ROOT/docs/quenlow.png}"

if [ "${QUENLOW_SCREENSHOT_INSIDE:-}" != 1 ]; then
    for tool in xvfb-run openbox xdotool xwd xwdtopnm pnmtopng; do
        command -v "$tool" >/dev/null ||
            fail "$tool is missing: apt-get install xvfb openbox xdotool x11-apps netpbm"
    done
    if [ ! -x "$bin/quenlow" ] || [ ! -x "$bin/quenlow-word" ] || [ ! -x "$bin/quenlow-excel" ]; then
        configure_and_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    step "Taking the screenshot under Xvfb"
    # The window now and then does not come up on a display just started;
    # a fresh display is tried then.
    for attempt in 1 2 3; do
        if QUENLOW_SCREENSHOT_INSIDE=1 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
            bash "${BASH_SOURCE[0]}" "$output"; then
            exit 0
        fi
        step "Attempt $attempt failed"
    done
    fail "No screenshot taken."
fi

# From here on: inside the private display.
runtime="$(mktemp -d /tmp/quenlow-screenshot.XXXXXX)"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
unset QUENLOW_COM_REGISTRY
started=()

finish() {
    # The servers this run started are listed in its running-object table.
    local entry
    for entry in "$runtime"/quenlow-com/*.*; do
        [ -e "$entry" ] && started+=("${entry##*.}")
    done
    local process
    for process in "${started[@]}"; do
        kill "$process" 2>/dev/null || true
    done
    rm -rf "$runtime"
}
trap finish EXIT

openbox >/dev/null 2>&1 &
started+=("$!")

# Waits for a window whose name matches, and prints its id.
window_named() {
    local pattern="$1" deadline=$((SECONDS + 20)) found
    while [ "$SECONDS" -lt "$deadline" ]; do
        if found="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)" && [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    fail "No window named '$pattern' appeared." "$runtime/quenlow.log"
}

# Clicks the main window at a control's centre, in its client coordinates.
click() {
    xdotool mousemove --window "$main" "$1" "$2" click 1
    # Each click runs to its end before the window takes input again: wait
    # until the window answers to input (it ignores it while it waits).
    sleep 1
}

# The picture is read from the working folder; the samples sit beside the
# program.
screens="$(dirname "$output")/screens"
mkdir -p "$screens"

# The whole screen as it is now, with the window named so in front.
shot() {
    local name="$1" front="${2:-}"
    if [ -n "$front" ]; then
        xdotool windowactivate "$(window_named "$front")" 2>/dev/null || true
        sleep 1
    fi
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$screens/$name.png.new"
    mv "$screens/$name.png.new" "$screens/$name.png"
    step "Wrote $screens/$name.png"
}

cd "$bin"
./quenlow >"$runtime/quenlow.log" 2>&1 &
started+=("$!")
main="$(window_named '^Quenlow$')"

click 250 426  # From Excel: the sample's cells in the grid
shot grid '^Quenlow$'
click 88 426   # To Excel: a new Excel with its one-sheet workbook
click 176 23   # Launch Word
click 169 56   # Open document (Word Application)
click 169 108  # Search and Replace (X-Man to M_A_T_R_I_X)
click 169 244  # Statistics of document
click 169 134  # Page Setup: a 10 cm landscape sheet with its margins
shot page-setup '^3\.doc'
click 251 218  # Pictures 2 (Frames): the picture in its frame, the text beside it
shot frame '^opit\.doc'
click 169 270  # Table (Rows and Columns): the new table, shaded
shot table '^tables\.doc'

# Quenlow on the left, Word's document windows cascaded at the top right,
# Excel's workbook below them.
xdotool windowmove "$main" 10 40
offset=0
for document in $(xdotool search --onlyvisible --name '\.doc' 2>/dev/null); do
    xdotool windowsize "$document" 820 360 windowmove "$document" $((400 + offset)) $((30 + offset))
    offset=$((offset + 30))
done
excel="$(window_named 'Book1')"
xdotool windowsize "$excel" 820 300 windowmove "$excel" 400 480
xdotool windowactivate "$main" 2>/dev/null || true
sleep 1

mkdir -p "$(dirname "$output")"
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$output.new"
mv "$output.new" "$output"
step "Wrote $output"
