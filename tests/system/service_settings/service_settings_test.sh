#!/usr/bin/env bash
# The service settings pages against the real middleware, on the simulators, a private session bus
# (kolm_system_test) and a PulseAudio server of the test's own.
#
# 1. The standard page (worked offscreen by service_settings_probe) switches the PC voicemail on
#    after 2 rings and applies; the middleware, which started with it off and 12 rings, answers the
#    next unanswered Skype call after twice 2 seconds.
# 2. The telephone-line page sets a new answering-machine password through its password box and
#    applies; the line menu (started from the handset's controller like a caller on the telephone
#    line) then hangs up on a caller who keys three wrong passwords, refuses the old four digits and
#    takes the new ones, after which the number keyed is called through Skype.
set -uo pipefail
middleware=$1 handset_sim=$2 skype_sim=$3 kolmctl=$4 template=$5 probe=$6 language=$7

home=$(mktemp -d)
pids=()
pulse=
cleanup() {
  exec 3>&- 4>&- 2>/dev/null
  for pid in "${pids[@]}" $pulse; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/checks.sh"

check "the private sound server runs" start_private_pulse "$home" \
  "module-null-sink sink_name=desk_speakers" \
  "module-null-source source_name=desk_microphone" \
  "module-null-sink sink_name=kolm_handset_speaker" \
  "module-null-source source_name=kolm_handset_microphone"

cp "$template" "$home/_KolmSetup.dll"
sox -n -r 16000 -c 1 -b 16 "$home/Greeting.wav" synth 1 sine 1000 vol 0.5
mkdir -p "$home/VM"
set_vm() { "$kolmctl" --file "$home/KolmSkype.ini" set VM "$1" "$2"; }
get_vm() { "$kolmctl" --file "$home/KolmSkype.ini" get VM "$1"; }
old_password=1111 new_password=2468
set_vm VOICEMAIL 0
set_vm RING2VM 12
set_vm VMDURATION 2
set_vm VMFOLDER "$home/VM"
set_vm ENABLEAM 1
set_vm AMPRODUCT $((old_password * 9137))

mkfifo "$home/handset.in" "$home/skype.in"
# A handset without the telephone-line gateway: its unanswered calls go to the answering machine.
"$handset_sim" --headless --model mcu128 --transcript "$home/handset.log" \
  --audio-sink kolm_handset_speaker --audio-source kolm_handset_microphone <"$home/handset.in" >/dev/null 2>&1 &
pids+=($!)
exec 3>"$home/handset.in"
echo "dump" >&3
check "the virtual handset runs" wait_for_line "$home/handset.log" "DUMP model"
"$skype_sim" --headless --sound --transcript "$home/skype.log" <"$home/skype.in" >/dev/null 2>"$home/skype.err" &
pids+=($!)
exec 4>"$home/skype.in"
echo "friend alice status=ONLINE speed=77 Alice Smith" >&4

KOLM_HANDSET=sim XDG_CONFIG_HOME="$home/config" "$middleware" --home "$home" --trace 2>"$home/middleware.log" &
middleware_pid=$!
pids+=($middleware_pid)
check "the middleware set up the call devices" \
  wait_for_line "$home/skype.log" "RECV +SET AUDIO_IN kolm_call_capture"

probe() { QT_QPA_PLATFORM=offscreen "$probe" --home "$home" --language "$language" "$@" >>"$home/probe.log" 2>&1; }
notices_taken() { test "$(grep -c "manager link: notice 1824 from the manager" "$home/middleware.log")" -ge "$1"; }

# 1. PC voicemail after 2 rings.
check "the standard page applies PC voicemail after 2 rings" probe voicemail 2
check "the page wrote it" test "$(get_vm VOICEMAIL)/$(get_vm RING2VM)" = "1/2"
check "the middleware took the page's notice" wait_for_line "$home/middleware.log" "notice 1824 from the manager"

echo "ring alice" >&4
check "the call rings" wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS RINGING"
check "the answering machine answers the call" wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS INPROGRESS"
time_of() { grep -m1 -E "$1" "$home/skype.log" | awk '{print $1}'; }
rang=$(time_of "NOTIFY +CALL 101 STATUS RINGING")
answered=$(time_of "NOTIFY +CALL 101 STATUS INPROGRESS")
waited=$(awk -v a="$rang" -v b="$answered" 'BEGIN { printf "%.1f", b - a }')
echo "rang at ${rang} s, answered at ${answered} s: after ${waited} s"
within() { awk -v x="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(x >= low && x <= high) }'; }
check "the call is answered after 2 rings (4 s), not the 12 the middleware started with" within "$waited" 3.5 6
check "the middleware ends the call after the greeting and the message" \
  wait_for_line "$home/skype.log" "NOTIFY +CALL 101 STATUS FINISHED"

# 2. A new password.
check "the telephone-line page applies a new password" probe password "$new_password"
check "the page stored the new password multiplied, in force" \
  test "$(get_vm AMPRODUCT)/$(get_vm ENABLEAM)" = "$((new_password * 9137))/1"
settings_mode=$(stat -c %a "$home/KolmSkype.ini")
check "the settings file stays the owner's alone (mode $settings_mode)" test "$settings_mode" = 600
check "the middleware took the notice again" eventually notices_taken 2
in_no_log() {  # neither the password nor its stored form in what the probe and the middleware wrote
  ! grep -q -e "$new_password" "$home/probe.log" &&
    ! grep -q -e "$((new_password * 9137))" "$home/probe.log" "$home/middleware.log"
}
check "the password appears in no log" in_no_log

# Keys as the gateway's controller sends them: 0xB4 the messages key (starts the line menu), 0xA1..0xA9
# the digits 1..9, 0xAA the star (the switch symbol: call the number keyed).
key_codes() {
  local digits=$1 out=()
  for ((i = 0; i < ${#digits}; i++)); do out+=("$(printf '0x%X' $((0xA0 + ${digits:i:1})))"); done
  echo "${out[@]}"
}
line_caller() {  # line_caller PASSWORD NUMBER: the menu, '2' for the password, the password, the number, '*'
  for code in 0xB4 0xA2 $(key_codes "$1") $(key_codes "$2") 0xAA; do echo "digit $code" >&3; done
}
echoed() { tail -n +"${1:-1}" "$home/handset.log" | grep -q "item 7 = 0"; }

# Three wrong passwords: the menu plays its failure prompt to the end and then hangs the line up
# (the on-hook code comes back to the handset), without a star keyed and without a call.
from=$(($(wc -l <"$home/handset.log") + 1))
for code in 0xB4 0xA2 $(key_codes 1111) $(key_codes 2222) $(key_codes 3333); do echo "digit $code" >&3; done
check "three wrong passwords end the caller's line" eventually echoed "$from"
check "and nothing is called" bash -c "! grep -qE 'RECV +CALL ' '$home/skype.log'"

from=$(($(wc -l <"$home/handset.log") + 1))
line_caller "$old_password" 77
check "with the old password the star comes back to the handset" eventually echoed "$from"
check "with the old password nothing is called" bash -c "! grep -qE 'RECV +CALL (alice|77)' '$home/skype.log'"
line_caller "$new_password" 77
check "with the new password the number keyed is called" wait_for_line "$home/skype.log" "RECV +CALL (alice|77)"

kill -TERM "$middleware_pid"
wait "$middleware_pid"
check "the middleware stops cleanly" test $? -eq 0
echo "quit" >&3
echo "quit" >&4

if [ "$failures" -ne 0 ]; then
  echo "--- probe:"; cat "$home/probe.log"
  echo "--- middleware:"; tail -n 60 "$home/middleware.log"
  echo "--- skype-sim:"; tail -n 40 "$home/skype.log"; cat "$home/skype.err"
  echo "--- handset-sim:"; tail -n 40 "$home/handset.log"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
