# Shared set-up for scripts/run and scripts/test: Debian packages, configure and build.
# Sourced, not run.

FERROLUX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Everything the build, the show and the tests need from Debian.
FERROLUX_PACKAGES=(
    g++ cmake ninja-build pkg-config
    libsdl2-dev libgl1-mesa-dev libgl1-mesa-dri
    libvorbis-dev libfftw3-dev libfreeimage-dev libassimp-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils x11-apps imagemagick vorbis-tools ffmpeg
    clang libclang-rt-14-dev
    python3
)

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
fail() { printf '\033[1;31merror:\033[0m %s\n' "$*" >&2; exit 1; }

ensure_packages() {
    local missing=()
    local package
    for package in "${FERROLUX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        say "Debian packages: all present"
        return
    fi
    say "Installing Debian packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || fail "need root or sudo to install: ${missing[*]}"
        sudo=(sudo)
    fi
    command -v apt-get >/dev/null || fail "apt-get not found: install by hand: ${missing[*]}"
    "${sudo[@]}" apt-get update -q || fail "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" \
        || fail "could not install: ${missing[*]}"
}

# build_preset <preset>: configure (once) and build one of CMakePresets.json's configurations.
build_preset() {
    local preset="$1"
    say "Configuring '$preset' (build/$preset)"
    cmake --preset "$preset" -S "$FERROLUX_ROOT" >/dev/null || fail "configuring '$preset' failed"
    say "Building '$preset'"
    cmake --build --preset "$preset" || fail "building '$preset' failed"
}
