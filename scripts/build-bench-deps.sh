#!/usr/bin/env bash
# Cross-builds what the Windows benchmark program needs beyond the host's
# own dependencies: Google Benchmark and pixman (the yardstick of the blend
# kernels), with the posix thread model, into a cache outside the work tree.
#   build-bench-deps.sh [win32|win64]   (default win32)
# Prints the install prefix on standard output.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/deps-fetch.sh"

arch=${1:-win32}
case "$arch" in
    win32) triple=i686-w64-mingw32 ;;
    win64) triple=x86_64-w64-mingw32 ;;
    *) die "unknown Windows build '$arch'" ;;
esac
lock="$LUMIVEX_ROOT/scripts/bench-deps.lock"
toolchain="$LUMIVEX_ROOT/cmake/toolchain-mingw${arch#win}-posix.cmake"
compiler=$($triple-g++-posix --version 2>/dev/null | head -n 1) || die "$triple-g++-posix is not installed"
key=$( { cat "$0" "$LUMIVEX_ROOT/scripts/deps-fetch.sh" "$lock" "$toolchain" "$LUMIVEX_ROOT/cmake/toolchain-mingw${arch#win}.cmake" "$LUMIVEX_ROOT/cmake/toolchain-mingw-common.cmake"; echo "$compiler"; } | sha256sum | cut -c1-16)
prefix="$LUMIVEX_CACHE/deps/$arch-bench-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# One build at a time: a second one waits, then finds the first's result.
mkdir -p "$LUMIVEX_CACHE/deps"
exec 8>"$LUMIVEX_CACHE/deps/.bench-$arch.lock"
flock 8
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

downloads="$LUMIVEX_CACHE/downloads"
work="$LUMIVEX_CACHE/deps/bench-work-$arch-$key"
rm -rf "$LUMIVEX_CACHE/deps/bench-work-$arch-"* "$prefix"
mkdir -p "$downloads" "$work" "$prefix"
jobs=$(nproc)

while read -r name version sum; do
    case "$name" in ''|'#'*) continue ;; esac
    note "building $name $version for the $arch benchmarks"
    fetch "$name" "$version" "$sum"
    case "$name" in
        benchmark)
            run_logged "bench-dep-$name-configure" cmake -S "$src" -B "$src/_build" -G Ninja \
                -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
                -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
                -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON
            run_logged "bench-dep-$name-build" cmake --build "$src/_build" -j "$jobs"
            run_logged "bench-dep-$name-install" cmake --install "$src/_build" ;;
        pixman)
            (cd "$src" && run_logged "bench-dep-$name-configure" ./configure --host=$triple \
                CC=$triple-gcc-posix --prefix="$prefix" --disable-shared --enable-static \
                --disable-gtk --disable-libpng --disable-openmp)
            run_logged "bench-dep-$name-build" make -C "$src/pixman" -j "$jobs"
            run_logged "bench-dep-$name-install" make -C "$src/pixman" install
            run_logged "bench-dep-$name-pc" make -C "$src" install-pkgconfigDATA ;;
        *) die "no recipe for benchmark dependency '$name'" ;;
    esac
done <"$lock"

rm -rf "$work"
{ echo "compiler: $compiler"; grep -v '^#' "$lock"; } >"$prefix/.complete"
echo "$prefix"
