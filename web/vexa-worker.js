// The Web Worker that runs one engine for vexa.js: it loads the threaded build when the page is
// cross-origin isolated (shared memory is there) and the one-thread build otherwise, hands every
// text posted to it to the engine's command queue (a review request to the engine's review entry)
// and posts back every line the engine writes.
'use strict';

const base = self.location.href.replace(/[^/]*$/, '');
const threads = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
const build = threads ? 'vexa-threads' : 'vexa-single';
importScripts(base + build + '.js');

let engine = null;
const waiting = []; // messages posted before the engine was up

function engine_post(text) {
    engine.ccall('vexa_web_post', null, ['string'], [text]);
}

// A review request ({type: 'review', pgn, depth, nodes}) goes to the engine's own entry for it.
function engine_review(request) {
    engine.ccall('vexa_web_review', null, ['string', 'number', 'number'],
        [String(request.pgn), request.depth | 0, request.nodes | 0]);
}

function engine_take(data) {
    if (data !== null && typeof data === 'object' && data.type === 'review') engine_review(data);
    else engine_post(String(data));
}

self.onmessage = event => {
    if (engine === null) waiting.push(event.data);
    else engine_take(event.data);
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
    for (const data of waiting) engine_take(data);
    waiting.length = 0;
}, error => {
    self.postMessage({type: 'error', message: String(error)});
});
