#!/usr/bin/env bash
# Puts the page together in BUILD/web from the WebAssembly engine in BUILD/web-build and the page's
# sources in web/: the npm packages (web/npm.sh: installed into BUILD/web-npm), the page's modules
# bundled with esbuild from app.js, its style sheets, the engine's worker and factory, and the
# offline cache's list stamped with a digest of the files.
# Usage: web/assemble.sh BUILD
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
npm_dir=$build/web-npm
out=$build/web

bash "$source_dir/npm.sh" "$build"
mkdir -p "$out"

cp "$build"/web-build/vexa-threads.js "$build"/web-build/vexa-threads.wasm "$build"/web-build/vexa-threads.worker.js \
  "$build"/web-build/vexa-single.js "$build"/web-build/vexa-single.wasm "$out/"
cp "$source_dir"/vexa.js "$source_dir"/vexa-worker.js "$source_dir"/page/index.html \
  "$source_dir"/page/manifest.webmanifest "$source_dir"/page/icon.svg "$out/"
NODE_PATH="$npm_dir/node_modules" "$npm_dir/node_modules/.bin/esbuild" "$source_dir/page/app.js" --bundle \
  --format=iife --target=es2020 --minify --log-level=warning --outfile="$out/app.js"
board_css=$npm_dir/node_modules/@lichess-org/chessground/assets
cat "$board_css/chessground.base.css" "$board_css/chessground.brown.css" "$board_css/chessground.cburnett.css" \
  "$source_dir/page/app.css" >"$out/app.css"

# The offline cache holds every file of the page; its name changes whenever one of them does.
files=(index.html app.js app.css vexa.js vexa-worker.js vexa-threads.js vexa-threads.wasm vexa-threads.worker.js
  vexa-single.js vexa-single.wasm manifest.webmanifest icon.svg)
digest=$(cd "$out" && cat "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf "'%s', " "${files[@]}")
sed -e "s/@CACHE_NAME@/vexa-$digest/" -e "s|'@CACHE_FILES@'|${list%, }|" "$source_dir/page/offline.js" >"$out/offline.js"
echo "the page is in $out"
