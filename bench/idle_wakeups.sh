#!/usr/bin/env bash
# How often the idle programs wake up: the virtual handset (handset-sim) plugged in, the Skype
# simulator (skype-sim) online, the middleware attached to both and nothing happening. Counts the
# context switches of every thread of each process (voluntary ones are wake-ups from a wait) over a
# stretch of idleness and prints them per second; a measurement, not a test.
#
#   dbus-run-session -- bench/idle_wakeups.sh BUILD_DIR [SECONDS] [ROUNDS]
#
# Runs on the private bus it is given: start it under dbus-run-session, never on a desktop's bus.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-5}
rounds=${3:-3}
middleware=$build/src/middleware/middleware
handset_sim=$build/src/sim/handset/app/handset-sim
skype_sim=$build/src/sim/skype/app/skype-sim
template=$(dirname "$0")/../data/_KolmSetup.dll
export QT_QPA_PLATFORM=offscreen

home=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

wait_for_line() {  # wait_for_line FILE PATTERN: up to 15 s
  for _ in $(seq 150); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no \"$2\" in $1" >&2
  exit 1
}
# The switches of all threads of a process: "voluntary nonvoluntary".
switches() {
  local v=0 n=0 a b
  for status in /proc/"$1"/task/*/status; do
    a=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$status" 2>/dev/null)
    b=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$status" 2>/dev/null)
    v=$((v + ${a:-0})); n=$((n + ${b:-0}))
  done
  echo "$v $n"
}

cp "$template" "$home/_KolmSetup.dll"
mkfifo "$home/handset.in" "$home/skype.in"
"$handset_sim" --headless --transcript "$home/handset.log" <"$home/handset.in" >/dev/null 2>&1 &
handset=$!; pids+=($handset)
exec 3>"$home/handset.in"
echo "dump" >&3
wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >/dev/null 2>&1 &
skype=$!; pids+=($skype)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE Alice Smith" >&4
KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware=$!; pids+=($middleware)
wait_for_line "$home/middleware.log" "handset .* opened"
wait_for_line "$home/skype.log" "RECV +GET MUTE"
# Let the start-up's one-shot timers (scan-mode check, driver retry, ...) run out.
sleep 4

echo "wake-ups per second over ${seconds} s (voluntary + involuntary context switches of all threads)"
names=(middleware handset skype)
declare -A results
for round in $(seq "$rounds"); do
  declare -A before
  for name in "${names[@]}"; do before[$name]=$(switches "${!name}"); done
  sleep "$seconds"
  for name in "${names[@]}"; do
    read -r v0 n0 <<<"${before[$name]}"
    read -r v1 n1 < <(switches "${!name}")
    results[$name]+=$(printf ' %7.1f+%-5.1f' "$(echo "($v1 - $v0) / $seconds" | bc -l)" "$(echo "($n1 - $n0) / $seconds" | bc -l)")
  done
done
for name in "${names[@]}"; do printf '%-11s%s\n' "$name" "${results[$name]}"; done
# With IDLE_THREADS=1: which threads woke, over one more stretch.
if [ "${IDLE_THREADS:-0}" = 1 ]; then
  thread_switches() { for t in /proc/"$1"/task/*; do echo "$(basename "$t") $(tr ' ' _ <"$t/comm") $(awk '/^voluntary_ctxt/ {print $2}' "$t/status")"; done; }
  for name in "${names[@]}"; do thread_switches "${!name}" >"$home/$name.before"; done
  sleep "$seconds"
  for name in "${names[@]}"; do
    thread_switches "${!name}" | join "$home/$name.before" - |
      awk -v n="$name" -v s="$seconds" -v p="${!name}" '$5 != $3 {printf "  %-10s thread %-8s %-20s %6.1f/s\n", n, $1 (($1 == p) ? " (main)" : ""), $2, ($5 - $3) / s}'
  done
fi
