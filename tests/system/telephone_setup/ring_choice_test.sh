#!/usr/bin/env bash
# A ring chosen in the ring list, end to end on a private session bus: the real middleware attached
# to the stand-in Skype, the telephone set-up page driven on the manager's link; the ring file the
# user added must reach Skype as its call-out ring ("SET RINGTONE 1104 <path>").
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 driver=$4 template=$5

home=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
trap '' PIPE

source "$(dirname "$0")/../support/checks.sh"

cp "$template" "$home/_KolmSetup.dll"
# The shipped rings and, outside the installation, the WAV file the user adds.
ring_folder="$home/Tone/Call out"
mkdir -p "$ring_folder" "$home/outside"
printf '[RINGDIALING]\nCOUNT=2\nRING0=DEFAULT.WAV\nRING1=Marimba.WAV\n' >"$ring_folder/DefaultRing.ini"
wav() { sox -q -n -r 8000 -c 1 -b 16 "$1" synth "$2" sine 440; }  # wav FILE SECONDS
wav "$ring_folder/DEFAULT.WAV" 1
wav "$ring_folder/Marimba.WAV" 1
wav "$home/outside/my ring.wav" 2

mkfifo "$home/handset.in" "$home/skype.in"
"$handset_sim" --headless --transcript "$home/handset.log" <"$home/handset.in" >"$home/handset.out" 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >"$home/skype.out" 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
pids+=($!)
check "the middleware opens the handset" wait_for_line "$home/middleware.log" "handset .* opened"
check "the middleware attaches to Skype" wait_for_line "$home/skype.log" "RECV +GET MUTE"

echo "# the page adds a ring, chooses it and applies"
"$driver" "$home" "$home/outside/my ring.wav" >"$home/driver.out" 2>"$home/driver.err"
check "the page applied the choice" test $? -eq 0
expected="$ring_folder/temp/my ring.wav"
check "the ring was copied into the ring folder's temp folder" cmp -s "$home/outside/my ring.wav" "$expected"
check "the page wrote its full path for the middleware" has_line "$home/driver.out" "^applied $expected\$"
check "Skype is told the new call-out ring" wait_for_line "$home/skype.log" "RECV +SET RINGTONE 1104 $expected\$"

if [ "$failures" -ne 0 ]; then
  echo "--- driver:"; cat "$home/driver.out" "$home/driver.err"
  echo "--- middleware:"; tail -n 60 "$home/middleware.log"
  echo "--- skype:"; grep -E "RINGTONE|ATTACH|NAME" "$home/skype.log" | tail -n 20
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
