#!/usr/bin/env bash
# The run command: installs what is missing, builds the host and the sample
# game, and runs it under Wine.
# - On a machine with an X display, the game runs there for the person at the
#   screen; a screenshot of its window is saved once it shows its picture.
# - On a machine without one, the game takes an unattended tour on a virtual
#   display: it plays into a sound device that records (ALSA's file plugin),
#   the tour clicks through every scene at a player's pace, saves a screenshot
#   of each (build/<tree>/demo/shots/NN-scene.png), the recorded sound
#   (build/<tree>/demo/sound.wav) and one contact sheet of the shots, and
#   ends when the game has closed itself.
# The game runs as the product (the i686 build) under 32-bit Wine, under
# qemu-user emulation where this kernel refuses 32-bit programs, else from the
# x86-64 build under wine64 (LUMIVEX_WINDOWS_RUNNER=wine, emulation or wine64
# forces the choice).
source "$(dirname "$0")/common.sh"
source "$LUMIVEX_ROOT/scripts/configure.sh"

started=$(date +%s.%N)
"$LUMIVEX_ROOT/scripts/install-packages.sh" win32 run
choose_windows_build
build_windows "$LUMIVEX_WINDOWS_BUILD" demo

tree=$(windows_tree "$LUMIVEX_WINDOWS_BUILD")
game="$tree/game"
out="$tree/demo"
title=$(sed -n 's/^TITLE=\(.*\)\r\{0,1\}$/\1/p' "$LUMIVEX_ROOT/demo/Lumivex.ini" | head -n 1)
# A prefix of its own: the tests' prefix keeps windows from the window manager.
export LUMIVEX_WINEPREFIX="$tree/demo-wineprefix"
export LUMIVEX_WINE_ARCH="$LUMIVEX_WINDOWS_BUILD"
mkdir -p "$out"

