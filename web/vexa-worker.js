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

const factory = threads ? self.VexaThreads : self.VexaSingle;
factory({
    mainScriptUrlOrBlob: base + build + '.js',
    locateFile: file => base + file,
    vexaLine: line => self.postMessage(line),
    print: line => self.postMessage(line),
    printErr: line => console.error(line),
    onExit: status => {
        self.postMessage({type: 'exit', status});
        self.close();
    },
}).then(module => {
    engine = module;
    self.postMessage({type: 'ready', threads});
    for (const text of waiting) engine_post(text);
    waiting.length = 0;
}, error => {
    self.postMessage({type: 'error', message: String(error)});
});
