#!/usr/bin/env bash
# The own greeting, end to end on a PulseAudio server of the test's own: the virtual handset's
# microphone (a source described as the handset's sound device) hears a tone the handset speaks,
# the telephone set-up page records it, and the greeting file holds the tone, then the beep, in
# 8 kHz 16-bit mono.
set -uo pipefail
handset_sim=$1 driver=$2 tone_meter=$3

home=$(mktemp -d)
pids=()
pulse=
cleanup() {
  exec 3>&- 2>/dev/null
  for pid in "${pids[@]}" $pulse; do kill -KILL "$pid" 2>/dev/null; done
  [ -n "${KEEP:-}" ] || rm -rf "$home"
}
trap cleanup EXIT
trap '' PIPE

source "$(dirname "$0")/../support/checks.sh"

start_pulse() {
  start_private_pulse "$home" "module-null-sink sink_name=kolm_handset_mouth" \
    "module-remap-source source_name=kolm_handset_microphone master=kolm_handset_mouth.monitor source_properties='device.description=\"Orvane USB VOIP Device\"'"
}
check "the private sound server runs" start_pulse
check "the microphone is the handset's sound device" bash -c "pactl list sources | grep -q 'Description: Orvane USB VOIP Device'"

# The beep of the installation: 0.6 s of 2000 Hz (the tone meter looks at half seconds).
sox -q -n -r 8000 -c 1 -b 16 "$home/bibi.wav" synth 0.6 sine 2000
printf '[VM]\nDEFAULTPSTN=0\nGREETINGTYPE=1\n' >"$home/KolmSkype.ini"

mkfifo "$home/handset.in"
"$handset_sim" --headless --audio-source kolm_handset_microphone --audio-feed kolm_handset_mouth \
  <"$home/handset.in" >"$home/handset.out" 2>"$home/handset.err" &
pids+=($!)
exec 3>"$home/handset.in"

"$driver" "$home" >"$home/driver.out" 2>"$home/driver.err" &
driver_pid=$!
pids+=($driver_pid)
check "the page records from the handset's microphone" wait_for_line "$home/driver.out" "^recording$"
echo "speak 1000 2000" >&3
check "the handset spoke the tone" wait_for_line "$home/handset.out" "^OK speak 1000 2000$"
touch "$home/stop"
wait "$driver_pid"
check "the page completed the greeting" has_line "$home/driver.out" "^done$"

greeting="$home/AM Greeting/MyGreeting.WAV"
format=$(soxi -r "$greeting" 2>/dev/null)/$(soxi -c "$greeting" 2>/dev/null)/$(soxi -b "$greeting" 2>/dev/null)
echo "(greeting format $format)"
check "the greeting is 8000 Hz mono 16-bit" test "$format" = "8000/1/16"
header_sizes_match() {  # the data size of the header is the file's size less 44
  local size data
  size=$(stat -c %s "$greeting")
  data=$(od -An -tu4 -j40 -N4 "$greeting" | tr -d ' ')
  [ "$data" -eq $((size - 44)) ]
}
check "the header's data size fits the file" header_sizes_match
# The recording without the beep holds the spoken tone; the beep is its last 0.6 s.
sox -q "$greeting" "$home/voice.wav" trim 0 -0.6
sox -q "$greeting" "$home/beep.wav" trim -0.6
voice=$("$tone_meter" --wav "$home/voice.wav")
beep=$("$tone_meter" --wav "$home/beep.wav")
echo "(voice: $voice; beep: $beep)"
tone_is() {  # tone_is "FREQ LEVEL SECONDS" HZ: the strongest frequency within 10 Hz, audible
  read -r hz level _ <<<"$1"
  [ $((hz - $2)) -le 10 ] && [ $(($2 - hz)) -le 10 ] && [ "$level" -gt 1000 ]
}
check "the greeting holds the tone the handset heard" tone_is "$voice" 1000
check "the greeting ends with the beep" tone_is "$beep" 2000

if [ "$failures" -ne 0 ]; then
  echo "--- driver:"; cat "$home/driver.out" "$home/driver.err"
  echo "--- handset:"; tail -n 20 "$home/handset.out" "$home/handset.err"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
