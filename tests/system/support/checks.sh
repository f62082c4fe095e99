# Shared by the system test scripts (sourced): checks that count failures, waits with a bound, and
# a PulseAudio server of the test's own.

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
eventually() {  # eventually COMMAND...: true within 15 s
  for _ in $(seq 150); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
has_line() { grep -qE -- "$2" "$1" 2>/dev/null; }  # has_line FILE PATTERN (extended regular expression)
wait_for_line() {  # wait_for_line FILE PATTERN: up to 15 s; on failure the file's end is shown
  eventually has_line "$1" "$2" && return 0
  echo "--- no \"$2\" in $1:"; tail -n 30 "$1"
  return 1
}

# start_private_pulse FOLDER MODULE...: a pulseaudio with its socket in FOLDER (PULSE_SERVER is
# set to it for every client of the test) and the modules given; its pid in $pulse. The first
# sink and source loaded are its defaults.
start_private_pulse() {
  local folder=$1; shift
  export PULSE_SERVER="unix:$folder/pulse.sock"
  local modules=(-L "module-native-protocol-unix auth-anonymous=1 socket=$folder/pulse.sock")
  for module in "$@"; do modules+=(-L "$module"); done
  HOME="$folder" XDG_RUNTIME_DIR="$folder" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-exit=no "${modules[@]}" 2>>"$folder/pulse.log" &
  pulse=$!
  eventually pactl info >/dev/null 2>&1
}
