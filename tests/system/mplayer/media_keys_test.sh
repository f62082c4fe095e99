#!/usr/bin/env bash
# The media keys and the pause while a call rings, end to end on a private session bus: the virtual
# handset's keys, the real middleware, KolmMplayer.dll from the middleware's folder, and a test
# player that offers MPRIS; the stand-in Skype rings a call.
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 kolmctl=$4 player=$5 template=$6

home=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- 5>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
trap '' PIPE

source "$(dirname "$0")/../support/checks.sh"
count() { grep -cE -- "$2" "$1" 2>/dev/null; }
handset() { echo "$*" >&3; }
skype() { echo "$*" >&4; }
# The player has been called at least N times (counted afresh at each look).
called_at_least() { [ "$(count "$home/player.log" "^CALL ")" -ge "$1" ]; }
# The player was called N times in all and the last call was METHOD.
last_call() {  # last_call N METHOD
  eventually called_at_least "$1" &&
    [ "$(grep -E "^CALL " "$home/player.log" | sed -n "$1p")" = "CALL $2" ]
}

cp "$template" "$home/_KolmSetup.dll"
keys=(MP_PLAY MP_PAUSE MP_STOP MP_PREV MP_NEXT MP_OPENPLAYER MP_PLAYPAUSE)
for i in "${!keys[@]}"; do
  "$kolmctl" --file "$home/_KolmSetup.dll" set KEYDEFINE "KEY$((57 + i))" "${keys[$i]}"
done
"$kolmctl" --file "$home/_KolmSetup.dll" set CUSTOMER INCOMINGCALLSTOPMEDIAPLAYER 1

mkfifo "$home/handset.in" "$home/skype.in" "$home/player.in"
"$player" <"$home/player.in" >"$home/player.log" 2>&1 &
pids+=($!)
exec 5>"$home/player.in"
check "the test player is on the bus" wait_for_line "$home/player.log" "^READY"
"$handset_sim" --headless --transcript "$home/handset.log" <"$home/handset.in" >"$home/handset.out" 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
# The handset is up before the middleware starts: one that comes up later is a new plug-in, which
# the middleware answers by opening it again, and keys pressed meanwhile are lost.
handset "dump"
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >"$home/skype.out" 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"
skype "friend alice status=ONLINE Alice Smith"

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
pids+=($!)
check "the middleware opens the handset" wait_for_line "$home/middleware.log" "handset .* opened"
check "the middleware attaches to Skype" wait_for_line "$home/skype.log" "RECV +GET MUTE"

echo "# the media keys"
methods=(Play Pause Stop Previous Next Raise PlayPause)
for i in "${!keys[@]}"; do
  handset "press $((57 + i))"
  handset "release $((57 + i))"
  check "${keys[$i]} calls the player's ${methods[$i]}" last_call $((i + 1)) "${methods[$i]}"
done

echo "# a ringing call pauses the playing player; its end plays it again"
# PLAYPAUSE after STOP left the player playing.
skype "ring alice"
check "the call rings" wait_for_line "$home/skype.log" "NOTIFY +CALL [0-9]+ STATUS RINGING$"
check "the handset shows alice calling" wait_for_line "$home/handset.log" "item 5 text \"Alice Smith\""
check "the ringing call pauses the player" last_call 8 Pause
id=$(grep -E "NOTIFY +CALL [0-9]+ STATUS RINGING$" "$home/skype.log" | tail -n1 | sed -E 's/.*CALL ([0-9]+) STATUS.*/\1/')
skype "hangup $id"
check "the call ends" wait_for_line "$home/skype.log" "NOTIFY +CALL $id STATUS (FINISHED|MISSED|REFUSED)"
check "its end plays the player again" last_call 9 Play

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; tail -n 80 "$home/middleware.log"
  echo "--- player:"; cat "$home/player.log"
  echo "--- skype:"; grep -E "CALL" "$home/skype.log" | tail -n 40
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
