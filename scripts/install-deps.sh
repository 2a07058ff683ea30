#!/usr/bin/env bash
# Installs what the build and the test suite need, where it can.
# As root it uses apt-get (status 1 when that fails); otherwise it only says what is missing, with
# status 0, so that `make test` goes on and skips what cannot run.
set -u
need=()
windows_need=()
root_dir="$(cd "$(dirname "$0")/.." && pwd)"
have_cmd() { command -v "$1" >/dev/null 2>&1; }

have_cmd cmake || need+=(cmake)
have_cmd g++ || need+=(g++)
have_cmd python3 || need+=(python3)
# The test suite checks the formatting of the sources.
have_cmd clang-format || need+=(clang-format)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# The i386 program needs the 32-bit C++ runtime.
if ! echo 'int main(){}' | g++ -m32 -x c++ - -o /dev/null >/dev/null 2>&1; then
  need+=(g++-multilib)
fi
# The fuzz programs need clang++ with its libFuzzer runtime.
if ! have_cmd clang++; then
  need+=(clang libclang-rt-dev)
elif ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char *, long) { return 0; }' |
    clang++ -fsanitize=fuzzer -x c++ - -o /dev/null >/dev/null 2>&1; then
  need+=("libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev")
fi
# The tablebase tests' oracle: Debian's command-line prober of the fathom library.
if [ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ]; then
  [ -x /usr/games/fathom ] || have_cmd fathom || need+=(fathom)
fi
# The Windows i386 program is tested under 32-bit wine, an i386 package.
if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
  windows_need+=(wine32:i386)
fi
# The Debian packages' test checks them with lintian.
have_cmd lintian || need+=(lintian)
for extra in ${VEXA_EXTRA_PACKAGES:-}; do
  dpkg -s "$extra" >/dev/null 2>&1 || need+=("$extra")
done
# The Windows programs: mingw-w64 with posix threads (for std::thread), and wine to test them.
# Installed without the recommended packages, which would bring a whole desktop stack.
for windows_package in g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64; do
  dpkg -s "$windows_package" >/dev/null 2>&1 || windows_need+=("$windows_package")
done
# The browser build (emscripten) and its tests (headless Chromium), also without the recommended
# packages.
web_need=()
for web_package in emscripten chromium; do
  dpkg -s "$web_package" >/dev/null 2>&1 || web_need+=("$web_package")
done

# The source of Debian's fathom package, from which CMakeLists.txt builds the table code into every
# program: scripts/fetch-fathom.sh unpacks it into .deps/fathom (not part of the repository), root or
# not, writing nothing outside .deps/.
fetch_fathom() { bash "$root_dir/scripts/fetch-fathom.sh" --retry --quiet; }

[ ${#need[@]} -eq 0 ] && [ ${#windows_need[@]} -eq 0 ] && [ ${#web_need[@]} -eq 0 ] && fetch_fathom && exit 0
if [ "$(id -u)" -eq 0 ] && have_cmd apt-get; then
  export DEBIAN_FRONTEND=noninteractive
  if [ ${#windows_need[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq >/dev/null || { echo "apt-get update failed" >&2; exit 1; }
  if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    apt-get install -y -qq "${need[@]}" >/dev/null || {
      echo "apt-get could not install: ${need[*]}" >&2; exit 1; }
  fi
  if [ ${#windows_need[@]} -gt 0 ]; then
    echo "installing: ${windows_need[*]}"
    apt-get install -y -qq --no-install-recommends "${windows_need[@]}" >/dev/null || {
      echo "apt-get could not install: ${windows_need[*]}" >&2; exit 1; }
  fi
  if [ ${#web_need[@]} -gt 0 ]; then
    echo "installing: ${web_need[*]}"
    apt-get install -y -qq --no-install-recommends "${web_need[@]}" >/dev/null || {
      echo "apt-get could not install: ${web_need[*]}" >&2; exit 1; }
  fi
  fetch_fathom || { echo "install-deps: no fathom source, so no endgame tables: $(cat "$root_dir/.deps/fathom-missing.txt")" >&2; exit 1; }
else
  # Not root (or no apt-get): only a report. The build and the tests go on with what there is;
  # each step that lacks its tools says so and is skipped.
  fetch_fathom ||
    echo "install-deps: no fathom source, so no endgame tables: $(cat "$root_dir/.deps/fathom-missing.txt")" >&2
  all=("${need[@]}" "${windows_need[@]}" "${web_need[@]}")
  [ ${#all[@]} -eq 0 ] ||
    echo "install-deps: missing packages: ${all[*]} (as root: apt-get install ${all[*]}); going on without them" >&2
fi
exit 0
