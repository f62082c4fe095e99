#!/usr/bin/env bash
# An unanswered Skype call goes to the answering machine, with sound, on a PulseAudio server of the
# test's own (null sinks and sources stand for the handset's sound card): the Skype simulator plays
# the caller's voice (a 600 Hz tone) into the call and records what the caller hears. Nobody picks
# up, so the middleware answers after twice RING2VM seconds, the caller hears the greeting (a 1 kHz
# tone), the caller's voice is left as a message of VMDURATION seconds, and the middleware ends the
# call.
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

ring2vm=2 vmduration=4
check "the private sound server runs" start_private_pulse "$home" \
  "module-null-sink sink_name=desk_speakers" \
  "module-null-source source_name=desk_microphone" \
  "module-null-sink sink_name=kolm_handset_speaker" \
  "module-null-source source_name=kolm_handset_microphone"

cp "$template" "$home/_KolmSetup.dll"
# The greeting is installed where the middleware looks for it by default.
sox -n -r 16000 -c 1 -b 16 "$home/Greeting.wav" synth 2 sine 1000 vol 0.5
set_vm() { "$kolmctl" --file "$home/KolmSkype.ini" set VM "$1" "$2"; }
set_vm VOICEMAIL 1
set_vm RING2VM "$ring2vm"
set_vm VMDURATION "$vmduration"

mkfifo "$home/handset.in" "$home/skype.in"
# A plain handset (type 128): a gateway controller leaves unanswered calls to the telephone line.
"$handset_sim" --headless --model mcu128 --transcript "$home/handset.log" \
  --audio-sink kolm_handset_speaker --audio-source kolm_handset_microphone <"$home/handset.in" >/dev/null 2>&1 &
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

check "Skype is told to talk through the driver's call speaker" \
  wait_for_line "$home/skype.log" "RECV +SET AUDIO_OUT kolm_call_playback"
check "Skype is told to listen to the driver's call microphone" \
  wait_for_line "$home/skype.log" "RECV +SET AUDIO_IN kolm_call_capture"

echo "ring alice" >&4
check "the call rings" wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS RINGING"
check "the middleware answers the call" wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS INPROGRESS"
time_of() { grep -m1 -E "$1" "$home/skype.log" | awk '{print $1}'; }
rang=$(time_of "NOTIFY +CALL 101 STATUS RINGING")
answered=$(time_of "NOTIFY +CALL 101 STATUS INPROGRESS")
waited=$(awk -v a="$rang" -v b="$answered" 'BEGIN { printf "%.1f", b - a }')
echo "rang at ${rang} s, answered at ${answered} s: after ${waited} s"
within() { awk -v x="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(x >= low && x <= high) }'; }
check "the call is answered after twice RING2VM seconds (4 s)" within "$waited" 3.5 6

# The greeting (2 s) and the message (4 s) take longer than one wait.
ended() { wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS FINISHED"; }
check "the middleware ends the call after the greeting and the message" ended
check "the end came from the middleware" grep -qE "RECV +(ALTER CALL 101 HANGUP|SET CALL 101 STATUS FINISHED)" "$home/skype.log"
check "the Skype simulator wrote what the caller heard" wait_for_line "$home/skype.log" "NOTE +call 101: what the caller heard"

read -r frequency level seconds < <("$tone_meter" --wav "$home/heard_101.wav")
echo "the caller heard ${frequency} Hz at level ${level} (${seconds} s)"
check "the caller heard the greeting (1 kHz)" within "$frequency" 980 1020
check "the greeting was loud enough" test "${level:-0}" -gt 300

messages=("$home"/VM/kolmuser/alice_*_N.wav)
check "one message was left in the message folder" test -f "${messages[0]}" -a "${#messages[@]}" -eq 1
read -r frequency level seconds < <("$tone_meter" --wav "${messages[0]}")
echo "the message $(basename "${messages[0]}") holds ${frequency} Hz at level ${level}, ${seconds} s long"
check "the message holds the caller's voice (600 Hz)" within "$frequency" 580 620
check "the message is about VMDURATION (4 s) long" within "$seconds" 3.5 5.5

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
echo "quit" >&3
echo "quit" >&4

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; tail -n 80 "$home/middleware.log"
  echo "--- skype-sim:"; tail -n 40 "$home/skype.log"; cat "$home/skype.err"
  echo "--- handset-sim:"; tail -n 30 "$home/handset.log"
  echo "--- pulseaudio:"; tail -n 20 "$home/pulse.log"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
