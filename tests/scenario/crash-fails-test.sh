#!/usr/bin/env bash
# A crash fails the run that started it: a game whose module writes through
# a null pointer in an entry crashes the host; the wine-run command that the
# tests run every Windows program with must end in failure and say so,
# whatever exit status Wine gives the crashed process.
# Arguments: the test game folder and the wine-run script.
set -uo pipefail
game_source=$1
wine_run=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$game_source"/. "$work"
fail() { echo "crash-fails-test: $*" >&2; exit 1; }

printf '[setting]\r\nCLASS=LumivexCrash%s\r\nTITLE=Lumivex Crash\r\n[release]\r\nscenario=crash.dll\r\nentry=writeThroughNull\r\n' "$$" \
    >"$work/Lumivex.ini"
status=0
output=$(cd "$work" && LUMIVEX_MESSAGE_LOG=messages.txt timeout 300 "$wine_run" Lumivex.exe 2>&1) || status=$?
grep -qx "writing through null" "$work/trace.txt" 2>/dev/null || fail "the crashing entry did not run; output:
$output"
[ $status != 0 ] || fail "the host crashed, yet the run ended with status 0; output:
$output"
[ $status != 124 ] || fail "the crashed host did not end within 300 s"
grep -q "wine-run: .* crashed" <<<"$output" || fail "the run failed ($status) without naming the crash; output:
$output"
echo "ok: the crash failed the run with status $status"
