// The linter's rules for the page's JavaScript, the engine's worker and factory, and the browser
// tests and scripts (eslint, pinned in web/package.json). web/lint.sh runs it with the packages
// installed in BUILD/web-npm, whose folder it names in VEXA_NPM_DIR.
import {createRequire} from 'node:module';
import path from 'node:path';

const require = createRequire(path.resolve(process.env.VEXA_NPM_DIR || '.', 'package.json'));
const js = require('@eslint/js');
const globals = require('globals');

const rules = {
    ...js.configs.recommended.rules,
    'eqeqeq': 'error',
    'no-var': 'error',
    'prefer-const': 'error',
    'no-unused-vars': ['error', {args: 'after-used'}],
};

export default [
    {
        files: ['web/page/*.js'],
        languageOptions: {sourceType: 'module', globals: {...globals.browser, Vexa: 'readonly'}},
        rules,
    },
    {
        files: ['web/vexa.js', 'web/page/offline.js'],
        languageOptions: {sourceType: 'script', globals: {...globals.browser, ...globals.serviceworker}},
        rules,
    },
    {
        files: ['web/vexa-worker.js'],
        languageOptions: {sourceType: 'script', globals: {...globals.worker, VexaThreads: 'readonly', VexaSingle: 'readonly'}},
        rules,
    },
    // The tests and scripts run in node, and hand functions to the page to run there.
    {
        files: ['web/*.mjs', 'tests/web/*.mjs', 'scripts/*.mjs'],
        languageOptions: {sourceType: 'module', globals: {...globals.node, ...globals.browser, Vexa: 'readonly'}},
        rules,
    },
];
