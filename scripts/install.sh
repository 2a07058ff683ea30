#!/usr/bin/env bash
# Installs the built programs, their documentation and the manual page vexa(6), or removes them
# again (make install, make uninstall; make deb installs into its package's tree with it).
#
#   scripts/install.sh install|uninstall BUILD_DIR DESTDIR BINDIR MANDIR DOCDIR
#
# install copies BUILD_DIR's engine64 as BINDIR/vexa, engine32 as vexa32 where it is built, and
# every tool BUILD_DIR/vexa-NAME (the i386 ones, vexa-NAME-32, are left out), README.md and GUI.txt
# to DOCDIR, the manual pages vexa(6) and one per tool (made by scripts/make-manpage.py) to
# MANDIR/man6, each under DESTDIR, the programs stripped. It lists what it installed in DOCDIR/installed-files, which uninstall
# reads to remove exactly those files (and DOCDIR, when that leaves it empty).
set -eu
root_dir="$(cd "$(dirname "$0")/.." && pwd)"
usage="usage: install.sh install|uninstall BUILD_DIR DESTDIR BINDIR MANDIR DOCDIR"
[ $# -eq 6 ] || { echo "$usage" >&2; exit 2; }
action=$1 build=$2 destdir=$3 bindir=$4 mandir=$5 docdir=$6
manifest="$destdir$docdir/installed-files"

case "$action" in
install)
  [ -x "$build/engine64" ] || { echo "install: no $build/engine64: run make build first" >&2; exit 1; }
  installed=()
  put() { # put MODE SOURCE TARGET
    install -D -m "$1" "$2" "$destdir$3"
    installed+=("$3")
  }
  put_program() {
    put 755 "$1" "$2"
    strip "$destdir$2"
  }
  put_program "$build/engine64" "$bindir/vexa"
  [ -x "$build/engine32" ] && put_program "$build/engine32" "$bindir/vexa32"
  manpage() { python3 "$root_dir/scripts/make-manpage.py" --readme "$root_dir/README.md" "$@"; }
  mkdir -p "$destdir$mandir/man6"
  for tool in "$build"/vexa-*; do
    case "$tool" in *-32) continue ;; esac
    [ -f "$tool" ] && [ -x "$tool" ] || continue
    name=$(basename "$tool")
    put_program "$tool" "$bindir/$name"
    manpage --tool "$tool" --out "$destdir$mandir/man6/$name.6"
    installed+=("$mandir/man6/$name.6")
  done
  put 644 "$root_dir/README.md" "$docdir/README.md"
  put 644 "$root_dir/scripts/dist/GUI.txt" "$docdir/GUI.txt"
  manpage --template "$root_dir/scripts/dist/vexa.6.in" --out "$destdir$mandir/man6/vexa.6"
  installed+=("$mandir/man6/vexa.6")
  if [ -x "$build/engine32" ]; then
    echo ".so man6/vexa.6" >"$destdir$mandir/man6/vexa32.6"
    installed+=("$mandir/man6/vexa32.6")
  fi
  printf '%s\n' "${installed[@]}" "$docdir/installed-files" >"$manifest"
  for path in "${installed[@]}"; do echo "installed $destdir$path"; done
  ;;
uninstall)
  [ -f "$manifest" ] || { echo "uninstall: no $manifest: nothing installed there" >&2; exit 1; }
  mapfile -t installed <"$manifest"
  for path in "${installed[@]}"; do
    rm -f "$destdir$path"
  done
  # The documentation's folder is the package's own; the others (bin, man6) stay.
  rmdir "$destdir$docdir" 2>/dev/null || true
  echo "removed ${#installed[@]} files"
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac
