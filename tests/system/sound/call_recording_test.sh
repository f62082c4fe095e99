#!/usr/bin/env bash
# A call recorded with [VM] CALLRECORD on a PulseAudio server of the test's own: alice calls, the
# handset's hook switch answers, the Skype simulator plays alice's voice (a 600 Hz tone) into the
# call and the virtual handset's user speaks (900 Hz) into its microphone. The caller hears the
# handset's user through the driver's call microphone, and the recording the middleware leaves in
# the call-recording folder holds both sides.
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 kolmctl=$4 template=$5 tone_meter=$6

home=$(mktemp -d)
pids=()
pulse=
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
  for pid in "${pids[@]}" $pulse; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/checks.sh"

# The handset's microphone hears what is played into its mouth.
check "the private sound server runs" start_private_pulse "$home" \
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
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --sound --transcript "$home/skype.log" <"$home/skype.in" >/dev/null 2>"$home/skype.err" &
pids+=($!)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE Alice Smith" >&4
echo "voice tone=600" >&4

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)
check "Skype is told to listen to the driver's call microphone" \
  wait_for_line "$home/skype.log" "RECV +SET AUDIO_IN kolm_call_capture"

echo "ring alice" >&4
check "the handset shows alice calling" wait_for_line "$home/handset.log" 'item 5 text "Alice Smith"'
echo "press hook" >&3
echo "release hook" >&3
check "the hook switch answers" wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS INPROGRESS"
echo "speak 900 3000" >&3
check "the handset's user spoke" wait_for_line "$home/handset.log" "OK speak 900 3000"
echo "press end" >&3
echo "release end" >&3
check "the red key ends the call" wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS FINISHED"
check "the Skype simulator wrote what the caller heard" wait_for_line "$home/skype.log" "NOTE +call 101: what the caller heard"

within() { awk -v x="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(x >= low && x <= high) }'; }
read -r frequency level seconds < <("$tone_meter" --wav "$home/heard_101.wav")
echo "the caller heard ${frequency} Hz at level ${level} (${seconds} s)"
check "the caller heard the handset's user (900 Hz)" within "$frequency" 880 920

# The RMS of the recording in a narrow band around a frequency (sox's band-pass filter).
band_level() { sox "$1" -n sinc "$(($2 - 40))-$(($2 + 40))" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
finished_recording() { compgen -G "$home/CR/kolmuser/alice_*_W.wav" >/dev/null; }
check "the recording is in the call-recording folder" eventually finished_recording
recordings=("$home"/CR/kolmuser/alice_*_W.wav)
check "one recording was made" test -f "${recordings[0]}" -a "${#recordings[@]}" -eq 1
caller=$(band_level "${recordings[0]}" 600)
user=$(band_level "${recordings[0]}" 900)
quiet=$(band_level "${recordings[0]}" 1500)
echo "recording $(basename "${recordings[0]}"): RMS at 600 Hz ${caller}, at 900 Hz ${user}, at 1500 Hz ${quiet}"
louder() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > 10 * b && a > 0.005) }'; }
check "the recording holds the caller's side (600 Hz)" louder "$caller" "$quiet"
check "the recording holds the handset user's side (900 Hz)" louder "$user" "$quiet"

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
echo "quit" >&3
echo "quit" >&4

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; tail -n 60 "$home/middleware.log"
  echo "--- skype-sim:"; tail -n 40 "$home/skype.log"; cat "$home/skype.err"
  echo "--- handset-sim:"; tail -n 30 "$home/handset.log"
  echo "--- pulseaudio:"; tail -n 20 "$home/pulse.log"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
