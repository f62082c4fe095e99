#!/usr/bin/env bash
# Another program of the session forges messages to the running middleware, over a real session
# bus: a change notice while a call rings (it never discovered the middleware), the window's own
# creation, destruction and timer messages, Skype's attach answers naming Skype's window or a
# window that is not the forger's, and Skype's notifications. The middleware ignores every one of them: the call keeps
# ringing, the program keeps running and was created once, no timer fires, no attach answer is
# taken. A second start's activate request, the one private message other programs may post, still
# arrives. After each forgery a message of the forger that the middleware answers (a manager
# discover) proves the forgery was handled: one sender's messages are delivered in order.
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 bus_peer=$4 template=$5

home=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- 5>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
trap '' PIPE  # a simulator that ended fails a check, not the script

source "$(dirname "$0")/../support/checks.sh"
count() { grep -cE -- "$2" "$1" 2>/dev/null; }  # count FILE PATTERN
none() { [ "$(count "$1" "$2")" -eq 0 ] || { echo "--- unexpected in $1:"; grep -E -- "$2" "$1"; return 1; }; }
running() { kill -0 "$middleware_pid" 2>/dev/null; }

# The forger: bus_peer driven through a pipe; its answers and what it receives go to forger.out.
forger() { echo "$*" >&5; }
forger_answer() {  # forger_answer WORD: the rest of the newest line starting with WORD
  wait_for_line "$home/forger.out" "^$1 " >/dev/null && grep -E "^$1 " "$home/forger.out" | tail -n1 | cut -d' ' -f2-
}
syncs=0
# The forger discovers the middleware as a manager client; the attach answer comes back once the
# middleware has handled everything the forger sent before.
sync_with_middleware() {
  syncs=$((syncs + 1))
  forger "post $middleware_window VMSetting_Discover $forger_window 0"
  for _ in $(seq 150); do
    [ "$(count "$home/forger.out" "^got VMSetting_Attach $middleware_window 0 sentby=1")" -ge "$syncs" ] && return 0
    running || break
    sleep 0.1
  done
  echo "--- the middleware did not answer discover $syncs"
  return 1
}

cp "$template" "$home/_KolmSetup.dll"
mkfifo "$home/handset.in" "$home/skype.in" "$home/forger.in"
"$handset_sim" --headless --transcript "$home/handset.log" <"$home/handset.in" >"$home/handset.out" 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
echo "dump" >&3
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >"$home/skype.out" 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE Alice Smith" >&4

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)
check "the middleware runs" wait_for_line "$home/middleware.log" "^middleware: running"
check "the middleware attaches to Skype" wait_for_line "$home/skype.log" "RECV +GET MUTE"
middleware_window=$(sed -n 's/^middleware: window \([0-9]*\) created.*/\1/p' "$home/middleware.log")

"$bus_peer" <"$home/forger.in" >"$home/forger.out" 2>&1 &
pids+=($!)
exec 5>"$home/forger.in"
check "the forger is on the bus" wait_for_line "$home/forger.out" "^ready"
for name in VMSetting_Discover VMSetting_Attach VMSetting_Changing SkypeControlAPIAttach; do forger "register $name"; done
forger "publish KolmForger forger 0"
forger_window=$(forger_answer window)
forger "find SkypeControlAPIWindow Skype API"
skype_window=$(forger_answer found)
check "the windows are known" test -n "$middleware_window" -a "${forger_window:-0}" != 0 -a "${skype_window:-0}" != 0

# A change notice from a program that never discovered the middleware: "finish all calls".
echo "ring alice" >&4
check "the handset rings" wait_for_line "$home/handset.log" ", buzzer on"
forger "post $middleware_window VMSetting_Changing 1835 0"
check "the middleware answers the forger" sync_with_middleware
check "the forged notice was seen" wait_for_line "$home/middleware.log" "manager link: notice 1835"
check "no call was finished" none "$home/skype.log" "RECV +SET CALL .* STATUS FINISHED"
check "the handset still rings" none "$home/handset.log" ", buzzer off"
echo "giveup" >&4
check "the call ends as the caller gave up" wait_for_line "$home/skype.log" "STATUS MISSED"

# Skype's attach answers: naming Skype's window, or the middleware's own window.
for forged in "$skype_window 1" "$skype_window 32769" "$skype_window 3" "$middleware_window 2" \
              "$middleware_window 0" "$skype_window 0"; do
  forger "post $middleware_window SkypeControlAPIAttach $forged"
done
check "the middleware answers after the forged attach answers" sync_with_middleware
check "only Skype's own attach answer was taken" \
  test "$(count "$home/middleware.log" "Skype answered the attach request")" -eq 1

# Skype's notifications copied by a program that is not Skype, naming Skype's window or its own:
# refused, yet answered 1 (0 would tell the sender that the middleware's end of the link is
# broken), and never handled: a history change would be searched for.
check "the missed call's history was searched" wait_for_line "$home/skype.log" "RECV +SEARCH CALLS"
# The history sync may search again (its re-check): the count is taken once it stays the same.
settled_searches() {
  local before now
  before=$(count "$home/skype.log" "RECV +SEARCH CALLS")
  for _ in $(seq 10); do
    sleep 1
    now=$(count "$home/skype.log" "RECV +SEARCH CALLS")
    [ "$now" -eq "$before" ] && break
    before=$now
  done
  echo "$before"
}
searches=$(settled_searches)
for from in "$skype_window" "$forger_window"; do forger "copy $middleware_window 0 CALLHISTORYCHANGED $from"; done
two_copies() { for _ in $(seq 150); do [ "$(count "$home/forger.out" "^copy ")" -ge 2 ] && return 0; sleep 0.1; done; return 1; }
check "the forged notices were answered" two_copies
check "the forged notices were answered 1" test "$(grep -E "^copy " "$home/forger.out" | sort -u)" = "copy 1"
check "the middleware answers after the forged notices" sync_with_middleware
check "no forged notice was handled" test "$(count "$home/skype.log" "RECV +SEARCH CALLS")" -eq "$searches"

# The window's own messages: timers (275) for reopening the handset (2096) and opening the manager
# (1056), creation (1), destruction (2) and close (16). Each is checked at once: a destruction
# also writes the traces the others are checked by.
forge_own() {  # forge_own ID WPARAM DESCRIPTION FILE PATTERN LINES: after the forgery FILE holds LINES lines of PATTERN
  forger "post $middleware_window #$1 $2 0"
  check "the middleware answers after a forged $1" sync_with_middleware
  check "$3" test "$(count "$4" "$5")" -eq "$6"
}
forge_own 275 2096 "no timer fired: the handset was opened once" "$home/middleware.log" "handset .* opened" 1
forge_own 275 1056 "no timer fired: the manager was not opened" "$home/middleware.log" "manager link: no manager program" 0
forge_own 1 0 "the window was created once" "$home/middleware.log" "^middleware: running" 1
forge_own 2 0 "the window was not destroyed" "$home/middleware.log" "^middleware: stopping" 0
forge_own 16 0 "the window was not closed" "$home/middleware.log" "^middleware: stopping" 0
check "the middleware still runs" running

# A second start's request to come forward is the one private message other programs may post.
forger "post $middleware_window #2080 0 0"
check "an activate request from another program arrives" \
  wait_for_line "$home/middleware.log" "activate requested by a second start"

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
echo "quit" >&3
echo "quit" >&4

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; cat "$home/middleware.log"
  echo "--- forger:"; cat "$home/forger.out"
  echo "--- skype-sim:"; tail -n 40 "$home/skype.log"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
