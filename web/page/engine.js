// The engine client: the engine in its Web Worker (through vexa.js's Vexa()), the UCI lines to and
// from it, one search at a time (a new one stops the running one and drops its best move), and the
// fields of an info line. It knows nothing of the page's game: a search is given its position
// command, and what the page does with the engine's options and messages are hooks.

// What the tests (and a curious visitor) can look at: the lines sent to and received from the engine.
const trace = {sent: [], received: []};
window.vexaPage = trace;

export const engine = {
    worker: null,
    ready: false,
    searching: false,
    waiters: [], // resolvers waiting for the running search's bestmove
    onInfo: null,
    onBest: null,
    eloMin: 1000,
    eloMax: 2150,
    showWdl: false, // the engine lists UCI_ShowWDL: the page turns it on
    showStrings: true, // false during a game's search: a limited strength's message names the best move
    onOptions: null, // called at uciok, once the options' ranges are known
    onString: null, // called with the text of each info string that may be shown
    onReview: null, // called with each "review ..." line of a game's review
};

export function engine_send(line) {
    trace.sent.push(line);
    engine.worker.postMessage(line);
}

function engine_line(line) {
    trace.received.push(line);
    if (line.startsWith('review ')) {
        if (engine.onReview) engine.onReview(line);
    } else if (line.startsWith('option name UCI_Elo ')) {
        const min = / min (\d+)/.exec(line);
        const max = / max (\d+)/.exec(line);
        if (min && max) [engine.eloMin, engine.eloMax] = [Number(min[1]), Number(max[1])];
    } else if (line.startsWith('option name UCI_ShowWDL type check')) {
        engine.showWdl = true;
    } else if (line === 'uciok') {
        if (engine.onOptions) engine.onOptions();
        if (engine.showWdl) engine_send('setoption name UCI_ShowWDL value true');
    } else if (line === 'readyok') {
        const waiter = engine.readyWaiter;
        engine.readyWaiter = null;
        if (waiter) waiter();
    } else if (line.startsWith('info string ')) {
        if (engine.showStrings && engine.onString) engine.onString(line.slice(12));
    } else if (line.startsWith('info ') && engine.onInfo) {
        engine.onInfo(line);
    } else if (line.startsWith('bestmove')) {
        engine.searching = false;
        engine.showStrings = true;
        const best = engine.onBest;
        engine.onBest = null;
        engine.onInfo = null;
        if (best) best(line.split(' ')[1]);
        for (const waiter of engine.waiters.splice(0)) waiter();
    }
}

// Starts the engine and waits until it has answered uci and isready; throws when it cannot start.
export async function engine_start() {
    engine.worker = await Vexa();
    engine.worker.addMessageListener(engine_line);
    engine_send('uci');
    await engine_ready();
    engine.ready = true;
}

// Stops the running search (its bestmove is then dropped) and waits until it is over.
function engine_stop() {
    if (!engine.searching) return Promise.resolve();
    engine.onBest = null;
    engine.onInfo = null;
    const over = new Promise(resolve => engine.waiters.push(resolve));
    engine_send('stop');
    return over;
}

function engine_ready() {
    return new Promise(resolve => {
        engine.readyWaiter = resolve;
        engine_send('isready');
    });
}

// Starts a search: the option lines, then the position (a function giving its command, read once
// the running search is over), then goCommand; onInfo gets each info line, onBest the best move. A
// search with showStrings false keeps the engine's info strings from onString until it ends.
let searchTicket = 0;
export async function engine_search(goCommand, positionCommand, onInfo, onBest, options = [], showStrings = true) {
    const ticket = ++searchTicket;
    await engine_stop();
    if (ticket !== searchTicket) return; // a later request came in while this one waited
    for (const line of options) engine_send(line);
    engine_send(positionCommand());
    engine.onInfo = onInfo;
    engine.onBest = onBest;
    engine.searching = true;
    engine.showStrings = showStrings;
    engine_send(goCommand);
}

// Ends the running search, and any that is about to start; resolves once the engine is idle.
export function engine_cancel() {
    searchTicket++;
    return engine_stop();
}

// An info line's fields: multipv, depth, score (for the side to move: cp or mate), wdl (win, draw
// and loss per mille for the side to move, when the engine sends them) and pv.
export function engine_info_parse(line) {
    const words = line.split(' ');
    const info = {multipv: 1};
    for (let i = 1; i < words.length; i++) {
        const word = words[i];
        if (word === 'multipv') info.multipv = Number(words[++i]);
        else if (word === 'depth') info.depth = Number(words[++i]);
        else if (word === 'nodes') info.nodes = Number(words[++i]);
        else if (word === 'nps') info.nps = Number(words[++i]);
        else if (word === 'score') {
            info.kind = words[++i];
            info.value = Number(words[++i]);
            if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
        } else if (word === 'wdl') {
            const wdl = words.slice(i + 1, i + 4).map(Number);
            if (wdl.length === 3 && wdl.every(n => Number.isFinite(n) && n >= 0)) info.wdl = wdl;
            i += 3;
        } else if (word === 'pv') {
            info.pv = words.slice(i + 1);
            break;
        }
    }
    return info;
}
