#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them:
#   bash scripts/fuzz.sh remote_frame_fuzzer|word_rtf_fuzzer|excel_reader_fuzzer [seconds]
# The corpus grows in build/fuzz/corpus/<target>; crashes land in the
# current folder as crash-*.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

target="${1:-}"
seconds="${2:-600}"
case "$target" in
remote_frame_fuzzer | word_rtf_fuzzer | excel_reader_fuzzer) ;;
*) fail "Name a fuzzer: remote_frame_fuzzer, word_rtf_fuzzer or excel_reader_fuzzer." ;;
esac
command -v clang++ >/dev/null || fail "clang is missing: apt-get install clang"

folder="$QUENLOW_ROOT/build/fuzz"
step "Configuring the fuzzing build (clang) in build/fuzz"
logged "$QUENLOW_LOGS/configure-fuzz.log" env CC=clang CXX=clang++ cmake -S "$QUENLOW_ROOT" -B "$folder" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOW_FUZZ=ON -DQUENLOW_BUILD_TESTS=ON -DQUENLOW_BUILD_BENCH=OFF ||
    fail "CMake could not configure the fuzzing build." "$QUENLOW_LOGS/configure-fuzz.log"
step "Building $target"
logged "$QUENLOW_LOGS/build-fuzz.log" cmake --build "$folder" --target "$target" --parallel "$(jobs_count)" ||
    fail "The fuzzer did not build." "$QUENLOW_LOGS/build-fuzz.log"

corpus="$folder/corpus/$target"
mkdir -p "$corpus"
seeds=()
options=(-max_total_time="$seconds" -print_final_stats=1)
case "$target" in
remote_frame_fuzzer)
    seeds=("$QUENLOW_ROOT/tests/fuzz/remote_frames")
    options+=(-max_len=8192)
    ;;
word_rtf_fuzzer)
    seeds=("$QUENLOW_ROOT/samples" "$QUENLOW_ROOT/tests/servers/word/fixtures")
    options+=(-dict="$QUENLOW_ROOT/tests/fuzz/word_rtf.dict")
    ;;
excel_reader_fuzzer)
    seeds=("$QUENLOW_ROOT/tests/servers/excel/fixtures")
    export LSAN_OPTIONS="suppressions=$QUENLOW_ROOT/tests/fuzz/excel_reader.lsan.supp"
    ;;
esac
step "Fuzzing $target for $seconds s"
"$folder/fuzz/$target" "${options[@]}" "$corpus" "${seeds[@]}"
