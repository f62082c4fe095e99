#!/usr/bin/env bash
# The virtual handset's mouth and ear on a PulseAudio server of the test's own: `listen` hears what
# plays on the handset's speaker sink (its monitor), `speak` plays a tone into the sink whose monitor
# is the handset's microphone; a missing sink or server is a NOTE and the script goes on; bad lines
# and names are refused.
set -uo pipefail
handset_sim=$1 tone_meter=$2

home=$(mktemp -d)
pulse= handset= recorder=
cleanup() {
  exec 3>&- 2>/dev/null
  for pid in $recorder $handset $pulse; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/checks.sh"

# Raw signed 16-bit mono samples at 8000 Hz: a sine of $1 Hz for $2 seconds.
tone() {
  LC_ALL=C awk -v f="$1" -v s="$2" 'BEGIN {
    for (i = 0; i < 8000 * s; i++) {
      v = int(10000 * sin(2 * 3.14159265358979 * f * i / 8000)); if (v < 0) v += 65536
      printf "%c%c", v % 256, int(v / 256)
    }
  }'
}
# "frequency level" of raw 8000 Hz samples on standard input.
measure() { "$tone_meter" 8000; }
# How many samples of the file are louder than 1000 (a sine is, most of the time).
loud_samples() { od -An -td2 -v "$1" | awk '{ for (i = 1; i <= NF; i++) if ($i > 1000 || $i < -1000) n++ } END { print n + 0 }'; }

start_pulse() {
  start_private_pulse "$home" "module-null-sink sink_name=kolm_handset_speaker" \
    "module-null-sink sink_name=kolm_handset_mouth" \
    "module-remap-source source_name=kolm_handset_microphone master=kolm_handset_mouth.monitor"
}
check "the private sound server runs" start_pulse

mkfifo "$home/handset.in"
"$handset_sim" --headless --audio-sink kolm_handset_speaker --audio-source kolm_handset_microphone \
  --audio-feed kolm_handset_mouth <"$home/handset.in" >"$home/handset.out" 2>"$home/handset.err" &
handset=$!
exec 3>"$home/handset.in"
log=$home/handset.out

# The ear: a tone starts on the handset's speaker while the handset listens.
tone 1250 2 >"$home/speaker.raw"
echo "listen 3000" >&3
handset_records() { pactl list short source-outputs | grep -q .; }
check "the handset records the speaker's monitor" eventually handset_records
# A player of short latency, as a call's sound is.
pacat --raw --format=s16le --rate=8000 --channels=1 --latency-msec=50 -d kolm_handset_speaker <"$home/speaker.raw" &
player=$!
check "listen is acknowledged" wait_for_line "$log" "^OK listen 3000$"
heard=$(grep -m1 -oE "NOTE heard [0-9]+ Hz level [0-9]+" "$log")
echo "($heard)"
heard_tone() { [[ $heard =~ heard\ (1245|1250|1255)\ Hz\ level\ ([0-9]+) ]] && ((BASH_REMATCH[2] > 3000)); }
check "listen hears the speaker's tone and its level" heard_tone
check "the note comes before the acknowledgement" \
  bash -c "grep -nE '^(NOTE heard|OK listen)' '$log' | head -n 1 | grep -q 'NOTE heard'"
wait "$player"

# A sink that plays nothing, or is suspended, hands its monitor no samples: silence.
echo "listen 700" >&3
check "a speaker that plays nothing is heard" wait_for_line "$log" "^OK listen 700$"
check "as silence: 0 Hz, level 0" has_line "$log" "^NOTE heard 0 Hz level 0$"
pactl suspend-sink kolm_handset_speaker 1
echo "listen 600" >&3
check "a suspended speaker is heard" wait_for_line "$log" "^OK listen 600$"
check "as silence too" [ "$(grep -c '^NOTE heard 0 Hz level 0$' "$log")" = 2 ]
pactl suspend-sink kolm_handset_speaker 0

