#!/usr/bin/env bash
# A machine without a sound card: the game shows its box about the sound
# device once, a real click on OK (xdotool, through the X server, not the
# message-box seam) closes it, and the game goes on silently to its end.
# Arguments: the test game folder and the wine-run script.
set -uo pipefail
game_source=$1
wine_run=$2
: "${DISPLAY:?needs an X display}"

work=$(mktemp -d)
game_pid=
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$game_source"/. "$work"
fail() { echo "no-sound-box-test: $*" >&2; echo "trace:" >&2; cat "$work/trace.txt" >&2 2>/dev/null; exit 1; }
# ALSA's default device is a card that is not there.
mkdir -p "$work/home"
printf 'pcm.!default { type hw; card 99 }\nctl.!default { type hw; card 99 }\n' >"$work/home/.asoundrc"
printf '[setting]\r\nCLASS=LumivexNoSound%s\r\nTITLE=Lumivex No Sound\r\n[release]\r\nscenario=story.dll\r\nentry=first\r\n' "$$" \
    >"$work/Lumivex.ini"

(cd "$work" && HOME="$work/home" "$wine_run" Lumivex.exe) >"$work/output.txt" 2>&1 &
game_pid=$!

find_box() { xdotool search --onlyvisible --name '^FCWaveDevice - open$' 2>/dev/null | head -n 1; }
box=
for _ in $(seq 300); do
    box=$(find_box) || true
    [ -n "$box" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended without showing the box: $(cat "$work/output.txt")"
    sleep 0.2
done
[ -n "$box" ] || fail "no box about the sound device within 60 s"
sleep 0.5
# OK is the box's only button, centred near its bottom edge.
geometry=$(xdotool getwindowgeometry "$box")
width=$(sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p' <<<"$geometry")
height=$(sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p' <<<"$geometry")
xdotool mousemove --window "$box" $((width / 2)) $((height - 25)) click 1

# The box goes, no other comes, and the game runs its entries to the end.
status=
for _ in $(seq 600); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        status=0
        wait "$game_pid" || status=$?
        game_pid=
        break
    fi
    other=$(find_box) || true
    [ -n "$other" ] && [ "$other" != "$box" ] && fail "a second box about the sound device"
    sleep 0.1
done
[ -n "$status" ] || fail "the game did not go on after OK (still running after 60 s; the box is $( [ -n "$(find_box)" ] && echo "still there" || echo "gone"))"
[ "$status" = 0 ] || fail "the game ended with status $status: $(cat "$work/output.txt")"
grep -qx "second" "$work/trace.txt" || fail "the game did not run its entries after the box"
echo "ok: one box, OK closed it, the game ran on silently"
