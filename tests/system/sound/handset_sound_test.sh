#!/usr/bin/env bash
# The handset's sound on a PulseAudio server of the test's own: null sinks and sources stand for
# the desk's speakers and microphone and for the virtual handset's sound card. The middleware
# hands the handset's devices to Skype, makes them the desktop's defaults while the handset is
# plugged in, steps the speaker's volume on the volume keys, shows a microphone muted on the desktop
# on the handset, plays the ring on the handset's speaker (measured on the sink's monitor), takes the
# handset's levels again when the sound server restarts, and gives the defaults back at its end.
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

# The sound server: only this test's clients reach it. The desk's devices load first, so they are
# a fresh server's defaults.
start_pulse() {
  start_private_pulse "$home" \
    "module-null-sink sink_name=desk_speakers sink_properties=device.description=Desk-Speakers" \
    "module-null-source source_name=desk_microphone" \
    "module-null-sink sink_name=kolm_handset_speaker sink_properties=device.description=Kolm-Handset" \
    "module-null-source source_name=kolm_handset_microphone"
}
sink_volume() { pactl get-sink-volume kolm_handset_speaker | head -n 1; }
default_is() { [ "$(pactl "get-default-$1")" = "$2" ]; }  # default_is sink|source NAME
# Listens to the handset's speaker for 1.5 s: "frequency level".
listen() {
  timeout 1.5 parec -d kolm_handset_speaker.monitor --raw --format=s16le --rate=8000 --channels=1 >"$home/heard.raw"
  echo "(heard $(stat -c %s "$home/heard.raw") bytes)" >&2
  "$tone_meter" 8000 <"$home/heard.raw"
}
check "the private sound server runs" start_pulse

cp "$template" "$home/_KolmSetup.dll"
# The handset's devices become the desktop's defaults; the ring plays on its speaker.
"$kolmctl" --file "$home/_KolmSetup.dll" set CUSTOMER BEDEFAULTAUDIO 1
"$kolmctl" --file "$home/_KolmSetup.dll" set RIGHTASRINGER MODE 1

mkfifo "$home/handset.in" "$home/skype.in"
"$handset_sim" --headless --transcript "$home/handset.log" \
  --audio-sink kolm_handset_speaker --audio-source kolm_handset_microphone <"$home/handset.in" >/dev/null 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
echo "dump" >&3
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >/dev/null 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE Alice Smith" >&4

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)

# Skype talks and listens through the handset driver's call devices, which lead to the handset's.
check "Skype is told to talk through the driver's call speaker" \
  wait_for_line "$home/skype.log" "RECV +SET AUDIO_OUT kolm_call_playback"
check "Skype is told to listen to the driver's call microphone" \
  wait_for_line "$home/skype.log" "RECV +SET AUDIO_IN kolm_call_capture"
call_devices() { pactl list short modules | grep -c "kolm_call_"; }
check "the driver's call devices lead to the handset's speaker" \
  eventually sh -c 'pactl list short modules | grep -q "source=kolm_call_playback.monitor sink=\"kolm_handset_speaker\""' 
check "the handset's speaker is the desktop's default" eventually default_is sink kolm_handset_speaker
check "the handset's microphone is the desktop's default" eventually default_is source kolm_handset_microphone

before=$(sink_volume)
echo "status 2" >&3
volume_changed() { [ "$(sink_volume)" != "$before" ]; }
check "the volume-down key steps the handset's speaker down" eventually volume_changed

indicator_lines() { grep -c "item 15 " "$home/handset.log"; }
indicators=$(indicator_lines)
pactl set-source-mute kolm_handset_microphone 1
more_indicators() { [ "$(indicator_lines)" -gt "$indicators" ]; }
check "a microphone muted on the desktop shows on the handset" eventually more_indicators

echo "ring alice" >&4
check "the call rings" wait_for_line "$home/skype.log" "STATUS RINGING"
# The ring may take a moment to start on a busy machine: up to three listens.
ring_heard() {
  read -r frequency level < <(listen)
  echo "heard while ringing: ${frequency} Hz at level ${level}"
  [ "${frequency%.*}" -ge 430 ] && [ "${frequency%.*}" -le 490 ] && [ "$level" -gt 300 ]
}
heard_within_three() { ring_heard || ring_heard || ring_heard; }
check "the ring plays on the handset's speaker (440/480 Hz)" heard_within_three
echo "giveup" >&4
check "Skype reports the call missed" wait_for_line "$home/skype.log" "STATUS MISSED"
sleep 0.5
read -r frequency level < <(listen)
check "the ring stops with the call" test "$level" -lt 50

# The sound server restarts: the handset's devices are the defaults again.
kill -TERM "$pulse"; wait "$pulse" 2>/dev/null
check "the sound server comes back" start_pulse
check "the handset's speaker is the default again after the restart" eventually default_is sink kolm_handset_speaker

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
check "the driver's call devices are gone with the middleware" test "$(call_devices)" -eq 0
check "the desk's speakers are the default again" default_is sink desk_speakers
echo "quit" >&3
echo "quit" >&4

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; cat "$home/middleware.log"
  echo "--- skype-sim:"; tail -n 40 "$home/skype.log"
  echo "--- handset-sim:"; tail -n 30 "$home/handset.log"
  echo "--- pulseaudio:"; tail -n 20 "$home/pulse.log"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
