# Installs what the builds and tests need on a fresh Debian 12, when something is missing.
nvx_packages_present() {
  command -v cmake >/dev/null && command -v g++ >/dev/null &&
    command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null &&
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null &&
    command -v chmcmd >/dev/null && [ -f /usr/src/googletest/CMakeLists.txt ] &&
    [ -f /usr/include/benchmark/benchmark.h ] && dpkg -s wine32:i386 >/dev/null 2>&1 &&
    command -v clang++ >/dev/null && dpkg -s libclang-rt-14-dev >/dev/null 2>&1 &&
    [ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]
}

nvx_ensure_packages() {
  nvx_packages_present && return 0
  local sudo=""
  if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null || { echo "missing packages and no root rights to install them" >&2; return 1; }
    sudo=sudo
  fi
  echo "== installing build and test packages"
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    cmake make g++ googletest libbenchmark-dev python3 \
    g++-mingw-w64-i686 wine wine64 wine32:i386 xvfb xauth xdotool imagemagick fp-utils \
    binutils-mingw-w64-i686 clang libclang-rt-14-dev fonts-dejavu-core >/dev/null
}
