# Shared by scripts/run and scripts/test: install what is missing, then build.
# shellcheck shell=bash

ZV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZV_BUILD=${ZV_BUILD:-$ZV_ROOT/build}
# Let clones in other folders share the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ZV_ROOT}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# The libraries and the tests use precompiled headers; these let the cache keep their objects.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

ZV_PACKAGES=(
    cmake ninja-build ccache g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n
    libsodium-dev libxlsxwriter-dev libzip-dev libcurl4-openssl-dev libzint-dev
    fonts-noto-cjk xvfb xauth sqlite3 poppler-utils
)

zv_as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages given (or ZV_PACKAGES) that are not installed yet.
zv_install() {
    local pkgs=("$@") missing=()
    [ ${#pkgs[@]} -gt 0 ] || pkgs=("${ZV_PACKAGES[@]}")
    local p
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing: ${missing[*]}"
    zv_as_root apt-get update -qq
    zv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Builds the given targets (for example zorvan zorvanctl), or everything, tests included, when none
# are given.
zv_build() {
    echo "== building in $ZV_BUILD"
    if [ ! -f "$ZV_BUILD/build.ninja" ]; then
        cmake -S "$ZV_ROOT" -B "$ZV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$ZV_BUILD" --target "$@"
    else
        cmake --build "$ZV_BUILD"
    fi
}
