#!/usr/bin/env bash
# Fetches the source of Debian's fathom package (the Syzygy probing library that CMakeLists.txt
# builds into every program) into .deps/fathom, as root or as any other user, writing nothing
# outside .deps/.
#
# First the system's own apt is asked (`apt-get source`, which works where the configured sources
# have deb-src entries). Otherwise apt is run on a state of its own in .deps/apt: a deb-src entry
# for each deb entry of the system's configured sources (/etc/apt/sources.list and the *.list and
# *.sources files of /etc/apt/sources.list.d, in either format: the same URIs, suites, components,
# keys and other options), its own package lists and cache, and no lock; the system's keys and apt
# settings (a proxy, say) are only read.
#
#   scripts/fetch-fathom.sh [--quiet] [--retry] [--own-lists]
#
# --own-lists skips the system's apt and goes to the state of its own at once. VEXA_APT_ETC names
# another folder to read the configured sources from (default /etc/apt).
# Status 0 when .deps/fathom holds the source. Otherwise status 1, with the reason in one line on
# standard error and in .deps/fathom-missing.txt (the reason alone), which later runs take as the
# answer without asking apt again (the build then says so in its last line) until --retry (make
# deps) is given.
set -u
root_dir="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root_dir/.deps"
fathom_dir="$deps/fathom"
missing="$deps/fathom-missing.txt"
apt_etc="${VEXA_APT_ETC:-/etc/apt}"
quiet=0
retry=0
own_lists=0
for arg in "$@"; do
  case "$arg" in
    --quiet) quiet=1 ;;
    --retry) retry=1 ;;
    --own-lists) own_lists=1 ;;
    *) echo "usage: fetch-fathom.sh [--quiet] [--retry] [--own-lists]" >&2; exit 2 ;;
  esac
done

[ -f "$fathom_dir/src/tbprobe.c" ] && { rm -f "$missing"; exit 0; }
if [ -f "$missing" ] && [ "$retry" -eq 0 ]; then
  [ "$quiet" -eq 1 ] || echo "fetch-fathom: no fathom source, so no endgame tables: $(cat "$missing")" >&2
  exit 1
fi

fail() {
  mkdir -p "$deps" && echo "$1" >"$missing"
  [ "$quiet" -eq 1 ] || echo "fetch-fathom: no fathom source, so no endgame tables: $1" >&2
  exit 1
}
say() { [ "$quiet" -eq 1 ] || echo "fetch-fathom: $*" >&2; }

command -v apt-get >/dev/null 2>&1 ||
  fail "no apt-get to fetch the fathom source with (name an unpacked copy with CMAKE_FLAGS=-DVEXA_FATHOM_SOURCE=DIR)"

# deb822 stanzas with Types: deb-src for every enabled deb entry of the system's sources, one-line
# entries (deb [options] URI SUITE COMPONENT...) and deb822 stanzas alike.
derived_sources() {
  local file
  for file in "$apt_etc/sources.list" "$apt_etc"/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '
      { sub(/#.*/, "") }
      $1 != "deb" { next }
      {
        line = $0; sub(/^[ \t]*deb[ \t]+/, "", line); options = ""
        if (line ~ /^\[/) { options = substr(line, 2, index(line, "]") - 2); line = substr(line, index(line, "]") + 1) }
        n = split(line, word, /[ \t]+/); k = 0
        for (i = 1; i <= n; i++) if (word[i] != "") w[++k] = word[i]
        if (k < 2) next
        print "Types: deb-src"; print "URIs: " w[1]; print "Suites: " w[2]
        components = ""; for (i = 3; i <= k; i++) components = components " " w[i]
        if (components != "") print "Components:" components
        # Each option as the field of that name (apt reads field names in any case), its commas
        # as blanks; those that pick architectures, languages or index targets stay out.
        m = split(options, option, /[ \t]+/)
        for (i = 1; i <= m; i++) {
          eq = index(option[i], "=")
          if (eq == 0) continue
          key = substr(option[i], 1, eq - 1); value = substr(option[i], eq + 1)
          if (key ~ /^(arch|lang|target)([+-])?$/) continue
          gsub(/,/, " ", value)
          print key ": " value
        }
        print ""
      }' "$file"
  done
  for file in "$apt_etc"/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # Each stanza's fields, continuation lines (an embedded key) kept with their field; a stanza is
    # taken when its Types hold deb and it is not disabled, with Types set to deb-src and its
    # Architectures left out.
    awk '
      function flush(   i, keep) {
        if (count > 0 && types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no") {
          print "Types: deb-src"
          for (i = 1; i <= count; i++) {
            keep = tolower(name[i])
            if (keep != "types" && keep != "architectures" && keep != "enabled") printf "%s", text[i]
          }
          print ""
        }
        count = 0; types = ""; enabled = "yes"
      }
      BEGIN { count = 0; enabled = "yes" }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (count > 0) text[count] = text[count] $0 "\n"; next }
      {
        field = $0; sub(/:.*/, "", field); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        name[++count] = field; text[count] = $0 "\n"
        if (tolower(field) == "types") types = value
        if (tolower(field) == "enabled") enabled = value
      }
      END { flush() }' "$file"
  done
}

work="$deps/fetch-work"
rm -rf "$work" && mkdir -p "$work" || fail "cannot write to $deps"
trap 'rm -rf "$work"' EXIT

# apt-get source into the work folder with the given options, then the upstream tarball unpacked
# (the package carries no patches, so it is the source Debian builds; unpacking needs only tar).
fetch_with() {
  (cd "$work" && apt-get "$@" source --download-only -qq fathom >"$work/source.log" 2>&1) || return 1
  local tarball
  tarball="$(ls "$work"/fathom_*.orig.tar.* 2>/dev/null | head -n 1)"
  [ -n "$tarball" ] || return 1
  rm -rf "$fathom_dir" && mkdir -p "$fathom_dir" &&
    tar -xf "$tarball" -C "$fathom_dir" --strip-components=1 &&
    cp "$work"/fathom_*.dsc "$fathom_dir/" 2>/dev/null
  [ -f "$fathom_dir/src/tbprobe.c" ]
}

if [ "$own_lists" -eq 0 ] && apt-cache showsrc fathom 2>/dev/null | grep -q '^Package: fathom' && fetch_with; then
  say "fathom source from the system's apt sources in $fathom_dir"
  rm -f "$missing"
  exit 0
fi

# apt on a state of its own in .deps/apt.
apt_dir="$deps/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/state" ||
  fail "cannot write to $apt_dir"
derived_sources >"$apt_dir/sources.list.d/derived.sources"
[ -s "$apt_dir/sources.list.d/derived.sources" ] ||
  fail "the system's apt sources have no deb entry to take a deb-src entry from"
: >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State=$apt_dir/state"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)
say "fetching the fathom source with apt's own lists in $apt_dir"
# Sources a deb entry has but no deb-src one (a third-party repository) make update report errors;
# what matters is whether the source package can then be found.
apt-get "${apt_options[@]}" update -qq >"$apt_dir/update.log" 2>&1
if fetch_with "${apt_options[@]}"; then
  say "fathom source in $fathom_dir"
  # The package lists (some 20 MB) are of no further use.
  rm -rf "$apt_dir/lists" "$apt_dir/cache" "$missing"
  exit 0
fi
# apt's first complaint, the update's before the source step's (which follows from it).
reason="$(cat "$apt_dir/update.log" "$work/source.log" 2>/dev/null | grep -m 1 -E '^(E|W):' | cut -c1-160)"
fail "apt-get source fathom failed${reason:+ ($reason)}"
