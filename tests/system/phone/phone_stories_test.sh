#!/usr/bin/env bash
# The phone as its user meets it, over a real session bus: the real middleware with the virtual
# handset and the stand-in Skype. One session, story after story, each picking up the calls the
# ones before it left behind (call ids count up from 101 in Skype's order):
#  1. call a friend from the handset's contact list and hang up;
#  2. answer a ringing call with the hook switch, send a tone into it, hold it and take it back;
#  3. a second call rings during a call: switch to it and back; a third call rings and is joined
#     into the conversation with the gateway's two-symbol conference code; on hook the held
#     call comes back;
#  4. redial calls the partner of the newest ended outgoing call, not of the newest call;
#  5. the missed calls browsed on the handset are marked seen once, and the last one is called back;
#  6. the manager's requests (call, delete, rename and show a friend) are carried out.
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 kolmctl=$4 bus_peer=$5 template=$6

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
wait_for_count() {  # wait_for_count FILE PATTERN N: up to 10 s for N lines of PATTERN
  for _ in $(seq 100); do
    [ "$(count "$1" "$2")" -ge "$3" ] && return 0
    sleep 0.1
  done
  echo "--- $(count "$1" "$2") lines of \"$2\" in $1, not $3"
  return 1
}
rings() {  # rings N: waits for the Nth call ringing and prints its id (a conference takes an id too)
  wait_for_count "$home/skype.log" "NOTIFY +CALL [0-9]+ STATUS RINGING$" "$1" >&2 &&
    grep -E "NOTIFY +CALL [0-9]+ STATUS RINGING$" "$home/skype.log" | tail -n1 | sed -E 's/.*CALL ([0-9]+) STATUS.*/\1/'
}
# The middleware has taken a call ringing when the handset shows its caller (the Nth time).
shows_caller() { wait_for_count "$home/handset.log" "item 5 text \"$1\"" "$2"; }
# A call that rings during another is not shown; the middleware knows it once Skype has answered
# its questions about it (a moment is left for reading the last answer).
known() { wait_for_line "$home/skype.log" "REPLY +CALL $1 STATUS " && sleep 0.3; }
ringing_calls() { count "$home/skype.log" "NOTIFY +CALL [0-9]+ STATUS RINGING$"; }
none() { [ "$(count "$1" "$2")" -eq 0 ] || { echo "--- unexpected in $1:"; grep -E -- "$2" "$1"; return 1; }; }
handset() { echo "$*" >&3; }
skype() { echo "$*" >&4; }
sent() { wait_for_line "$home/skype.log" "RECV +$1\$"; }            # the middleware sent this command
told() { wait_for_line "$home/skype.log" "NOTIFY +$1( |\$)"; }      # Skype reported this

cp "$template" "$home/_KolmSetup.dll"
# Keys of actions the handset has no labelled key for.
"$kolmctl" --file "$home/_KolmSetup.dll" set KEYDEFINE KEY55 REDIAL
"$kolmctl" --file "$home/_KolmSetup.dll" set KEYDEFINE KEY56 CALLLASTMISSEDCALL
mkfifo "$home/handset.in" "$home/skype.in" "$home/forger.in"
"$handset_sim" --headless --transcript "$home/handset.log" <"$home/handset.in" >"$home/handset.out" 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
handset "dump"
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --transcript "$home/skype.log" <"$home/skype.in" >"$home/skype.out" 2>&1 &
pids+=($!)
exec 4>"$home/skype.in"
skype "friend alice status=ONLINE Alice Smith"
skype "friend bob status=ONLINE Bob Jones"
skype "friend carol status=ONLINE Carol King"

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)
check "the middleware opens the handset" wait_for_line "$home/middleware.log" "handset .* opened"
check "the middleware attaches to Skype" wait_for_line "$home/skype.log" "RECV +GET MUTE"
check "the friends are known" wait_for_line "$home/skype.log" "REPLY +USER carol "
sleep 1  # the middleware reads the last answers about the friends

echo "# 1. a call from the contact list"
handset "press 23"
check "the contact list shows the first friend" wait_for_line "$home/handset.log" "alice"
handset "press 4"
check "down steps to the next friend" wait_for_line "$home/handset.log" "bob"
handset "press 1"
check "the call key calls the friend shown" sent "CALL bob"
check "Skype places the call" told "CALL 101 STATUS RINGING"
skype "answer 101"
check "bob answers" told "CALL 101 STATUS INPROGRESS"
handset "press 2"
check "the end key hangs up" sent "SET CALL 101 STATUS FINISHED"
check "the call is over" told "CALL 101 STATUS FINISHED"
check "only bob was called" test "$(count "$home/skype.log" "RECV +CALL ")" -eq 1

