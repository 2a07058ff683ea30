// The Vexa() factory for any page: Vexa(options) starts the engine in a Web Worker and returns a
// promise of an engine object with postMessage(line) for each UCI command and
// addMessageListener(fn) for each output line (removeMessageListener(fn) and terminate() too);
// review(pgn, {depth, nodes}) reviews a game, answered by "review ..." lines.
// Lines the engine writes before the first listener is added are kept for that listener;
// engine.onexit, when set, is called once the engine has ended (after quit).
// options.workerUrl overrides where vexa-worker.js is found (beside this script by default).
(function (global) {
    'use strict';

    const script = typeof document !== 'undefined' && document.currentScript
        ? document.currentScript.src : global.location.href;

    function Vexa(options) {
        const settings = options || {};
        const workerUrl = settings.workerUrl || new URL('vexa-worker.js', script).href;
        return new Promise((resolve, reject) => {
            const worker = new Worker(workerUrl);
            const listeners = [];
            const early = [];
            let ready = false;
            let ended = false;
            const engine = {
                threads: false,
                postMessage(line) {
                    if (!ended) worker.postMessage(String(line));
                },
                // Reviews the first game of a PGN text at a depth (or a node count): "review ..."
                // lines follow, and "stop" cancels.
                review(pgn, effort) {
                    const e = effort || {};
                    if (!ended) worker.postMessage({type: 'review', pgn: String(pgn), depth: e.depth | 0, nodes: e.nodes | 0});
                },
                addMessageListener(listener) {
                    listeners.push(listener);
                    if (listeners.length === 1) for (const line of early.splice(0)) listener(line);
                },
                removeMessageListener(listener) {
                    const index = listeners.indexOf(listener);
                    if (index >= 0) listeners.splice(index, 1);
                },
                terminate() {
                    ended = true;
                    worker.terminate();
                },
                get ended() {
                    return ended;
                },
                onexit: null,
            };
            worker.onmessage = event => {
                const data = event.data;
                if (typeof data === 'string') {
                    if (listeners.length === 0) early.push(data);
                    else for (const listener of listeners.slice()) listener(data);
                } else if (data.type === 'ready') {
                    ready = true;
                    engine.threads = data.threads;
                    resolve(engine);
                } else if (data.type === 'exit') {
                    ended = true;
                    worker.terminate();
                    if (engine.onexit) engine.onexit();
                } else if (data.type === 'error' && !ready) {
                    worker.terminate();
                    reject(new Error(data.message));
                }
            };
            worker.onerror = event => {
                if (!ready) reject(new Error(event.message || 'the engine worker failed to start'));
            };
        });
    }

    global.Vexa = Vexa;
})(typeof self !== 'undefined' ? self : this);
