#!/usr/bin/env bash
# The manager's sound with the real middleware, the virtual handset and the Skype simulator, on a
# PulseAudio server of the test's own and the test's session bus:
# - a message the answering machine left (a 900 Hz tone, named as it names messages) is played from
#   the voicemail page of the manager's main window (offscreen) to the chosen sink, where the tone is
#   heard on the sink's monitor; the page marks it heard, and the middleware's "new messages" state
#   follows: the handset's message icon goes out and the tray icon goes back to connected;
# - a greeting recorded by the manager's wave recorder from the handset's microphone holds the tone
#   the handset spoke into it.
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 kolmctl=$4 template=$5 tone_meter=$6 driver=$7

home=$(mktemp -d)
pids=()
pulse= monitor=
# KEEP_HOME=<folder> keeps a copy of the test's folder (logs, settings, recordings) for a look.
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
  for pid in "${pids[@]}" $monitor $pulse; do kill -KILL "$pid" 2>/dev/null; done
  [ -n "${KEEP_HOME:-}" ] && cp -r "$home" "$KEEP_HOME"; rm -rf "$home"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/checks.sh"

check "the private sound server runs" start_private_pulse "$home" \
  "module-null-sink sink_name=desk_speakers" \
  "module-null-source source_name=desk_microphone" \
  "module-null-sink sink_name=kolm_handset_speaker" \
  "module-null-sink sink_name=kolm_handset_mouth" \
  "module-remap-source source_name=kolm_handset_microphone master=kolm_handset_mouth.monitor"

cp "$template" "$home/_KolmSetup.dll"
"$kolmctl" --file "$home/KolmSkype.ini" set VM VMFOLDER "$home/VM"
# A message left by alice, not heard yet: <handle>_<time>_N.wav. Half a second of silence first (a
# null sink's monitor only starts to flow once something plays), then 2 s of 900 Hz.
messages=$home/VM/kolmuser
mkdir -p "$messages"
message=alice_20261213183000_N
sox -n -r 16000 -c 1 -b 16 "$home/silence.wav" trim 0 0.5
sox -n -r 16000 -c 1 -b 16 "$home/tone.wav" synth 2 sine 900 vol 0.5
sox "$home/silence.wav" "$home/tone.wav" "$messages/$message.wav"

mkfifo "$home/handset.in" "$home/skype.in"
"$handset_sim" --headless --model mcu128 --transcript "$home/handset.log" \
  --audio-sink kolm_handset_speaker --audio-source kolm_handset_microphone --audio-feed kolm_handset_mouth \
  <"$home/handset.in" >"$home/handset.out" 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
echo "dump" >&3
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >/dev/null 2>"$home/skype.err" &
pids+=($!)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE Alice Smith" >&4

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)

check "the middleware shows the new message with its tray icon" wait_for_line "$home/middleware.log" "tray: voicemail icon"
check "and with the handset's message icon" wait_for_line "$home/handset.log" "item 15 = 6$"

# What plays on the chosen sink, heard on its monitor.
parec -d desk_speakers.monitor --raw --format=s16le --rate=8000 --channels=1 --latency-msec=20 >"$home/heard.raw" &
monitor=$!
monitor_records() { pactl list short source-outputs | grep -q .; }
check "the sink's monitor is recorded" eventually monitor_records

lines_before=$(wc -l <"$home/handset.log")
QT_QPA_PLATFORM=offscreen "$driver" play-voicemail "$home" desk_speakers >"$home/driver.log" 2>"$home/driver.err"
played=$?
cat "$home/driver.log"
check "the voicemail page lists the message as not heard" has_line "$home/driver.log" "^listed $message.wav heard=0$"
check "the page plays it" has_line "$home/driver.log" "^playing $message$"
check "the page marks it heard once played to its end" test "$played" -eq 0
kill -INT "$monitor"; wait "$monitor"; monitor=

read -r frequency level < <("$tone_meter" 8000 <"$home/heard.raw")
echo "the sink played ${frequency} Hz at level ${level}"
within() { awk -v x="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(x >= low && x <= high) }'; }
check "the message's tone was heard on the sink (900 Hz)" within "${frequency:-0}" 890 910
check "loud enough" test "${level:-0}" -gt 3000

heard_file=$messages/${message%N}R.wav
check "the message file carries the heard mark" test -f "$heard_file" -a ! -e "$messages/$message.wav"
check "the heard flag is in the manager's file" has_line "$home/KolmAVOP.ini" "^${message%N}R_READ=1"
message_icon_out() { tail -n +"$lines_before" "$home/handset.log" | grep -qE "item 15 = 5$"; }
check "the middleware puts the handset's message icon out" eventually message_icon_out
check "and its tray icon back to connected" wait_for_line "$home/middleware.log" "tray: connected icon"

# A greeting from the handset's microphone: the handset speaks 700 Hz while the manager records.
"$driver" record kolm_handset_microphone 4 "$home/MyGreeting.WAV" >"$home/record.log" 2>&1 &
recorder=$!
check "the manager records the handset's microphone" wait_for_line "$home/record.log" "^recording kolm_handset_microphone$"
echo "speak 700 2000" >&3
check "the handset spoke" wait_for_line "$home/handset.log" "^OK speak 700 2000$"
wait "$recorder"
check "the recording ends well" test $? -eq 0
read -r frequency level seconds < <("$tone_meter" --wav "$home/MyGreeting.WAV")
echo "the greeting holds ${frequency} Hz at level ${level}, ${seconds} s long"
check "the greeting holds the spoken tone (700 Hz)" within "${frequency:-0}" 690 710
check "loud enough" test "${level:-0}" -gt 3000

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
echo "quit" >&3
echo "quit" >&4

if [ "$failures" -ne 0 ]; then
  echo "--- driver:"; cat "$home/driver.err" "$home/record.log"
  echo "--- middleware:"; tail -n 60 "$home/middleware.log"
  echo "--- handset-sim:"; tail -n 30 "$home/handset.log"; tail -n 10 "$home/handset.out"
  echo "--- pulseaudio:"; tail -n 20 "$home/pulse.log"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