echo "# 2. answer with the hook switch, send a tone"
skype "ring alice"
check "the handset shows alice calling" shows_caller "Alice Smith" 1
handset "press 24"
check "the hook switch answers" sent "SET CALL 102 STATUS INPROGRESS"
check "the call is in progress" told "CALL 102 STATUS INPROGRESS"
handset "press 11"
check "the digit 5 goes into the call as a tone" sent "SET CALL 102 DTMF 5"
check "Skype took the tone on the call" wait_for_line "$home/skype.log" "REPLY +SET CALL 102 DTMF 5$"
check "the digit was not typed into Skype" none "$home/skype.log" "RECV +BTN_(PRESSED|RELEASED) 5"
handset "press 45"
check "the switch key holds the only call" told "CALL 102 STATUS LOCALHOLD"
handset "press 45"
check "and takes it back" wait_for_count "$home/skype.log" "NOTIFY +CALL 102 STATUS INPROGRESS$" 2
handset "press 2"
check "the call is hung up" told "CALL 102 STATUS FINISHED"

echo "# 3. a second call during a call: switch, switch back, join a third"
skype "ring alice"
check "alice's next call rings" told "CALL 103 STATUS RINGING"
check "the handset shows alice calling again" shows_caller "Alice Smith" 2
handset "digit 0xB2"  # the gateway's line key
check "the line key answers" told "CALL 103 STATUS INPROGRESS"
skype "ring bob"
check "bob's call rings during alice's" told "CALL 104 STATUS RINGING"
check "the middleware learns about bob's call" known 104
handset "press 45"
check "the switch key holds alice" told "CALL 103 STATUS LOCALHOLD"
check "and answers bob" told "CALL 104 STATUS INPROGRESS"
handset "press 45"
check "switching back holds bob" told "CALL 104 STATUS LOCALHOLD"
check "and resumes alice" wait_for_count "$home/skype.log" "NOTIFY +CALL 103 STATUS INPROGRESS$" 2
skype "ring carol"
check "carol's call rings" told "CALL 105 STATUS RINGING"
check "the middleware learns about carol's call" known 105
# The conference code "**" twice: the first takes the gateway's line, the second joins the
# ringing call into the conversation.
for _ in 1 2; do handset "digit 0xAA"; handset "digit 0xAA"; handset "wait 300"; done
check "carol's call is answered for the conference" sent "SET CALL 105 STATUS INPROGRESS"
check "carol is joined to alice's call" sent "SET CALL 105 JOIN_CONFERENCE 103"
check "Skype made the conference" wait_for_line "$home/skype.log" "REPLY +CALL 105 CONF_ID [1-9][0-9]*$"
check "alice's call is in the conference" wait_for_line "$home/skype.log" "NOTIFY +CALL 103 CONF_ID [1-9][0-9]*$"
check "the handset shows the conference" wait_for_line "$home/handset.log" "item 32 = 2$"
handset "digit 0xB7"  # the gateway's handset goes on hook
check "on hook ends alice's call" sent "SET CALL 103 STATUS FINISHED"
check "and takes bob's held call back" sent "SET CALL 104 STATUS INPROGRESS"
check "bob talks again" wait_for_count "$home/skype.log" "NOTIFY +CALL 104 STATUS INPROGRESS$" 2
for id in 104 105; do skype "hangup $id"; done
check "the calls are over" told "CALL 104 STATUS FINISHED"

echo "# 4. redial"
before=$(ringing_calls)
skype "ring carol"
missed=$(rings $((before + 1)))
check "carol calls" test -n "$missed"
skype "giveup $missed"
check "and gives up" told "CALL $missed STATUS MISSED"
check "the history is searched again" wait_for_count "$home/skype.log" "RECV +SEARCH CALLS" 2
before=$(ringing_calls)
handset "press 55"
check "redial calls the partner of the newest outgoing call" wait_for_count "$home/skype.log" "RECV +CALL bob$" 2
check "not the newest caller" none "$home/skype.log" "RECV +CALL carol$"
redial=$(rings $((before + 1)))
check "the redial is placed" test -n "$redial"
skype "hangup $redial"
check "and refused" told "CALL $redial STATUS REFUSED"

