#!/usr/bin/env bash
# The test command: installs what is missing, builds the builds and runs
# every test (native under sanitizers and fuzzers, the Windows suite under
# Wine). The win32 tree always builds; its suite runs under 32-bit Wine, under
# qemu-user emulation where this kernel refuses 32-bit programs
# (scripts/i386-emulation.sh), or, where neither works, from the x86-64 build
# of the same tree under wine64 (LUMIVEX_WINDOWS_RUNNER=wine, emulation or
# wine64 forces the choice).
source "$(dirname "$0")/common.sh"
source "$LUMIVEX_ROOT/scripts/configure.sh"

"$LUMIVEX_ROOT/scripts/install-packages.sh" native win32
choose_windows_build
build_native
build_windows win32
if [ "$LUMIVEX_WINDOWS_BUILD" = win64 ]; then
    build_windows win64
fi
tree=$(windows_tree "$LUMIVEX_WINDOWS_BUILD")

status=0
# The native tests (mostly the fuzzers' bounded runs, all processor) run
# beside the Windows suite (mostly waiting on windows, sound and Wine); their
# report follows the suite's. One processor for them, so the timing of the
# Windows tests is not starved.
native_report=$(mktemp)
trap 'rm -f "$native_report"' EXIT
ctest --test-dir "$LUMIVEX_ROOT/build/native" -j 1 --output-on-failure >"$native_report" 2>&1 &
native_pid=$!

echo "== win32 tests (Wine, $LUMIVEX_WINDOWS_BUILD build$([ "$LUMIVEX_I386_EMULATION_NEEDED" = 1 ] && echo ", under qemu-user emulation"))"
# One Wine server serves the whole run. The tests that fail run once more;
# any test that needed that second run is named in the summary, and a test
# that fails twice fails the run.
windows_ctest() {
    local ctest=("$LUMIVEX_ROOT/scripts/windows-ctest.sh" "$tree" -j "$(nproc)" --output-on-failure "$@")
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        run_windows_side "${ctest[@]}"
    else
        run_windows_side xvfb-run -a -s "-screen 0 1280x1024x24" "${ctest[@]}"
    fi
}
retried=
if ! windows_ctest -LE single; then
    failed=$(cut -d: -f2- "$tree/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true)
    retried=$(echo $failed)
    # A failed suite runs again a test per process (its tests labelled
    # "single"); any other failed test runs again as it was.
    suites=() others=()
    for name in $failed; do
        pattern="^${name//./\\.}"
        if ctest --test-dir "$tree" -N -L single -R "$pattern\\." | grep -q "Test *#"; then
            suites+=("$pattern")
        else
            others+=("$pattern\$")
        fi
    done
    # A failed run that names no failed test (CTest itself failed) fails.
    [ -n "$failed" ] || status=1
    echo "== win32 tests: once more for the tests that failed: $retried"
    join() { local IFS='|'; echo "$*"; }
    if [ ${#suites[@]} -gt 0 ]; then
        windows_ctest -L single -R "($(join "${suites[@]}"))\\." || status=1
    fi
    if [ ${#others[@]} -gt 0 ]; then
        windows_ctest -LE single -R "($(join "${others[@]}"))" || status=1
    fi
fi
WINEPREFIX="$tree/wineprefix" wineserver -k 2>/dev/null || true

echo "== native tests"
wait "$native_pid" || status=1
cat "$native_report"

if [ -n "$retried" ]; then
    echo "lumivex: tests that failed and then passed on their second run (flaky; find why): $retried" >&2
fi
if [ $status = 0 ]; then
    echo "lumivex: all tests passed$([ -n "$retried" ] && echo ", some only on their second run")"
else
    echo "lumivex: some tests failed (see the summaries above)" >&2
fi
exit $status
