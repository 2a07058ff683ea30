#!/usr/bin/env bash
# The format check's part for JavaScript: eslint (pinned in web/package.json, its rules in
# web/eslint.config.mjs) over the page's modules, the engine's worker and factory, and the browser
# tests and scripts. The packages come from web/npm.sh; without npm, or when they cannot be
# installed (no registry), one line says so and the check passes.
# Usage: web/lint.sh BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$1
if ! command -v npm >/dev/null; then
  echo "npm not found: the page's JavaScript is not linted" >&2
  exit 0
fi
if ! log=$(bash web/npm.sh "$build" 2>&1); then
  reason=$(grep -m1 -o 'npm error .*' <<<"$log" || echo "npm failed")
  echo "the npm packages could not be installed ($reason): the page's JavaScript is not linted" >&2
  exit 0
fi
VEXA_NPM_DIR="$(cd "$build/web-npm" && pwd)" "$build/web-npm/node_modules/.bin/eslint" --config web/eslint.config.mjs \
  web tests/web scripts
