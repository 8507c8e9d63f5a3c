# The set-up and the side-by-side comparison that the wine scripts share;
# each of them sources this file. It sets src (the source tree) and work (a
# fresh folder, removed at exit, that holds wine's own prefix), and header
# (the seven lines that open a report). A case runs once on each side, in
# $work/CASE-linux and $work/CASE-windows, and the two are compared.
# shellcheck shell=bash
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
# wine's server for the prefix may still write there as the script ends.
trap 'wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1; rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck disable=SC2034 # for the scripts that source this file
header=$'h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n'
failures=0

# wine_ready: boots wine's prefix and waits until wine answers there; ends
# the script with status 1 when it never does.
wine_ready() {
  "$src/tests/wine/ready.sh" || exit 1
}

# on_side CASE SIDE COMMAND...: makes the folder $work/CASE-SIDE, lets the
# script's own setup DIR CASE fill it, and runs COMMAND there, its standard
# output, standard error and exit status into $work/CASE-SIDE.out, .err and
# .status.
on_side() {
  local d="$work/$1-$2" c=$1
  shift 2
  mkdir -p "$d"
  setup "$d" "$c"
  (cd "$d" && "$@" >"$d.out" 2>"$d.err")
  echo $? >"$d.status"
}

# The console of the Windows build ends its lines with CR LF, as a Windows
# console does: without_cr drops the CRs; as_unix_paths also writes the
# folders of a path with '/'.
without_cr() { tr -d '\r'; }
as_unix_paths() { tr -d '\r' | sed 's|\\|/|g'; }

# compare_sides CASE OUT-FILTER ERR-FILTER: holds the Windows side of the
# case to the Linux side: its standard output and error, each through its
# filter (cat for byte for byte), its exit status and every file left in
# its folder, byte for byte. Says "same: CASE" or what differs, and counts
# a case that differs in failures.
compare_sides() {
  local c=$1 ok=1 part filter
  for part in out err; do
    filter=$2
    [ "$part" = err ] && filter=$3
    cmp -s "$work/$c-linux.$part" <("$filter" <"$work/$c-windows.$part") ||
      { ok=0; echo "$c: $part differs"; }
  done
  cmp -s "$work/$c-linux.status" "$work/$c-windows.status" || { ok=0; echo "$c: status differs"; }
  diff -r --no-dereference "$work/$c-linux" "$work/$c-windows" >/dev/null || { ok=0; echo "$c: files differ"; }
  if [ $ok = 1 ]; then
    echo "same: $c (exit $(cat "$work/$c-linux.status"))"
  else
    failures=$((failures + 1))
    od -c "$work/$c-windows.out" | head -5
    od -c "$work/$c-windows.err" | head -5
  fi
}

# all_same COUNT: says how many of the COUNT cases differ; true when none.
all_same() {
  echo "$failures of $1 cases differ"
  [ "$failures" = 0 ]
}
