#!/usr/bin/env bash
# Sets everything up and runs every test: a plain build and one under
# AddressSanitizer and UndefinedBehaviorSanitizer, each under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

step "Checking the packages Quenlow needs"
bash "$QUENLOW_ROOT/scripts/setup.sh"

step "Checking the includes against the layers and the formatting of the C++ files"
python3 "$QUENLOW_ROOT/scripts/check_layers.py" "$QUENLOW_ROOT" ||
    fail "An include crosses the layers (see the lines above)."
git -C "$QUENLOW_ROOT" ls-files -z '*.cpp' '*.h' | (cd "$QUENLOW_ROOT" && xargs -0 clang-format --dry-run -Werror) ||
    fail "C++ files differ from .clang-format (see the lines above; clang-format -i fixes them)."

run_tests() {
    local name="$1"
    local folder="$QUENLOW_ROOT/build/$name"
    step "Running the tests of the $name build under Xvfb"
    # Each test gets a private runtime folder from its fixture; this one
    # keeps stray servers of a failed run away from the user's own.
    local runtime
    runtime="$(mktemp -d /tmp/quenlow-test-runtime.XXXXXX)"
    chmod 700 "$runtime"
    if ! XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        ctest --test-dir "$folder" --no-tests=error --output-on-failure --parallel "$(jobs_count)" --timeout 300; then
        rm -rf "$runtime"
        fail "Tests of the $name build failed (see the output above)."
    fi
    rm -rf "$runtime"
}

run_python_tests() {
    local folder="$QUENLOW_ROOT/build/release"
    local log="$QUENLOW_LOGS/python-tests.log"
    step "Running the Python tests of the release build under Xvfb; log in build/logs/python-tests.log"
    local runtime
    runtime="$(mktemp -d /tmp/quenlow-test-runtime.XXXXXX)"
    chmod 700 "$runtime"
    if ! XDG_RUNTIME_DIR="$runtime" PYTHONPATH="$folder/python" QUENLOW_BUILD="$folder" \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        /usr/bin/python3 -m pytest -q -p no:cacheprovider "$QUENLOW_ROOT/tests/python" >"$log" 2>&1; then
        rm -rf "$runtime"
        tail -n 60 "$log" >&2
        fail "The Python tests failed (see the output above)."
    fi
    rm -rf "$runtime"
    # pytest's closing summary line.
    tail -n 1 "$log"
}

configure_and_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests release
run_python_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$QUENLOW_ROOT/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$QUENLOW_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
configure_and_build sanitize -DCMAKE_BUILD_TYPE=Debug -DQUENLOW_SANITIZE=ON -DQUENLOW_BUILD_BENCH=OFF
run_tests sanitize

step "All tests passed."
