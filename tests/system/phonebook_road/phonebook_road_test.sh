#!/usr/bin/env bash
# The phonebook as its user meets it, over a real session bus: the manager's real main window
# (kolm-phonebook-user clicks it with the mouse and the keyboard), the real middleware, the virtual
# handset and the stand-in Skype. On the phonebook page the user renames alice (a name beyond
# ASCII, which must reach Skype and the handset as written), gives bob the speed-dial number 7,
# types a nickname and a speed-dial number into their cells, blocks carol, calls alice with the call button (mutes and hangs up with the bar) and bob from his
# row's context menu. What is checked is what really happened: the commands Skype received, the
# shared settings file, the handset's display, and the manager's list and call buttons after the
# middleware's notices.
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 kolmctl=$4 user=$5 template=$6 language=$7

home=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- 5>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
trap '' PIPE  # a program that ended fails a check, not the script

source "$(dirname "$0")/../support/checks.sh"
count() { grep -cE -- "$2" "$1" 2>/dev/null; }  # count FILE PATTERN
wait_for_count_of() {  # wait_for_count_of PATTERN N: N lines of PATTERN in Skype's transcript, within a bound
  for _ in $(seq 100); do [ "$(count "$home/skype.log" "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  echo "--- $(count "$home/skype.log" "$1") lines of \"$1\", not $2"; return 1
}
none() { [ "$(count "$1" "$2")" -eq 0 ] || { echo "--- unexpected in $1:"; grep -E -- "$2" "$1"; return 1; }; }
skype() { echo "$*" >&4; }
sent() { wait_for_line "$home/skype.log" "RECV +$1\$"; }        # the middleware sent this command
told() { wait_for_line "$home/skype.log" "NOTIFY +$1( |\$)"; }  # Skype reported this
setting() { "$kolmctl" --file "$home/KolmSkype.ini" get "$1" "$2"; }
setting_is() {  # setting_is SECTION KEY VALUE; quiet while it is waited for with eventually
  local value
  value=$(setting "$1" "$2")
  [ "$value" = "$3" ] || { [ "${FUNCNAME[1]}" = eventually ] || echo "--- $1/$2 is \"$value\", not \"$3\""; return 1; }
}
# The user's step on the manager's window; true once it was carried out.
user_does() {
  local done
  done=$(count "$home/user.out" "^(OK|ERR) ")
  echo "$*" >&5
  for _ in $(seq 150); do
    [ "$(count "$home/user.out" "^(OK|ERR) ")" -gt "$done" ] && break
    sleep 0.1
  done
  has_line "$home/user.out" "^OK $*\$" || { echo "--- the user's step \"$*\":"; tail -n 5 "$home/user.out"; return 1; }
}
# The manager's list shows ROW (a line of the user's "show"), within a bound: the middleware's
# refresh notice reloads it half a second after it came.
lists() {
  for _ in $(seq 30); do
    user_does show >/dev/null && grep -qF -- "ROW $1" "$home/user.out" && return 0
    sleep 0.5
  done
  echo "--- the list never showed \"ROW $1\":"; grep "^ROW" "$home/user.out" | tail -n 4
  return 1
}

# The call-control bar shows STATE (an extended regular expression for the rest of a line of the user's "bar"), within a bound.
bar_is() {
  for _ in $(seq 30); do
    user_does bar >/dev/null && grep "^BAR" "$home/user.out" | tail -n1 | grep -qxE -- "BAR $1" && return 0
    sleep 0.5
  done
  echo "--- the bar never showed \"BAR $1\":"; grep "^BAR" "$home/user.out" | tail -n 2
  return 1
}
handset() { echo "$*" >&3; }
# The window's balance text is TEXT, within a bound.
strip_is() {
  for _ in $(seq 30); do
    user_does strip >/dev/null && [ "$(grep "^STRIP" "$home/user.out" | tail -n1)" = "STRIP $1" ] && return 0
    sleep 0.5
  done
  echo "--- the strip never showed \"$1\":"; grep "^STRIP" "$home/user.out" | tail -n 2
  return 1
}

cp "$template" "$home/_KolmSetup.dll"
# The vendor's model: its middleware mirrors Skype's balance into the shared file for the manager.
"$kolmctl" --file "$home/_KolmSetup.dll" set CUSTOMER ORVANEMODEL 1
# The manager's language file and a skin folder (no pictures: the buttons are still there).
cp "$language" "$home/ORVANELindrelResEnu.dll"
mkdir -p "$home/Skin" "$home/cache"
mkfifo "$home/handset.in" "$home/skype.in" "$home/user.in"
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
check "the friends are in the shared file" eventually setting_is DISPLAYNAME kolmuser_carol "Carol King"

# The manager as the middleware starts it (its feature tags), on the same folder.
XDG_CACHE_HOME="$home/cache" "$user" --home "$home" --trace '#WITHTA#WITHINFO#MCUVERSION_0_' \
  <"$home/user.in" >"$home/user.out" 2>"$home/manager.log" &
user_pid=$!
pids+=($user_pid)
exec 5>"$home/user.in"
check "the middleware attaches the manager's window" wait_for_line "$home/user.out" "^ready"
check "the phonebook lists the friends" lists "Alice Smith | alice |"

echo "# rename"
check "the user renames alice in the phonebook" user_does rename alice Alíce Cöoper
check "the new name is in the shared file" setting_is DISPLAYNAME kolmuser_alice "Alíce Cöoper"
check "Skype is told the new name" sent "SET USER alice DISPLAYNAME Alíce Cöoper"
check "Skype took it" told "USER alice DISPLAYNAME Alíce Cöoper"
check "the list shows the new name" lists "Alíce Cöoper | alice |"

echo "# speed dial"
check "the user gives bob the speed-dial number 7" user_does speeddial bob 7
check "the number is in the shared file" setting_is SPEEDDIAL kolmuser_bob 7
check "Skype is told bob's speed dial" sent "SET USER bob SPEEDDIAL 7"
check "Skype took it" told "USER bob SPEEDDIAL 7"
check "the list shows it" lists "Bob Jones | bob | 7 |"

echo "# in-place editing"
check "the user types bob's nickname into its cell" user_does edit bob nickname Bobby
check "the nickname is in the shared file" setting_is DISPLAYNAME kolmuser_bob Bobby
check "Skype is told bob's new name" sent "SET USER bob DISPLAYNAME Bobby"
check "the user types 123 into carol's speed-dial cell" user_does edit carol speeddial 123
check "the cell took two digits, as in the file" setting_is SPEEDDIAL kolmuser_carol 12
check "Skype is told carol's speed dial" sent "SET USER carol SPEEDDIAL 12"
check "bob kept his speed dial" none "$home/skype.log" "RECV +SET USER bob SPEEDDIAL 12"
check "the list shows both" lists "Carol King | carol | 12 |"

echo "# block"
check "the user blocks carol" user_does block carol
check "the block is in the shared file" setting_is ISBLOCKED kolmuser_carol 1
check "Skype is told to block carol" sent "SET USER carol ISBLOCKED TRUE"
check "Skype took it" told "USER carol ISBLOCKED TRUE"
check "the list shows carol blocked" lists "Carol King | carol | 12 | blocked"
check "nobody else was blocked" none "$home/skype.log" "RECV +SET USER (alice|bob) ISBLOCKED"
check "the user unblocks carol" user_does unblock carol
check "Skype is told to unblock carol" sent "SET USER carol ISBLOCKED FALSE"
check "the list shows carol unblocked" lists "Carol King | carol | 12 | -"
check "the user blocks carol again" user_does block carol
check "Skype is told to block carol again" wait_for_count_of "RECV +SET USER carol ISBLOCKED TRUE$" 2

echo "# call with the call button, mute and hang up with the bar"
check "the bar's call buttons are idle" bar_is "mute=off active=none"
check "the user clicks alice and the call button" user_does call alice
check "the friend to call is in the shared file" setting_is VM MAKEACALL alice
check "Skype is told to call alice" sent "CALL alice"
check "Skype places the call" told "CALL [0-9]+ STATUS RINGING"
check "the handset shows the call to alice" wait_for_line "$home/handset.log" 'item 3 text "Alíce Cöoper"'
call=$(grep -E "NOTIFY +CALL [0-9]+ STATUS RINGING" "$home/skype.log" | tail -n1 | sed -E 's/.*CALL ([0-9]+) STATUS.*/\1/')
skype "answer ${call:-0}"
check "alice answers" told "CALL ${call:-0} STATUS INPROGRESS"
check "the call is active for the manager" eventually setting_is SKYPEINFO CALLACTIVE ENABLE
check "the bar's mute, hold and resume wake up" bar_is "mute=off active=mute,hold,resume"
check "the user clicks mute" user_does button mute
check "the mute is in the shared file" setting_is SKYPEINFO MUTE 1
check "Skype is told to mute" sent "SET MUTE ON"
check "the bar shows the mute" bar_is "mute=on active=mute,hold,resume"
check "the user clicks hang up" user_does button hangup
check "Skype is told to end the call" sent "SET CALL ${call:-0} STATUS FINISHED"
check "the call is over" told "CALL ${call:-0} STATUS FINISHED"
check "the call is over for the manager" eventually setting_is SKYPEINFO CALLACTIVE DISABLE
check "the bar's mute, hold and resume rest again" bar_is "mute=(on|off) active=none"

echo "# call from the context menu"
check "the user calls bob from his row's menu" user_does menucall bob
check "Skype is told to call bob" sent "CALL bob"
check "the handset shows the call to bob" wait_for_line "$home/handset.log" 'item 3 text "Bobby"'
call=$(grep -E "NOTIFY +CALL [0-9]+ STATUS RINGING" "$home/skype.log" | tail -n1 | sed -E 's/.*CALL ([0-9]+) STATUS.*/\1/')
skype "hangup ${call:-0}"
check "bob does not answer" told "CALL ${call:-0} STATUS REFUSED"
check "only these two calls were made" test "$(count "$home/skype.log" "RECV +CALL ")" -eq 2

echo "# the middleware's refresh notice"
skype "friend dave status=ONLINE Dave Brown"
check "a friend added in Skype appears in the phonebook" lists "Dave Brown | dave |"

echo "# the balance"
check "the window shows Skype's balance" strip_is "EUR 0.00"
skype "balance 2147483648 EUR"
check "a balance past 2^31 hundredths is in the shared file" eventually setting_is BALANCE kolmuser 2147483648
check "the window shows it as it is" strip_is "EUR 21474836.48"
check "and so does the handset" wait_for_line "$home/handset.log" 'item 66 text "EUR +21474836.48"'

check "the user closes the manager" user_does quit
wait "$user_pid"
check "the manager ends cleanly" test $? -eq 0
check "the middleware hears the goodbye" wait_for_line "$home/middleware.log" "manager link: window [0-9]+ left"
kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
echo "quit" >&3; skype "quit"

if [ "$failures" -ne 0 ]; then
  echo "--- middleware:"; tail -n 80 "$home/middleware.log"
  echo "--- skype-sim:"; grep -vE "RECV +(GET|PING)|REPLY +(CALL|USER) [^ ]+ [A-Z_]+ |DURATION" "$home/skype.log" | tail -n 80
  echo "--- handset-sim:"; tail -n 30 "$home/handset.log"
  echo "--- manager:"; tail -n 40 "$home/manager.log"; tail -n 20 "$home/user.out"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
