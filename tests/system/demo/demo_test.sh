#!/usr/bin/env bash
# The demo a newcomer runs first: installed into a fresh folder, its scenario reaches every step
# (the handset shows Skype's state, the call is missed and kept, the manager's phonebook calls a
# friend, the manager comes up and closes, the middleware stops cleanly), and nothing but the
# demo's own output and the middleware's trace reaches the terminal (no toolkit or session warnings).
set -uo pipefail
source_dir=$1 build_dir=$2

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cmake --install "$build_dir" --prefix "$home" >/dev/null || { echo "FAILED: install"; exit 1; }
cmake --install "$build_dir" --prefix "$home" --component demo >/dev/null || { echo "FAILED: install the demo's helper"; exit 1; }
# The demo sets up its own display and session: nothing of the test runner's may leak in.
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS

KOLM_SETTINGS_DRIVER="$build_dir/tests/system/settings_sheet/settings_sheet_driver" \
  KOLM_VOICEMAIL_DRIVER="$build_dir/tests/system/manager_sound/manager_sound_driver" \
  "$source_dir/scripts/demo-run" "$home" >"$home/demo.out" 2>"$home/demo.err"
status=$?

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
says() { grep -qF -- "$1" "$home/demo.out"; }
check "the demo ends with status 0" test "$status" -eq 0
check "no step gave up waiting" bash -c "! grep -q 'gave up waiting' '$home/demo.out'"
check "the handset shows the signed-in user" says 'item 43: text "kolmuser"'
check "the missed call is in the history" says "the newest from alice, MISSED"
check "the ring is heard on the handset's speaker at 440/480 Hz" grep -qE "heard 4[3-9][0-9] Hz level [1-9]" "$home/demo.out"
check "the ring stops with the call" says "heard 0 Hz level 0"
check "the contact list's call key called bob" says "Skype was told: CALL bob"
check "the hook switch answered alice's call" grep -qE "Skype was told: SET CALL [0-9]+ STATUS INPROGRESS" "$home/demo.out"
check "a digit during the call was a DTMF tone" grep -qE "Skype was told: SET CALL [0-9]+ DTMF 5" "$home/demo.out"
check "the volume key stepped the handset's speaker" says "front-left: 62915"
check "the manager's phonebook call button called bob" \
  bash -c "grep -A1 -F 'The manager wrote VM/MAKEACALL = bob' '$home/demo.out' | grep -qF 'Skype was told: CALL bob'"
check "the manager's hang-up button ended the call" \
  bash -c "grep -A1 -F 'the user clicks the hang-up button' '$home/demo.out' | grep -qE 'Skype was told: SET CALL [0-9]+ STATUS FINISHED'"
check "the answering machine answered alice's call" grep -qE "REPLY +CALL [0-9]+ STATUS INPROGRESS" "$home/demo.out"
check "alice heard the 1 kHz greeting" grep -qE "What alice heard .*: (9[5-9][0-9]|10[0-4][0-9]) Hz" "$home/demo.out"
check "alice left a 600 Hz message of about 4 s" grep -qE "The message alice left .*: (5[7-9][0-9]|6[0-2][0-9]) Hz, [3-5]\.[0-9] s" "$home/demo.out"
check "the voicemail page played alice's message (600 Hz)" grep -qE "The desk's speakers played (5[7-9][0-9]|6[0-2][0-9]) Hz" "$home/demo.out"
check "the played message is marked heard" grep -qE "marked heard: alice_.*_R.wav" "$home/demo.out"
check "the settings sheet's dial mode reached the handset" grep -qE "handset: .*item 41 = 1" "$home/demo.out"
check "the manager came up" says "KolmVMail runs"
check "the manager closed with the middleware" says "KolmVMail closed"
check "the middleware stopped cleanly" says "first instance ended with status 0"
noise=$(grep -v "^middleware: " "$home/demo.err")
check "only the middleware's trace on stderr" test -z "$noise"

if [ "$failures" -gt 0 ]; then
  echo "--- stdout:"; cat "$home/demo.out"
  echo "--- stderr:"; cat "$home/demo.err"
  exit 1
fi
