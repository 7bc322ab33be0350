# Installs what the builds and tests need on a fresh Debian 12, when something is missing.
#
# Every package the builds, the tests and the screenshots rely on is named here, and the check
# below looks for each of them: a machine that has the rest still gets what it lacks. Wine is
# installed without its recommends, so the fonts its dialogs are drawn with are named too: the
# dialog font "MS Shell Dlg" is Wine's Tahoma (fonts-wine), and its fallbacks for Arial and the
# other core faces come from fonts-liberation. Without them the controls come out another size
# and the dialog tests and screenshots differ (tests/wine/dialog_font_check.cpp says so first).
NVX_PACKAGES=(
  cmake make g++ googletest libbenchmark-dev python3
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine64 wine32:i386 fonts-wine fonts-liberation
  xvfb xauth xdotool imagemagick fp-utils
  clang libclang-rt-14-dev fonts-dejavu-core
)

# True when every package of the list is installed.
nvx_packages_present() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Abbrev}\n' "${NVX_PACKAGES[@]}" 2>/dev/null) || return 1
  [ "$(grep -c '^ii' <<<"$status")" = "${#NVX_PACKAGES[@]}" ]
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
    "${NVX_PACKAGES[@]}" >/dev/null
  nvx_packages_present || { echo "some packages are still missing after the install" >&2; return 1; }
}
