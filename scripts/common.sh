# Shared helpers for the set-up scripts. Sourced, never run.
# Every failure ends in one line that says what went wrong; the full output
# of the failing step is kept in a log file whose name that line gives.

set -euo pipefail

LUMIVEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LUMIVEX_CACHE="${LUMIVEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivex}"
LUMIVEX_LOGS="${LUMIVEX_LOGS:-$LUMIVEX_CACHE/logs}"
mkdir -p "$LUMIVEX_LOGS"

die() {
    echo "lumivex: $*" >&2
    exit 1
}

note() {
    echo "lumivex: $*" >&2
}

# run_logged NAME CMD...: runs CMD with its output in a log; on failure prints
# one line naming the step and the log, plus the log's last lines.
run_logged() {
    local name="$1"
    shift
    local log="$LUMIVEX_LOGS/$name.log"
    if ! "$@" >"$log" 2>&1; then
        echo "lumivex: step '$name' failed; full output in $log" >&2
        tail -n 15 "$log" | sed 's/^/  | /' >&2
        exit 1
    fi
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        die "need root to run: $*"
    fi
}

# choose_windows_build: which Windows build the tests and the sample game run
# from. Sets LUMIVEX_WINDOWS_BUILD to win32 (the product, under 32-bit Wine)
# or win64 (the same tree built for x86-64, under wine64), and
# LUMIVEX_I386_EMULATION_NEEDED to 1 when 32-bit Wine runs only under qemu's
# user-mode emulation (scripts/i386-emulation.sh), because this kernel
# refuses 32-bit programs; prints one line saying which and why, and
# installs what the choice needs beyond win32's packages.
# LUMIVEX_WINDOWS_RUNNER=wine, emulation or wine64 forces the choice.
choose_windows_build() {
    local why loader=/usr/lib/wine/wine out
    LUMIVEX_I386_EMULATION_NEEDED=0
    case "${LUMIVEX_WINDOWS_RUNNER:-}" in
        wine) LUMIVEX_WINDOWS_BUILD=win32 why="Wine 32-bit (forced by LUMIVEX_WINDOWS_RUNNER=wine)" ;;
        emulation)
            "$LUMIVEX_ROOT/scripts/install-packages.sh" emulation
            out=$("$LUMIVEX_ROOT/scripts/i386-emulation.sh" --check 2>&1) \
                || die "LUMIVEX_WINDOWS_RUNNER=emulation, but the emulation does not work: $out"
            LUMIVEX_WINDOWS_BUILD=win32 LUMIVEX_I386_EMULATION_NEEDED=1
            why="Wine 32-bit under qemu-user emulation (forced by LUMIVEX_WINDOWS_RUNNER=emulation)" ;;
        wine64) LUMIVEX_WINDOWS_BUILD=win64
            why="forced by LUMIVEX_WINDOWS_RUNNER=wine64; running the same suite built for x86-64 under wine64" ;;
        '')
            # Wine's own 32-bit loader is the program the suite needs to run.
            if [ ! -x "$loader" ]; then
                LUMIVEX_WINDOWS_BUILD=win64
                why="32-bit Wine ($loader) is not installed; running the same suite built for x86-64 under wine64"
            elif out=$("$loader" --version 2>&1); then
                LUMIVEX_WINDOWS_BUILD=win32 why="Wine 32-bit"
            elif [[ "$out" == *"Exec format error"* ]]; then
                # The kernel refuses 32-bit programs: qemu runs them in a
                # user namespace of the run's own, when this kernel allows.
                "$LUMIVEX_ROOT/scripts/install-packages.sh" emulation
                if out=$("$LUMIVEX_ROOT/scripts/i386-emulation.sh" --check 2>&1); then
                    LUMIVEX_WINDOWS_BUILD=win32 LUMIVEX_I386_EMULATION_NEEDED=1
                    why="this kernel refuses 32-bit programs; Wine 32-bit under qemu-user emulation (scripts/i386-emulation.sh)"
                else
                    LUMIVEX_WINDOWS_BUILD=win64
                    why="this kernel refuses 32-bit programs and the emulation does not work ($out); running the same suite built for x86-64 under wine64"
                fi
            else
                LUMIVEX_WINDOWS_BUILD=win64
                why="32-bit Wine does not start ($(printf '%s' "$out" | head -n 1)); running the same suite built for x86-64 under wine64"
            fi ;;
        *) die "LUMIVEX_WINDOWS_RUNNER must be wine, emulation or wine64, not '$LUMIVEX_WINDOWS_RUNNER'" ;;
    esac
    export LUMIVEX_WINDOWS_BUILD LUMIVEX_I386_EMULATION_NEEDED
    echo "win32 tests: $why"
    if [ "$LUMIVEX_WINDOWS_BUILD" = win64 ]; then
        "$LUMIVEX_ROOT/scripts/install-packages.sh" win64
    fi
}

# run_windows_side CMD...: runs CMD where this build's Windows programs start
# (inside the emulation's namespace when the kernel refuses 32-bit programs).
run_windows_side() {
    if [ "${LUMIVEX_WINDOWS_BUILD:-}" = win32 ] && [ "${LUMIVEX_I386_EMULATION_NEEDED:-0}" = 1 ] \
        && [ "${LUMIVEX_I386_EMULATION:-0}" != 1 ]; then
        "$LUMIVEX_ROOT/scripts/i386-emulation.sh" "$@"
    else
        "$@"
    fi
}

# ensure_display: uses the current X display when there is one, else starts
# a virtual one (Xvfb) and exports DISPLAY; stop_virtual_display ends it.
xvfb_pid=
ensure_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local n
    for n in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    note "no X display: running on the virtual display $DISPLAY"
}
stop_virtual_display() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
