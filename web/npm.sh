#!/usr/bin/env bash
# Installs the page's npm packages (web/package.json, pinned by web/package-lock.json) into
# BUILD/web-npm, and keeps them there while the lock file is unchanged: the bundler, the linter and
# the browser tests' driver are used from there. An install that failed is made again next time.
# Usage: web/npm.sh BUILD
set -euo pipefail
source_dir=$(cd "$(dirname "$0")" && pwd)
npm_dir=$1/web-npm

mkdir -p "$npm_dir"
if ! cmp -s "$source_dir/package-lock.json" "$npm_dir/installed.lock" || [ ! -d "$npm_dir/node_modules" ]; then
  rm -f "$npm_dir/installed.lock"
  cp "$source_dir/package.json" "$source_dir/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$source_dir/package-lock.json" "$npm_dir/installed.lock"
fi
