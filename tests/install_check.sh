#!/usr/bin/env bash
# Checks an install of vek: exactly the files that the README promises under
# the prefix, the example as in examples/, the manual pages naming the
# version of CMakeLists.txt and the documentation under this prefix and no
# other, the guide naming the example there too, with --stripped, programs
# without symbols, debugging data or .comment section, and the page vek.html
# of this version (with --page, byte for byte the file PAGE), which the
# manual pages and the guide name.
#   tests/install_check.sh [--stripped] [--page PAGE] PREFIX [ROOT]
# ROOT is the folder that the install was put in (DESTDIR, or where dpkg -x
# unpacked the package); the files lie in ROOT/PREFIX.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tests/install_check.sh [--stripped] [--page PAGE] PREFIX [ROOT]"
stripped=0
page=
while [[ ${1:-} == --* ]]; do
  case $1 in
    --stripped) stripped=1; shift ;;
    --page) [[ $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }; page=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
[[ $# -ge 1 && $# -le 2 && $1 != --* ]] || { echo "$usage" >&2; exit 2; }
prefix=$1
tree=${2:-}$prefix
version=$(sed -n 's/^project(vek VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "no project VERSION in CMakeLists.txt"; exit 1; }
docdir=$prefix/share/doc/vek

fail() { echo "install in $tree: $*"; exit 1; }

want=$(sed '/^$/d' <<EOF
bin/vek
bin/vekcheck
share/doc/vek/README.md
share/doc/vek/VEK.TXT
share/doc/vek/changelog.Debian.gz
share/doc/vek/changelog.gz
share/doc/vek/copyright
share/doc/vek/examples/count4.rpt
share/doc/vek/examples/expected/count4.pld
share/doc/vek/examples/expected/count4.vek
share/doc/vek/vek.html
share/man/man1/vek.1.gz
share/man/man1/vekcheck.1.gz
EOF
)
got=$(cd "$tree" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || {
  diff <(echo "$want") <(echo "$got") || true
  fail "not the files promised (< promised, > installed)"
}

cmp "$tree/share/doc/vek/examples/count4.rpt" "$src/examples/count4.rpt"
for f in count4.vek count4.pld; do
  cmp "$tree/share/doc/vek/examples/expected/$f" "$src/examples/expected/$f"
done

grep -q "<title>vek $version: " "$tree/share/doc/vek/vek.html" ||
  fail "share/doc/vek/vek.html is not the page of vek $version"
if [ -n "$page" ]; then
  cmp "$tree/share/doc/vek/vek.html" "$page" || fail "share/doc/vek/vek.html is not $page"
fi

for man in vek vekcheck; do
  text=$(gzip -dc "$tree/share/man/man1/$man.1.gz")
  head -n 1 <<<"$text" | grep -q "\"vek $version\"" ||
    fail "$man.1 does not name version $version: $(head -n 1 <<<"$text")"
  ! grep -q '@[A-Z_]\+@' <<<"$text" || fail "$man.1 keeps a placeholder"
  for doc in VEK.TXT vek.html; do
    grep -q "$docdir/$doc" <<<"$text" || fail "$man.1 does not name $docdir/$doc"
  done
  others=$(grep -o '[^ ]*/share/doc/[^ ]*' <<<"$text" | sed 's/^\\%//' | grep -v "^$docdir/" || true)
  [ -z "$others" ] || fail "$man.1 names documentation elsewhere: $others"
done

# The guide, as the pages, names the example under this prefix, and keeps
# its DOS line ends.
guide="$tree/share/doc/vek/VEK.TXT"
! grep -q '@[A-Z_]\+@' "$guide" || fail "VEK.TXT keeps a placeholder"
grep -q "$docdir/examples/count4.rpt" "$guide" || fail "VEK.TXT does not name $docdir/examples"
others=$(grep -o '[^ ]*/share/doc/[^ ]*' "$guide" | grep -v "^$docdir/" || true)
[ -z "$others" ] || fail "VEK.TXT names documentation elsewhere: $others"
! grep -q $'[^\r]$' "$guide" || fail "VEK.TXT: a line without CR LF"

if ((stripped)); then
  for program in vek vekcheck; do
    sections=$(readelf -S -W "$tree/bin/$program" | grep -oE '\.(symtab|debug_[a-z]+|comment)' || true)
    [ -z "$sections" ] || fail "bin/$program is not stripped: $(echo $sections)"
  done
fi
echo "install in $tree: as promised"
