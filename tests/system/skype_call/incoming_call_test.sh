#!/usr/bin/env bash
# An incoming Skype call on the simulators, over a real session bus: the middleware attaches to the
# Skype simulator and asks its initial questions; a friend calls, the virtual handset shows the
# caller and rings; the caller gives up, and the call ends as missed: the ringing stops and the
# settings file holds the call state and the call history the manager reads.
# Further arguments go to skype-sim ("--greeting-delay 0": Skype's status lines follow its attach
# answer at once, before the middleware has read the answer).
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 kolmctl=$4 template=$5
skype_options=("${@:6}")

home=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/checks.sh"
setting() { "$kolmctl" --file "$home/KolmSkype.ini" get "$1" "$2"; }
wait_for_setting() {  # wait_for_setting SECTION KEY VALUE: up to 15 s
  for _ in $(seq 150); do
    [ "$(setting "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  echo "--- $1/$2 is \"$(setting "$1" "$2")\", not \"$3\""
  return 1
}

cp "$template" "$home/_KolmSetup.dll"
mkfifo "$home/handset.in" "$home/skype.in"
"$handset_sim" --headless --transcript "$home/handset.log" <"$home/handset.in" >"$home/handset.out" 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
# The handset is on the bus once it answers its first script line.
echo "dump" >&3
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --transcript "$home/skype.log" "${skype_options[@]}" <"$home/skype.in" >"$home/skype.out" 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE Alice Smith" >&4

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)

check "the middleware opens the handset" wait_for_line "$home/middleware.log" "handset .* opened"
check "the middleware attaches and asks the initial questions in order" wait_for_line "$home/skype.log" "RECV +GET MUTE"
check "the friend list was asked for" grep -qE "RECV +SEARCH FRIENDS" "$home/skype.log"
check "the protocol came first" bash -c "grep -m1 -E 'RECV ' '$home/skype.log' | grep -qF 'PROTOCOL 10'"
taken() {  # taken LINE: Skype sent LINE and the middleware took it (a copy answered 0 is "(no client)")
  wait_for_line "$home/skype.log" "NOTIFY +$1" && ! grep -m1 -E "NOTIFY +$1" "$home/skype.log" | grep -qF "(no client)"
}
for line in "CONNSTATUS ONLINE" "CURRENTUSERHANDLE kolmuser" "USERSTATUS ONLINE"; do
  check "Skype's status line \"$line\" after the attach was taken" taken "$line"
done
check "the signed-in user is mirrored" wait_for_setting CURRENTUSER LOGINNAME kolmuser
check "the friend's name is mirrored" wait_for_setting DISPLAYNAME kolmuser_alice "Alice Smith"

echo "ring alice" >&4
check "the new call's details are asked for" wait_for_line "$home/skype.log" "RECV +GET CALL 101 PARTNER_HANDLE"
check "the handset shows the caller" wait_for_line "$home/handset.log" "Alice Smith"
check "the handset rings" wait_for_line "$home/handset.log" "buzzer on"
check "the call is marked active for the manager" wait_for_setting SKYPEINFO CALLACTIVE ENABLE

echo "giveup" >&4
check "Skype reports the call missed" wait_for_line "$home/skype.log" "STATUS MISSED"
check "the ringing stops" wait_for_line "$home/handset.log" "buzzer off"
check "the call is no longer active" wait_for_setting SKYPEINFO CALLACTIVE DISABLE
check "the call history holds the missed call" wait_for_setting CALLHISTORY kolmuser_CALLTYPE0 MISSED
check "the missed call is alice's" test "$(setting CALLHISTORY kolmuser_CALLHANDLE0)" = alice
check "the history counts one call" test "$(setting CALLHISTORY kolmuser_CALLCOUNT)" = 1

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
echo "quit" >&3
echo "quit" >&4

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; cat "$home/middleware.log"
  echo "--- skype-sim:"; tail -n 60 "$home/skype.log"
  echo "--- handset-sim:"; tail -n 40 "$home/handset.log"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