tour=0
if ! { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
    tour=1
fi

if [ $tour = 0 ]; then
    cleanup() { WINEPREFIX="$LUMIVEX_WINEPREFIX" wineserver -k 2>/dev/null || true; }
    trap cleanup EXIT
    shot="$out/screenshot.png"
    cd "$game"
    run_windows_side "$LUMIVEX_ROOT/scripts/wine-run.sh" Lumivex.exe &
    game_pid=$!
    if window=$(timeout 120 xdotool search --sync --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; then
        sleep 2
        import -window "$window" "$shot" 2>"$LUMIVEX_LOGS/screenshot.log" \
            && echo "screenshot of the game window: $shot" || note "could not take the screenshot; see $LUMIVEX_LOGS/screenshot.log"
    else
        note "the game window '$title' did not appear within 120 seconds"
    fi
    code=0
    wait "$game_pid" || code=$?
    echo "the game ended with exit code $code"
    exit "$code"
fi

# The unattended tour.
"$LUMIVEX_ROOT/scripts/install-packages.sh" run >/dev/null
ensure_display
shots="$out/shots"
rm -rf "$shots"
mkdir -p "$shots"
# The game plays into a file: a sound device that records, faster than real
# time, as the tests' captures do.
sound_home="$out/sound-home"
mkdir -p "$sound_home"
capture="$sound_home/OUT"
rm -f "$capture"
printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' "$capture" >"$sound_home/.asoundrc"
stderr_log="$out/wine-stderr.log"
: >"$stderr_log"

cleanup() {
    # Wine first, so nothing of it is left talking to a display that goes away.
    WINEPREFIX="$LUMIVEX_WINEPREFIX" wineserver -k 2>/dev/null || true
    stop_virtual_display
}
trap cleanup EXIT

cd "$game"
# The scenes announce themselves on the debugger output, which Wine's
# debugstr channel writes to standard error.
HOME="$sound_home" WINEDEBUG=-all,+debugstr LUMIVEX_WINE_STDERR="$stderr_log" \
    run_windows_side "$LUMIVEX_ROOT/scripts/wine-run.sh" Lumivex.exe >"$out/game-stdout.log" 2>&1 &
game_pid=$!
game_started=$(date +%s.%N)

game_runs() { kill -0 "$game_pid" 2>/dev/null; }
# wait_scene NAME [SECONDS]: waits until the game announces the scene.
wait_scene() {
    local name=$1 limit=${2:-120} waited=0
    until grep -q "demo: scene $name\\\\n" "$stderr_log" 2>/dev/null; do
        game_runs || return 1
        [ $waited -lt $((limit * 10)) ] || { note "the scene '$name' did not come within $limit seconds"; return 1; }
        sleep 0.1
        waited=$((waited + 1))
    done
}
count=0
# shoot NAME: a screenshot of the game window as shots/NN-NAME.png.
shoot() {
    count=$((count + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$shots" "$count" "$1")
    import -window "$window" "$file" 2>>"$LUMIVEX_LOGS/screenshot.log" || note "could not take the screenshot $file"
}
# click X Y [BUTTON]: a click at a point of the picture (the client area
# begins below the menu bar).
menu_height=0
click() {
    xdotool mousemove --window "$window" "$1" $(($2 + menu_height)) click "${3:-1}"
}
# mean_level FILE: the picture's mean brightness, 0 to 1.
mean_level() { convert "$1" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0; }

window=$(timeout 180 xdotool search --sync --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1) || true
[ -n "$window" ] || die "the game window '$title' did not appear within 180 seconds; see $stderr_log"
# The menu bar's height: the window's height less the picture's.
height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
[ -n "$height" ] && [ "$height" -gt 480 ] && menu_height=$((height - 480))

# The first picture: the title's sky, not a black window.
wait_scene title 180 || die "the game did not reach its title; see $stderr_log"
first=""
for _ in $(seq 300); do
    import -window "$window" "$shots/probe.png" 2>/dev/null || true
    if [ -f "$shots/probe.png" ] && awk "BEGIN { exit !($(mean_level "$shots/probe.png") > 0.05) }"; then
        first=$(date +%s.%N)
        break
    fi
    sleep 0.1
done
rm -f "$shots/probe.png"
shoot title
sleep 1
click 320 240

wait_scene interlude && { sleep 1.5; shoot interlude; }
# The movie plays to its end (three seconds).

if wait_scene effects; then
    sleep 1
    shoot picture
    # Every transition in turn, a click each at a player's pace; a picture
    # of some of them on their way.
    for n in $(seq 1 47); do
        game_runs || break
        click 320 240
        if [ $((n % 8)) = 4 ]; then
            sleep 0.4
            shoot "transition-$n"
            sleep 0.8
        else
            sleep 1.2
        fi
    done
fi
if wait_scene glide; then
    sleep 2.5
    shoot glide
fi
if wait_scene character; then
    sleep 1
    shoot character
    # A click on the character sends it to the right, another back.
    click 320 300
    sleep 2.5
    shoot character-right
    click 520 300
    sleep 2.5
    shoot character-left
    click 320 240 3
fi
if wait_scene text-japanese; then
    sleep 3
    shoot text-japanese
    click 320 240
fi
if wait_scene text-english; then
    sleep 3
    shoot text-english
    click 320 240
fi
if wait_scene ending; then
    shoot ending
fi

# The game closes itself after its ending; if it has not within a minute,
# the tour closes it through its own close path (the window's close command,
# as Alt+F4 gives it), answering the close question.
for _ in $(seq 600); do game_runs || break; sleep 0.1; done
if game_runs; then
    note "the game did not end by itself; closing it with Alt+F4"
    xdotool key --window "$window" alt+F4 || true
    sleep 2
    xdotool key Return || true
fi
code=0
wait "$game_pid" || code=$?

sound="$out/sound.wav"
if [ -s "$capture" ]; then
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$capture" "$sound" 2>>"$LUMIVEX_LOGS/sound.log" \
        || note "could not convert the recorded sound; see $LUMIVEX_LOGS/sound.log"
else
    note "the game recorded no sound ($capture is empty)"
fi
sheet="$out/contact-sheet.png"
# No labels: drawing them needs a font that a minimal machine lacks.
montage "$shots"/*.png -tile 6x -geometry 320x240+4+4 "$sheet" 2>>"$LUMIVEX_LOGS/montage.log" \
    || note "could not make the contact sheet; see $LUMIVEX_LOGS/montage.log"

echo "the tour's screenshots: $shots ($count)"
[ -f "$sheet" ] && echo "the contact sheet: $sheet"
if [ -f "$sound" ]; then
    echo "the recorded sound: $sound ($(soxi -d "$sound" 2>/dev/null), peak $(sox "$sound" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p'))"
fi
if [ -n "$first" ]; then
    echo "the first picture: $(awk "BEGIN { printf \"%.1f\", $first - $game_started }") s after the game's start ($(awk "BEGIN { printf \"%.1f\", $first - $started }") s after the command's, building included)"
fi
echo "the game ended with exit code $code"
exit "$code"
