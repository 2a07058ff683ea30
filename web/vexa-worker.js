// The Web Worker that runs one engine for vexa.js: it loads the threaded build when the page is
// cross-origin isolated (shared memory is there) and the one-thread build otherwise, hands every
// text posted to it to the engine's command queue and posts back every line the engine writes.
'use strict';

const base = self.location.href.replace(/[^/]*$/, '');
const threads = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
const build = threads ? 'vexa-threads' : 'vexa-single';
importScripts(base + build + '.js');

let engine = null;
const waiting = []; // texts posted before the engine was up

function engine_post(text) {
    engine.ccall('vexa_web_post', null, ['string'], [text]);
}

self.onmessage = event => {
    const text = String(event.data);
    if (engine === null) waiting.push(text);
    else engine_post(text);
};

// The engine ended (quit or a fatal error): the page is told once, and the worker closes. The
// runtime's own exit is then thrown as an ExitStatus, which is no error of the page's.
let ended = false;
function worker_end() {
    if (ended) return;
    ended = true;
    self.postMessage({type: 'exit'});
    self.close();
}
const exit_thrown = reason => reason && reason.name === 'ExitStatus';
self.addEventListener('error', event => {
    if (ended && (exit_thrown(event.error) || /ExitStatus/.test(event.message))) event.preventDefault();
});
self.addEventListener('unhandledrejection', event => {
    if (ended && exit_thrown(event.reason)) event.preventDefault();
});

const factory = threads ? self.VexaThreads : self.VexaSingle;
factory({
    mainScriptUrlOrBlob: base + build + '.js',
    locateFile: file => base + file,
    vexaLine: line => self.postMessage(line),
    print: line => self.postMessage(line),
    printErr: line => console.error(line),
    vexaEnd: worker_end,
    onExit: worker_end,
}).then(module => {
    engine = module;
    self.postMessage({type: 'ready', threads});
    for (const text of waiting) engine_post(text);
    waiting.length = 0;
}, error => {
    self.postMessage({type: 'error', message: String(error)});
});
