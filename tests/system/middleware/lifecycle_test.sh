#!/usr/bin/env bash
# The middleware's life on a real session bus: start from the template, a second start handing over
# to the first, log-on start with autostart off, and a clean stop on SIGTERM.
set -uo pipefail
middleware=$1 kolmctl=$2 template=$3

home=$(mktemp -d)
first=""
cleanup() {
  [ -n "$first" ] && kill -KILL "$first" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
wait_for_line() {  # wait_for_line FILE TEXT: up to 10 s
  for _ in $(seq 100); do
    grep -qF "$2" "$1" && return 0
    sleep 0.1
  done
  echo "--- $1:"; cat "$1"
  return 1
}

cp "$template" "$home/_KolmSetup.dll"
"$middleware" --home "$home" --trace 2>"$home/first.log" &
first=$!
check "first start runs" wait_for_line "$home/first.log" "middleware: running"
check "settings file made from the template" test "$("$kolmctl" --file "$home/KolmSkype.ini" get CUSTOMER PRODUCT)" = "Orvane Pavrin"
check "settings file is owner-only" test "$(stat -c %a "$home/KolmSkype.ini")" = 600

"$middleware" --home "$home" --trace 2>"$home/second.log"
check "second start ends with status 0" test $? -eq 0
check "second start found the first" grep -qF "already running" "$home/second.log"
check "first instance was asked to come forward" wait_for_line "$home/first.log" "activate requested by a second start"
check "first instance still runs" kill -0 "$first"

"$kolmctl" --file "$home/KolmSkype.ini" set SKYPEINFO MUTE 1
kill -TERM "$first"
wait "$first"
status=$?
first=""
check "SIGTERM stops with status 0" test "$status" -eq 0
check "the stop ran the clean-up" grep -qF "middleware: stopped" "$home/first.log"
check "mute is reset at the stop" test "$("$kolmctl" --file "$home/KolmSkype.ini" get SKYPEINFO MUTE)" = 0

"$kolmctl" --file "$home/KolmSkype.ini" set APSETTINGS AUTOSTARTAP 0
timeout 10 "$middleware" --home "$home" --trace RUNSTART 2>"$home/runstart.log"
check "log-on start with autostart off ends by itself with status 0" test $? -eq 0
check "log-on start closed through the stop sequence" grep -qF "middleware: stopped" "$home/runstart.log"

echo "$failures failed"
[ "$failures" -eq 0 ]