# The mouth: the tone the handset speaks comes out of its microphone, and is over when acknowledged.
parec -d kolm_handset_microphone --raw --format=s16le --rate=8000 --channels=1 --latency-msec=20 \
  >"$home/microphone.raw" &
recorder=$!
microphone_records() { pactl list short source-outputs | grep -q .; }
check "the microphone records" eventually microphone_records
echo "speak 700 1500" >&3
check "speak is acknowledged" wait_for_line "$log" "^OK speak 700 1500$"
kill -INT "$recorder"; wait "$recorder"; recorder=
spoken=$(measure <"$home/microphone.raw")
echo "(microphone: $spoken, $(stat -c %s "$home/microphone.raw") bytes)"
spoken_tone() { [[ $spoken =~ ^(695|700|705)\ ([0-9]+)$ ]] && ((BASH_REMATCH[2] > 3000)); }
check "the microphone hears the spoken tone" spoken_tone
loud=$(loud_samples "$home/microphone.raw")
echo "($loud loud samples)"
# 1.5 s of tone is about 11000 loud samples: an acknowledgement that came while the last of the
# stream's buffer (0.5 s) still waited to be played would leave well under 9500.
check "the tone was played when speak was acknowledged" [ "$loud" -ge 9500 ]
check "speaking and listening wrote no problem" bash -c "! grep -E 'failed' '$log'"

echo "quit" >&3
wait "$handset"
check "the handset ends well" [ $? -eq 0 ]
handset=

# Missing sinks: noted, and the script goes on.
printf 'speak 700 100\nlisten 100\ndump\n' |
  "$handset_sim" --headless --audio-feed no_such_sink >"$home/missing.out" 2>"$home/missing.err"
check "missing sinks end well" [ $? -eq 0 ]
check "an unknown feed sink is noted" \
  has_line "$home/missing.out" '^NOTE speak failed: the sound server has no sink "no_such_sink"$'
check "no speaker sink is noted" has_line "$home/missing.out" '^NOTE listen failed: no sink was given \(--audio-sink\)$'
check "the script goes on" has_line "$home/missing.out" "^DUMP model"
printf 'speak 700 100\n' | PULSE_SERVER="unix:$home/nothing.sock" \
  "$handset_sim" --headless --audio-feed kolm_handset_mouth >"$home/unreachable.out" 2>&1
check "an unreachable server is noted" \
  has_line "$home/unreachable.out" "^NOTE speak failed: the sound server cannot be reached$"
check "and the line acknowledged" has_line "$home/unreachable.out" "^OK speak 700 100$"

# Bad lines and names are refused like any other.
refused() {  # refused "SCRIPT LINE" MESSAGE-PATTERN [OPTION...]
  local line=$1 pattern=$2
  shift 2
  echo "$line" | "$handset_sim" --headless "$@" >"$home/refused.out" 2>"$home/refused.err"
  local status=$?
  [ "$status" -eq 2 ] && grep -qE -- "$pattern" "$home/refused.err" && ! grep -q '^OK' "$home/refused.out" ||
    { echo "--- exit $status:"; cat "$home/refused.err"; return 1; }
}
check "speak 50 100 is refused" refused "speak 50 100" 'script line 1: FREQ "50" is not a number in 100..4000' \
  --audio-feed kolm_handset_mouth
check "speak 700 60001 is refused" refused "speak 700 60001" 'script line 1: MS "60001" is not a number in 1..60000'
check "listen 0 is refused" refused "listen 0" 'script line 1: MS "0" is not a number in 1..60000' \
  --audio-sink kolm_handset_speaker
check "listen without a length is refused" refused "listen" 'script line 1: expects 1 arguments'
check "a feed name with a blank is refused" refused "dump" '--audio-feed takes a sound device name' \
  --audio-feed "kolm handset"
check "an empty feed name is refused" refused "dump" '--audio-feed takes a sound device name' --audio-feed=

if [ "$failures" -ne 0 ]; then
  echo "--- handset-sim:"; cat "$home/handset.out" "$home/handset.err"
  echo "--- $failures check(s) failed"
  exit 1
fi
echo "all checks passed"