echo "# 5. missed calls"
handset "press 48"
check "browsing the missed calls marks carol's missed call seen" sent "SET CALL $missed SEEN"
check "Skype marked it" wait_for_line "$home/skype.log" "REPLY +CALL $missed SEEN TRUE"
check "the handset shows the missed call's caller" wait_for_line "$home/handset.log" 'item 20 text "Carol King"'
handset "press 4"; handset "press 3"; handset "press 4"
handset "dump"
check "the handset took the keys" wait_for_count "$home/handset.log" "DUMP model" 2
sleep 1  # a second mark would follow the keys at once
check "showing it again does not mark it again" test "$(count "$home/skype.log" "RECV +SET CALL [0-9]+ SEEN")" -eq 1
closed=$(count "$home/handset.log" "item 1 = 0$")
handset "press 48"
check "the same key again closes the list" wait_for_count "$home/handset.log" "item 1 = 0$" $((closed + 1))

before=$(ringing_calls)
handset "press 56"
check "calling the last missed call back calls carol" sent "CALL carol"
back=$(rings $((before + 1)))
check "the call back is placed" test -n "$back"
[ -n "$back" ] && skype "hangup $back"

echo "# 6. the manager's requests"
"$bus_peer" <"$home/forger.in" >"$home/manager.out" 2>&1 &
pids+=($!)
exec 5>"$home/forger.in"
manager() { echo "$*" >&5; }
check "the manager is on the bus" wait_for_line "$home/manager.out" "^ready"
for name in VMSetting_Discover VMSetting_Attach VMSetting_Changing; do manager "register $name"; done
manager "publish KolmManager manager 0"
wait_for_line "$home/manager.out" "^window " >/dev/null
manager_window=$(grep -E "^window " "$home/manager.out" | tail -n1 | cut -d' ' -f2)
middleware_window=$(sed -n 's/^middleware: window \([0-9]*\) created.*/\1/p' "$home/middleware.log")
check "the windows are known" test -n "$middleware_window" -a "${manager_window:-0}" != 0
manager "post $middleware_window VMSetting_Discover $manager_window 0"
check "the middleware attaches the manager" wait_for_line "$home/manager.out" "^got VMSetting_Attach $middleware_window 0"
request() {  # request CODE KEY VALUE: the manager writes VM/KEY and posts the change notice
  "$kolmctl" --file "$home/KolmSkype.ini" set VM "$2" "$3"
  manager "post $middleware_window VMSetting_Changing $1 0"
}
before=$(ringing_calls)
request 1825 MAKEACALL alice
check "make-a-call calls the friend named" sent "CALL alice"
placed=$(rings $((before + 1)))
check "the call is placed" test -n "$placed"
# During a call the manager's call request is not obeyed. The middleware has handled it once it
# answers the manager's next message: one sender's messages are delivered in order.
request 1825 MAKEACALL carol
manager "post $middleware_window VMSetting_Discover $manager_window 0"
check "the middleware answers the manager again" wait_for_count "$home/manager.out" "^got VMSetting_Attach $middleware_window 0" 2
check "no second call is made during the call" test "$(count "$home/skype.log" "RECV +CALL carol$")" -eq 1
[ -n "$placed" ] && skype "hangup $placed"
request 1842 DELETEFRIEND bob
check "delete-friend removes the friend" sent "SET USER bob BUDDYSTATUS 1"
request 1843 CHANGEFRIENDNAME "alice_Alice Cooper"
check "rename-friend renames the friend" sent "SET USER alice DISPLAYNAME Alice Cooper"
check "Skype took the new name" told "USER alice DISPLAYNAME Alice Cooper"
request 1850 DISPLAYFRIENDHANDLE carol
check "show-friend opens the friend's profile" sent "OPEN USERINFO carol"

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
handset "quit"; skype "quit"

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; tail -n 150 "$home/middleware.log"
  echo "--- skype-sim:"; grep -vE "RECV +(GET|PING)|REPLY +(CALL|USER) [^ ]+ [A-Z_]+ |DURATION" "$home/skype.log" | tail -n 150
  echo "--- handset-sim:"; tail -n 60 "$home/handset.log"
  echo "--- manager:"; cat "$home/manager.out"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
