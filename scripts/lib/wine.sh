# Wine prefixes with a virtual screen of their own. Everything started here is stopped by
# nvx_wine_stop, and nothing else: no process is ever killed by name.
NVX_WINE_TIMEOUT=${NVX_WINE_TIMEOUT:-300}

# The environment of a prefix kept in <scratch>/pfx, with <scratch>/home as its home folder.
nvx_wine_env() {
  local scratch=$1
  export WINEPREFIX="$scratch/pfx" WINEARCH=win64 WINEDEBUG=-all HOME="$scratch/home"
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Starts an Xvfb of its own (screen size optional) and points DISPLAY at it.
nvx_xvfb_start() {
  local scratch=$1 screen=${2:-1280x1024x24}
  local displayfile="$scratch/display"
  rm -f "$displayfile"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$displayfile" >"$scratch/xvfb.log" 2>&1 &
  NVX_XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
  done
  [ -s "$displayfile" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
}

# Makes the prefix of nvx_wine_env: Windows 10, and real folders for Desktop, Documents, ...
nvx_prefix_init() {
  local scratch=$1
  mkdir -p "$scratch/home"
  timeout "$NVX_WINE_TIMEOUT" wine wineboot -i >"$scratch/wineboot.log" 2>&1
  timeout "$NVX_WINE_TIMEOUT" wineserver -w
  timeout "$NVX_WINE_TIMEOUT" wine winecfg -v win10 >>"$scratch/wineboot.log" 2>&1
  timeout "$NVX_WINE_TIMEOUT" wineserver -w
  # Wine links Desktop, Documents, ... to $HOME: make them real folders inside the prefix.
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm -f "$link"
      mkdir -p "$link"
    fi
  done
}

# A fresh prefix in <scratch>, on a virtual screen of its own.
nvx_wine_start() {
  local scratch=$1
  rm -rf "$scratch"
  mkdir -p "$scratch/home"
  nvx_wine_env "$scratch"
  unset DISPLAY
  nvx_xvfb_start "$scratch"
  nvx_prefix_init "$scratch"
}

# Runs a Windows program in the prefix under a time limit; its exit status passes through.
nvx_wine_run() {
  timeout "$NVX_WINE_TIMEOUT" wine "$@"
}

nvx_wine_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    timeout 30 wineserver -k 2>/dev/null || true
  fi
  if [ -n "${NVX_XVFB_PID:-}" ]; then
    kill "$NVX_XVFB_PID" 2>/dev/null || true
    wait "$NVX_XVFB_PID" 2>/dev/null || true
    NVX_XVFB_PID=
  fi
}
