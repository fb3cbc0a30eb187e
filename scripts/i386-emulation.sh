#!/usr/bin/env bash
# Runs a command where 32-bit programs start, on a kernel that refuses them
# ("32-bit emulation disabled"): inside a user namespace of its own (Linux
# 6.7 and later give each one its own binfmt_misc), i386 programs are handed
# to qemu's user-mode emulator. Nothing on the machine changes; outside the
# namespace, 32-bit programs still refuse to start. Only the 32-bit programs
# run emulated: the wineserver and the helper processes of a 64-bit Wine
# prefix stay native.
#
# Usage: i386-emulation.sh COMMAND [ARG...]   runs COMMAND in the namespace
#        i386-emulation.sh --check            exit 0 when the emulation works
#
# apt-get does not work inside the namespace: install and build outside.
set -euo pipefail

qemu=${LUMIVEX_QEMU_I386:-/usr/bin/qemu-i386}
# The i386 ELF executable magic and mask (the header's class, data, version,
# type and machine fields), as qemu's own binfmt registration names them.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

if [ "${1:-}" = --inside ]; then
    # In the new namespace: its own binfmt_misc, with qemu for i386 (F: the
    # emulator is opened now, so the rule works in any mount namespace).
    shift
    dir=$(mktemp -d /tmp/lumivex-binfmt.XXXXXX)
    mount -t binfmt_misc binfmt_misc "$dir"
    printf ':lumivex-i386:M::%s:%s:%s:F\n' "$magic" "$mask" "$qemu" >"$dir/register"
    export LUMIVEX_I386_EMULATION=1
    exec "$@"
fi

if [ "${1:-}" = --check ]; then
    [ -x "$qemu" ] || { echo "qemu-i386 is not installed ($qemu)"; exit 1; }
    # Debian 12's own qemu-user (7.2) cannot start 32-bit Wine; 10.0 can.
    version=$("$qemu" --version | sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p')
    [ "${version:-0}" -ge 10 ] || { echo "qemu-i386 $version is too old (10 or later runs 32-bit Wine)"; exit 1; }
    out=$("$0" /usr/lib/wine/wine --version 2>&1) || { echo "32-bit Wine does not start under the emulation: $(printf '%s' "$out" | head -n 1)"; exit 1; }
    exit 0
fi

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...] | --check" >&2; exit 2; }
exec unshare --user --map-root-user --mount "$0" --inside "$@"
