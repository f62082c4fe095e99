#!/usr/bin/env bash
# A large friend list over a real session bus: skype-sim holds 5000 friends with 30-character
# handles, so its answer to the middleware's SEARCH FRIENDS is one USERS text of about 155 KB, more
# than one window message used to carry. The middleware must receive it whole: it writes every
# friend's handle to the settings file and starts asking for their names.
set -uo pipefail
middleware=$1 skype_sim=$2 kolmctl=$3 template=$4
friends=5000

home=$(mktemp -d)
pids=()
cleanup() {
  exec 4>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
wait_for_line() {  # wait_for_line FILE PATTERN SECONDS (an extended regular expression)
  for _ in $(seq $(($3 * 10))); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "--- no \"$2\" in $1"
  return 1
}
setting() { "$kolmctl" --file "$home/KolmSkype.ini" get "$1" "$2"; }
wait_for_setting() {  # wait_for_setting SECTION KEY VALUE SECONDS
  for _ in $(seq $(($4 * 10))); do
    [ "$(setting "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  echo "--- $1/$2 is \"$(setting "$1" "$2")\", not \"$3\""
  return 1
}
handle() { printf 'friend.with.a.long.handle.%04d' "$1"; }  # 30 characters

cp "$template" "$home/_KolmSetup.dll"
for i in $(seq 0 $((friends - 1))); do
  echo "friend $(handle "$i") status=ONLINE Friend $i"
done >"$home/friends.txt"
echo "echo friends loaded" >>"$home/friends.txt"
mkfifo "$home/skype.in"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >"$home/skype.out" 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"
cat "$home/friends.txt" >&4
check "skype-sim holds the friends" wait_for_line "$home/skype.out" "friends loaded" 60

XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)

last=$(handle $((friends - 1)))
check "the friend list was asked for" wait_for_line "$home/skype.log" "RECV +SEARCH FRIENDS" 15
check "the USERS answer was taken" bash -c "! grep -q 'did not take a copy' '$home/skype.log'"
check "the friends' names are asked for" wait_for_line "$home/skype.log" "RECV +GET USER $(handle 0) FULLNAME" 30
# Skype goes away in the middle of the sync: the middleware stops asking, writes what it has and
# can be stopped.
echo "quit" >&4
check "every friend is counted" wait_for_setting FRIENDHANDLES kolmuser_COUNT "$friends" 120
check "the first friend is listed" test "$(setting FRIENDHANDLES kolmuser_KEY0)" = "$(handle 0)"
check "the last friend is listed" test "$(setting FRIENDHANDLES "kolmuser_KEY$((friends - 1))")" = "$last"

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; tail -n 40 "$home/middleware.log"
  echo "--- skype-sim:"; grep -v "SCRIPT\|(no client)" "$home/skype.log" | cut -c1-300 | tail -n 40
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
