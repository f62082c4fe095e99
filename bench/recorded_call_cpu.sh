#!/usr/bin/env bash
# The middleware's CPU time per minute of a recorded call: alice calls, the handset's hook switch
# answers with [VM] CALLRECORD on, both sides talk (the Skype simulator's 600 Hz, the virtual
# handset's 900 Hz) and the middleware records the call, on a PulseAudio server of its own. Prints
# the CPU time of the middleware (and of the sound server, which runs the driver's loopbacks) over
# a stretch of the call, scaled to one minute; a measurement, not a test.
#
#   dbus-run-session -- bench/recorded_call_cpu.sh BUILD_DIR [SECONDS] [ROUNDS]
#
# Runs on the private bus it is given: start it under dbus-run-session, never on a desktop's bus.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-20}
rounds=${3:-3}
middleware=$build/src/middleware/middleware
handset_sim=$build/src/sim/handset/app/handset-sim
skype_sim=$build/src/sim/skype/app/skype-sim
kolmctl=$build/src/tools/kolmctl/kolmctl
template=$(dirname "$0")/../data/_KolmSetup.dll
export QT_QPA_PLATFORM=offscreen

home=$(mktemp -d)
pids=()
pulse=
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
  for pid in "${pids[@]}" $pulse; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
source "$(dirname "$0")/../tests/system/support/checks.sh"

need() { wait_for_line "$@" >/dev/null || { echo "gave up waiting for \"$2\"" >&2; exit 1; }; }
# The CPU time (user + system) a process used so far, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hertz=$(getconf CLK_TCK)

start_private_pulse "$home" \
  "module-null-sink sink_name=desk_speakers" \
  "module-null-source source_name=desk_microphone" \
  "module-null-sink sink_name=kolm_handset_speaker" \
  "module-null-sink sink_name=kolm_handset_mouth" \
  "module-remap-source source_name=kolm_handset_microphone master=kolm_handset_mouth.monitor"
cp "$template" "$home/_KolmSetup.dll"
"$kolmctl" --file "$home/KolmSkype.ini" set VM CALLRECORD 1

mkfifo "$home/handset.in" "$home/skype.in"
"$handset_sim" --headless --model mcu128 --transcript "$home/handset.log" --audio-sink kolm_handset_speaker \
  --audio-source kolm_handset_microphone --audio-feed kolm_handset_mouth <"$home/handset.in" >/dev/null 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
echo "dump" >&3
need "$home/handset.log" "DUMP model"
"$skype_sim" --headless --sound --transcript "$home/skype.log" <"$home/skype.in" >/dev/null 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE Alice Smith" >&4
echo "voice tone=600" >&4
KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" 2>/dev/null &
middleware_pid=$!
pids+=($middleware_pid)
need "$home/skype.log" "RECV +SET AUDIO_IN kolm_call_capture"

echo "ring alice" >&4
need "$home/handset.log" 'item 5 text "Alice Smith"'
echo "press hook" >&3
echo "release hook" >&3
need "$home/skype.log" "NOTIFY +CALL 101 STATUS INPROGRESS"
sleep 1
echo "seconds per round: $seconds, rounds: $rounds (CPU ms per minute of the recorded call)"
for round in $(seq "$rounds"); do
  echo "speak 900 $((seconds * 1000))" >&3
  m0=$(ticks "$middleware_pid") p0=$(ticks "$pulse") t0=$(date +%s.%N)
  sleep "$seconds"
  m1=$(ticks "$middleware_pid") p1=$(ticks "$pulse") t1=$(date +%s.%N)
  awk -v m="$((m1 - m0))" -v p="$((p1 - p0))" -v hz="$hertz" -v a="$t0" -v b="$t1" -v r="$round" 'BEGIN {
    per = 60 / (b - a) * 1000 / hz
    printf "round %d: middleware %.0f ms, sound server %.0f ms\n", r, m * per, p * per }'
done
recordings=$(find "$home/CR" -name "alice_*_W.wav" 2>/dev/null | wc -l)
echo "recordings being written: $recordings"
