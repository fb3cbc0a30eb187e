#!/usr/bin/env bash
# Runs a Windows program under Wine the way the tests do: a private prefix
# (LUMIVEX_WINEPREFIX, made on first use), no debug chatter, a Japanese
# locale unless LANG says otherwise, and a virtual display when there is none.
# A 64-bit program (the x86-64 build of the tree) runs under wine64, and so
# does everything when LUMIVEX_WINE_ARCH=win64; otherwise 32-bit Wine.
set -euo pipefail
: "${LUMIVEX_WINEPREFIX:?LUMIVEX_WINEPREFIX must name the Wine prefix}"
export WINEPREFIX="$LUMIVEX_WINEPREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export LANG="${LANG:-ja_JP.UTF-8}"
[ "$LANG" = "C.UTF-8" ] && export LANG=ja_JP.UTF-8

# pe_arch FILE: win64 or win32 from the machine field of a PE header.
pe_arch() {
    local pe machine
    pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
    [ -n "$pe" ] || return 0
    machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" 2>/dev/null | tr -d ' ') || return 0
    case "$machine" in
        8664) echo win64 ;;
        014c) echo win32 ;;
    esac
}

arch=${LUMIVEX_WINE_ARCH:-}
if [ -z "$arch" ] && [ -f "${1:-}" ]; then
    arch=$(pe_arch "$1")
fi
if [ "$arch" = win64 ]; then
    # Debian's "wine" starts the 32-bit loader whenever wine32 is installed,
    # and so do the helper commands (wineboot, reg): name the 64-bit one.
    wine=/usr/lib/wine/wine64
    [ -x "$wine" ] || { echo "wine-run: wine64 is not installed ($wine)" >&2; exit 1; }
    export WINELOADER=$wine WINEARCH=win64
else
    wine=wine
fi
# Under the qemu-user emulation (scripts/i386-emulation.sh) the prefix is a
# 64-bit one, made by wine64, so that only the 32-bit program itself runs
# emulated: the wineserver and Wine's helper processes stay native.
boot=$wine
if [ "${LUMIVEX_I386_EMULATION:-0}" = 1 ]; then
    boot=/usr/lib/wine/wine64
fi

if [ ! -f "$WINEPREFIX/.lumivex-ready-3" ]; then
    mkdir -p "$WINEPREFIX"
    # One initialisation per prefix, even when tests start side by side.
    exec 9>"$WINEPREFIX/.init-lock"
    flock 9
    if [ ! -f "$WINEPREFIX/.lumivex-ready-3" ]; then
        [ "$boot" = /usr/lib/wine/wine64 ] && export WINEARCH=win64
        "$boot" wineboot.exe -i >/dev/null 2>&1 || { echo "wine-run: cannot initialise the Wine prefix $WINEPREFIX" >&2; exit 1; }
        # A crash ends the crashed program with winedbg's report on standard
        # error; Wine's crash dialog would wait for a click that an
        # unattended run never gives.
        "$boot" reg.exe add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 \
            || { echo "wine-run: cannot configure the Wine prefix $WINEPREFIX" >&2; exit 1; }
        # The tests' prefix leaves no window to a window manager: their
        # virtual display has none, and Wine would wait 2 s for one at
        # every top-level window it hides.
        if [ "${LUMIVEX_WINE_UNMANAGED:-0}" = 1 ]; then
            "$boot" reg.exe add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 \
                || { echo "wine-run: cannot configure the Wine prefix $WINEPREFIX" >&2; exit 1; }
        fi
        wineserver -w
        touch "$WINEPREFIX/.lumivex-ready-3"
    fi
    flock -u 9
fi

run=("$wine" "$@")
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1280x1024x24" "$wine" "$@")
fi

# A crash fails the run whatever the exit status says: Wine reports an
# unhandled exception on standard error (the crashing process itself, then
# winedbg's report), and a crashed program's status can still be 0. The
# standard error of the program and of every process it starts (games
# started by a test) goes through a file, not a pipe, so that Wine's helper
# processes, which inherit it, hold nothing open; it is copied out at the end.
# LUMIVEX_WINE_STDERR names that file (kept afterwards) for a caller that
# reads it while the program runs.
if [ -n "${LUMIVEX_WINE_STDERR:-}" ]; then
    errors=$LUMIVEX_WINE_STDERR keep=1
    : >"$errors"
else
    errors=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") keep=0
fi
child=
# A time-out (CTest's SIGTERM) ends the program too, and shows what it said.
trap '[ -n "$child" ] && kill "$child" 2>/dev/null; cat "$errors" >&2; [ $keep = 1 ] || rm -f "$errors"; exit 143' TERM INT
trap '[ $keep = 1 ] || rm -f "$errors"' EXIT
status=0
"${run[@]}" 2>"$errors" <&0 &
child=$!
wait "$child" || status=$?
child=
cat "$errors" >&2
crash='wine: Unhandled|Unhandled exception: |Unhandled (page fault|stack overflow|illegal instruction|privileged instruction)|wine: Call from .* to unimplemented function'
if grep -qE "$crash" "$errors"; then
    echo "wine-run: $(basename "$1") or a program it started crashed (Wine's report above):" >&2
    grep -E "$crash" "$errors" | head -n 5 | sed 's/^/wine-run:   /' >&2
    [ $status = 0 ] && status=70
fi
exit $status
