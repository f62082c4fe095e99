#!/usr/bin/env bash
# The desktop menu entry written for an installation folder runs the middleware with MANAGER from
# that folder, shows the installed icon and passes the desktop's own validator.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

check() {  # folder, expected Exec line
  local folder=$1 expected=$2 out=$work/kolm-manager.desktop
  cmake -DIN="$source_dir/data/kolm-manager.desktop.in" -DOUT="$out" -DFOLDER="$folder" \
        -P "$source_dir/data/desktop_entry.cmake"
  local exec_line icon_line
  exec_line=$(grep '^Exec=' "$out")
  icon_line=$(grep '^Icon=' "$out")
  if [ "$exec_line" != "$expected" ]; then
    echo "FAIL: $folder: got '$exec_line', expected '$expected'"; failed=1
  fi
  if [ "$icon_line" != "Icon=${folder%/}/kolm-handset.svg" ]; then
    echo "FAIL: $folder: got '$icon_line'"; failed=1
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$out" || { echo "FAIL: $folder: desktop-file-validate refused the entry"; failed=1; }
  else
    echo "note: desktop-file-validate is not installed (scripts/setup installs it): not run"
  fi
}

check /opt/kolm 'Exec="/opt/kolm/middleware" MANAGER'
check '/home/u/My Kolm $HOME/' 'Exec="/home/u/My Kolm \\$HOME/middleware" MANAGER'
[ -f "$source_dir/data/kolm-handset.svg" ] || { echo "FAIL: no icon"; failed=1; }
[ $failed -eq 0 ] && echo "desktop entry: all checks passed"
exit $failed
