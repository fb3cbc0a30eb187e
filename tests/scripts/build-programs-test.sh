#!/usr/bin/env bash
# Every program a build tree uses comes from a Debian package that the set-up
# scripts install: the programs CMake found (the CMakeCache.txt files of the
# tree and of the projects it builds from the kit) belong to a package of the
# tree's install groups or to one of their dependencies. A program found
# elsewhere (another Python in PATH, a hand-installed tool) or from a package
# the lists do not name would be missing on a new machine.
# Arguments: the build tree, then its install groups (install-packages.sh).
set -u
tree=$1
shift
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail=0

listed=$("$root/scripts/install-packages.sh" --list "$@") || { echo "FAIL: install-packages.sh --list $*"; exit 1; }
# The listed packages and everything they depend on (the closure apt installs).
# shellcheck disable=SC2086
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $listed 2>/dev/null | sed -n 's/^\([a-z0-9][^ <>]*\)$/\1/p;s/^ *[A-Za-z-]*Depends: \([^<>]*\)$/\1/p' \
    | sed 's/:.*$//' | sort -u)

# FILEPATH entries, and the programs find modules keep (Python's interpreter
# in an internal entry), whose value is a program (an executable file).
programs=$(find "$tree" -name CMakeCache.txt -print0 | xargs -0 sed -n \
    -e 's/^[A-Za-z0-9_]*:FILEPATH=\(\/.*\)$/\1/p' \
    -e 's/^[A-Za-z0-9_]*_\(EXECUTABLE\|COMPILER\|PROGRAM\):[A-Z]*=\(\/.*\)$/\2/p' | sort -u)
checked=0
for program in $programs; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    case "$program" in
        *.so | *.so.* | *.a | *.dll | *.dll.a | *.lib) continue ;;
        "$root"/* | "$tree"/*) continue ;; # the project's own scripts and programs
    esac
    real=$(readlink -f "$program")
    owner=$(dpkg -S "$real" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$program" 2>/dev/null | head -n 1 | cut -d: -f1)
    checked=$((checked + 1))
    if [ -z "$owner" ]; then
        echo "FAIL: $program ($real) belongs to no Debian package: a new machine does not have it"
        fail=1
    elif ! grep -qx "$owner" <<<"$closure"; then
        echo "FAIL: $program comes from the package $owner, which the install groups ($*) neither name nor pull in"
        fail=1
    fi
done
[ $checked -gt 0 ] || { echo "FAIL: no programs found in $tree's CMake caches"; exit 1; }
[ $fail = 0 ] && echo "ok: the $checked programs the build found come from the install groups ($*)"
exit $fail
