#!/usr/bin/env bash
# Start-up of the sample game against the smallest window program, under
# Wine on this machine: each is started RUNS times (default 7) by
# lvstartprobe, which reports the milliseconds from process start to the
# first non-black picture in the program's window (the game's: its layer
# viewport); prints both medians and
# their difference. One Wine server stays up for all runs, so neither side
# pays for starting it.
#   scripts/startup-time.sh [RUNS]
source "$(dirname "$0")/common.sh"
source "$LUMIVEX_ROOT/scripts/configure.sh"

runs=${1:-7}
choose_windows_build
if [ "$LUMIVEX_WINDOWS_BUILD" = win32 ]; then
    "$LUMIVEX_ROOT/scripts/install-packages.sh" win32 run
else
    "$LUMIVEX_ROOT/scripts/install-packages.sh" win64
fi
build_windows "$LUMIVEX_WINDOWS_BUILD" demo lvstartprobe lvminimalwindow

tree=$(windows_tree "$LUMIVEX_WINDOWS_BUILD")
# The game's picture: the layer viewport's window.
class=FCViewport24
export LUMIVEX_WINEPREFIX="$tree/startup-wineprefix"
export LUMIVEX_WINE_ARCH="$LUMIVEX_WINDOWS_BUILD"
export LUMIVEX_WINE_UNMANAGED=1
# Sound plays into ALSA's null device, so the wave device opens here as on
# a player's machine even where there is no sound card.
sound_home=$(mktemp -d)
echo 'pcm.!default { type null }' >"$sound_home/.asoundrc"
export HOME="$sound_home"
ensure_display
cleanup() {
    WINEPREFIX="$LUMIVEX_WINEPREFIX" wineserver -k 2>/dev/null || true
    stop_virtual_display
    rm -rf "$sound_home"
}
trap cleanup EXIT

# probe CLASS TIMEOUT PROGRAM...: the milliseconds, or nothing.
probe() {
    { "$LUMIVEX_ROOT/scripts/wine-run.sh" "$tree/bin/lvstartprobe.exe" "$@" 2>/dev/null || true; } \
        | sed -n 's/^first-picture //p' | tr -d '\r'
}
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

cd "$tree/game"
# Prefix made and server up before the first measured run; one run each
# unmeasured, so both sides start from warm file caches.
"$LUMIVEX_ROOT/scripts/wine-run.sh" "$tree/bin/lvstartprobe.exe" x 1 cmd.exe /c exit >/dev/null 2>&1 || true
WINEPREFIX="$LUMIVEX_WINEPREFIX" wineserver -p 60 2>/dev/null || true
probe "$class" 30000 Lumivex.exe >/dev/null
probe LumivexMinimalWindow 30000 "$tree/bin/lvminimalwindow.exe" >/dev/null

game_times=() minimal_times=()
for ((i = 0; i < runs; ++i)); do
    t=$(probe "$class" 30000 Lumivex.exe)
    [ -n "$t" ] && game_times+=("$t")
    t=$(probe LumivexMinimalWindow 30000 "$tree/bin/lvminimalwindow.exe")
    [ -n "$t" ] && minimal_times+=("$t")
done
[ ${#game_times[@]} -gt 0 ] || die "the sample game showed no picture within 30 s"
[ ${#minimal_times[@]} -gt 0 ] || die "the minimal window program showed no picture within 30 s"
game=$(printf '%s\n' "${game_times[@]}" | median)
minimal=$(printf '%s\n' "${minimal_times[@]}" | median)
echo "sample game, first picture:    median $game ms of ${#game_times[@]} runs (${game_times[*]})"
echo "minimal window, first picture: median $minimal ms of ${#minimal_times[@]} runs (${minimal_times[*]})"
awk -v g="$game" -v m="$minimal" 'BEGIN { printf "difference: %.1f ms\n", g - m }'
