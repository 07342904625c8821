# Shared by the scripts: progress lines and failing with a clear message.
# Sourced, not run.

QUENLOW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUENLOW_LOGS="$QUENLOW_ROOT/build/logs"
mkdir -p "$QUENLOW_LOGS"

step() {
    printf '==> %s\n' "$*"
}

# Prints the message; given a log, also the lines of it that name an error
# (or its last 40 lines when none does) and where the whole log is. Ends the
# script.
fail() {
    printf '\nFAILED: %s\n' "$1" >&2
    if [ -n "${2:-}" ] && [ -f "$2" ]; then
        printf -- '--- last lines of %s ---\n' "$2" >&2
        grep -E -m 40 'error|Error|FAILED|undefined reference' "$2" >&2 || tail -n 40 "$2" >&2
        printf -- '--- full log: %s\n' "$2" >&2
    fi
    exit 1
}

# Runs a command with its output in a log file, showing none of it; returns
# 1 when the command fails, and the caller passes the log to fail, which
# shows the lines of it that tell why.
logged() {
    local log="$1"
    shift
    if ! "$@" >"$log" 2>&1; then
        return 1
    fi
}

jobs_count() {
    nproc 2>/dev/null || echo 2
}

configure_and_build() {
    local name="$1"
    shift
    local folder="$QUENLOW_ROOT/build/$name"
    step "Configuring the $name build in build/$name"
    logged "$QUENLOW_LOGS/configure-$name.log" cmake -S "$QUENLOW_ROOT" -B "$folder" -G Ninja "$@" ||
        fail "CMake could not configure the $name build." "$QUENLOW_LOGS/configure-$name.log"
    step "Building ($name, $(jobs_count) jobs); log in build/logs/build-$name.log"
    logged "$QUENLOW_LOGS/build-$name.log" cmake --build "$folder" --parallel "$(jobs_count)" ||
        fail "The $name build failed." "$QUENLOW_LOGS/build-$name.log"
}
