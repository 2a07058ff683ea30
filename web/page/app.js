// The page: a board to play on against Vexa or to analyse with it. The rules (legal moves, SAN,
// FEN, PGN, Chess960 castling) come from chessops, the board from chessground; the engine, in its
// Web Worker through vexa.js, is the only thing that searches.
import {Chessground} from '@lichess-org/chessground';
import {Chess, castlingSide, normalizeMove} from 'chessops/chess';
import {chessgroundDests} from 'chessops/compat';
import {INITIAL_FEN, makeFen, parseFen} from 'chessops/fen';
import {ChildNode, defaultGame, makePgn, parsePgn, startingPosition} from 'chessops/pgn';
import {makeSan, makeSanVariation, parseSan} from 'chessops/san';
import {kingCastlesTo, makeSquare, makeUci, opposite, parseSquare, parseUci} from 'chessops/util';
import {review_decorate, review_line, review_setup} from './review.js';

const $ = id => document.getElementById(id);

// What the tests (and a curious visitor) can look at: the lines sent to and received from the engine.
const trace = {sent: [], received: []};
window.vexaPage = trace;

// ---- the game: a start position and the moves played from it ----

const game = {
    startFen: INITIAL_FEN,
    chess960: false,
    positions: [], // positions[i]: before move i; positions[moves.length] is the current one
    moves: [],
    sans: [],
    evals: [], // evals[i]: the engine's score of positions[i] for white in centipawns, if known
    result: '*',
};

function game_reset(fen, chess960) {
    const position = Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
    game.startFen = makeFen(position.toSetup());
    game.chess960 = chess960;
    game.positions = [position];
    game.moves = [];
    game.sans = [];
    game.evals = [];
    game.result = '*';
}

const game_position = () => game.positions[game.positions.length - 1];

function game_play(move) {
    const before = game_position();
    const after = before.clone();
    game.sans.push(makeSan(before, move));
    after.play(move);
    game.moves.push(move);
    game.positions.push(after);
}

function game_take_back(count) {
    for (let i = 0; i < count && game.moves.length > 0; i++) {
        game.moves.pop();
        game.sans.pop();
        game.positions.pop();
        game.evals.length = Math.min(game.evals.length, game.positions.length);
    }
    game.result = '*';
}

// A move in the engine's notation: castling as the king's two-square step, or as king takes rook
// in Chess960 (the engine's UCI_Chess960 form).
function move_to_uci(position, move) {
    const side = castlingSide(position, move);
    if (side && !game.chess960) return makeSquare(move.from) + makeSquare(kingCastlesTo(position.turn, side));
    return makeUci(move);
}

function move_from_uci(position, text) {
    const move = parseUci(text);
    if (!move) return undefined;
    const normal = normalizeMove(position, move);
    return position.isLegal(normal) ? normal : undefined;
}

function game_position_command() {
    const moves = game.moves.map((move, i) => move_to_uci(game.positions[i], move));
    return `position fen ${game.startFen}` + (moves.length ? ` moves ${moves.join(' ')}` : '');
}

function game_outcome_text() {
    const position = game_position();
    if (game.result !== '*') return game.resultText || game.result;
    const outcome = position.outcome();
    if (!outcome) return '';
    if (outcome.winner) return position.isCheckmate() ? `checkmate: ${outcome.winner} wins` : `${outcome.winner} wins`;
    if (position.isStalemate()) return 'stalemate: draw';
    if (position.isInsufficientMaterial()) return 'insufficient material: draw';
    return 'draw';
}

function game_over() {
    return game.result !== '*' || game_position().isEnd();
}

function game_result() {
    if (game.result !== '*') return game.result;
    const outcome = game_position().outcome();
    if (!outcome) return '*';
    return outcome.winner === 'white' ? '1-0' : outcome.winner === 'black' ? '0-1' : '1/2-1/2';
}

function game_pgn() {
    const pgn = defaultGame();
    pgn.headers.set('Event', 'Vexa in the browser');
    pgn.headers.set('Date', new Date().toISOString().slice(0, 10).replace(/-/g, '.'));
    const engineWhite = settings.mode === 'play' && settings.userColor === 'black';
    const engineName = 'Vexa' + (settings.strength === 'full' ? '' : ` (Elo ${settings.strength})`);
    pgn.headers.set('White', settings.mode === 'play' ? (engineWhite ? engineName : 'You') : '?');
    pgn.headers.set('Black', settings.mode === 'play' ? (engineWhite ? 'You' : engineName) : '?');
    pgn.headers.set('Result', game_result());
    if (game.chess960) pgn.headers.set('Variant', 'Chess960');
    if (game.startFen !== INITIAL_FEN || game.chess960) {
        pgn.headers.set('SetUp', '1');
        pgn.headers.set('FEN', game.startFen);
    }
    let node = pgn.moves;
    for (const san of game.sans) {
        const child = new ChildNode({san});
        node.children.push(child);
        node = child;
    }
    return makePgn(pgn);
}

// Reads the first game of a PGN text (its main line); throws with a reason when it cannot.
function game_load_pgn(text) {
    const games = parsePgn(text);
    if (games.length === 0) throw new Error('no game in the text');
    const pgn = games[0];
    const variant = (pgn.headers.get('Variant') || '').toLowerCase();
    const chess960 = variant === 'chess960' || variant === 'fischerandom' || variant === 'chess 960';
    if (chess960) pgn.headers.delete('Variant');
    const start = startingPosition(pgn.headers).unwrap(position => position, error => {
        throw new Error(`the start position: ${setup_fault(error)}`);
    });
    game_reset(makeFen(start.toSetup()), chess960);
    for (const node of pgn.moves.mainline()) {
        const position = game_position();
        const move = parseSan(position, node.san);
        if (!move) throw new Error(`move ${node.san} is not legal here`);
        game_play(move);
    }
    const result = pgn.headers.get('Result');
    if (result && result !== '*' && !game_position().isEnd()) {
        game.result = result;
        game.resultText = `result ${result}`;
    }
}


// ---- Chess960: the start position of a number 0 .. 959 ----

function chess960_fen(number) {
    const rank = new Array(8).fill(null);
    let n = number;
    rank[2 * (n % 4) + 1] = 'b';
    n = Math.floor(n / 4);
    rank[2 * (n % 4)] = 'b';
    n = Math.floor(n / 4);
    const place = (piece, index) => {
        let free = -1;
        for (let i = 0; i < 8; i++) {
            if (rank[i] === null && ++free === index) {
                rank[i] = piece;
                return;
            }
        }
    };
    place('q', n % 6);
    n = Math.floor(n / 6);
    const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
    place('n', knights[1]);
    place('n', knights[0]);
    const rest = ['r', 'k', 'r'];
    for (let i = 0, j = 0; i < 8; i++) if (rank[i] === null) rank[i] = rest[j++];
    const black = rank.join('');
    return `${black}/pppppppp/8/8/8/8/PPPPPPPP/${black.toUpperCase()} w KQkq - 0 1`;
}

// ---- the engine ----

const engine = {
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
};

function engine_send(line) {
    trace.sent.push(line);
    engine.worker.postMessage(line);
}

function engine_line(line) {
    trace.received.push(line);
    if (line.startsWith('review ')) {
        review_line(line);
    } else if (line.startsWith('option name UCI_Elo ')) {
        const min = / min (\d+)/.exec(line);
        const max = / max (\d+)/.exec(line);
        if (min && max) [engine.eloMin, engine.eloMax] = [Number(min[1]), Number(max[1])];
    } else if (line.startsWith('option name UCI_ShowWDL type check')) {
        engine.showWdl = true;
    } else if (line === 'uciok') {
        strength_fill();
        if (engine.showWdl) engine_send('setoption name UCI_ShowWDL value true');
    } else if (line === 'readyok') {
        const waiter = engine.readyWaiter;
        engine.readyWaiter = null;
        if (waiter) waiter();
    } else if (line.startsWith('info string ')) {
        if (engine.showStrings) $('engine-status').textContent = line.slice(12);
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

// Starts a search of the current position; onInfo gets each info line, onBest the best move. A
// search with showStrings false keeps the engine's info strings out of the header until it ends.
let searchTicket = 0;
async function engine_search(goCommand, onInfo, onBest, options = [], showStrings = true) {
    const ticket = ++searchTicket;
    await engine_stop();
    if (ticket !== searchTicket) return; // a later request came in while this one waited
    for (const line of options) engine_send(line);
    engine_send(game_position_command());
    engine.onInfo = onInfo;
    engine.onBest = onBest;
    engine.searching = true;
    engine.showStrings = showStrings;
    engine_send(goCommand);
}

function engine_cancel() {
    searchTicket++;
    return engine_stop();
}

// An info line's fields: multipv, depth, score (for the side to move: cp or mate), wdl (win, draw
// and loss per mille for the side to move, when the engine sends them) and pv.
function info_parse(line) {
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

// A score for white in centipawns (a mate as +-10000 less its distance).
function score_white(info, turn) {
    const cp = info.kind === 'mate' ? Math.sign(info.value) * (10000 - Math.abs(info.value)) : info.value;
    return turn === 'white' ? cp : -cp;
}

function score_text(info, turn) {
    const sign = turn === 'white' ? 1 : -1;
    if (info.kind === 'mate') return `#${sign * info.value}`;
    const pawns = (sign * info.value) / 100;
    return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// ---- settings and the two modes ----

const settings = {
    mode: 'play',
    userColor: 'white',
    strength: 'full',
    timeMode: 'move',
    moveSeconds: 1,
    clockMinutes: 5,
    clockIncrement: 3,
    multipv: 3,
    analysing: true,
    orientation: 'white',
};

function strength_fill() {
    const select = $('strength');
    const chosen = select.value;
    select.length = 1;
    // At the top of its range UCI_Elo is the unlimited search, which "full strength" already is.
    for (let elo = engine.eloMin; elo < engine.eloMax; elo += 50) select.add(new Option(`Elo ${elo}`, String(elo)));
    select.value = chosen;
    if (select.selectedIndex < 0) select.value = 'full';
}

function strength_commands() {
    if (settings.strength === 'full') return ['setoption name UCI_LimitStrength value false'];
    return ['setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${settings.strength}`];
}

function settings_read() {
    settings.mode = document.querySelector('input[name=mode]:checked').value;
    settings.userColor = $('user-color').value;
    settings.strength = $('strength').value;
    settings.timeMode = $('time-mode').value;
    settings.moveSeconds = Math.min(600, Math.max(0.1, Number($('move-time').value) || 1));
    settings.clockMinutes = Math.min(180, Math.max(0.5, Number($('clock-minutes').value) || 5));
    settings.clockIncrement = Math.min(60, Math.max(0, Number($('clock-increment').value) || 0));
    settings.multipv = Number($('multipv').value);
    $('move-time-field').hidden = settings.timeMode !== 'move';
    $('clock-field').hidden = settings.timeMode !== 'clock';
    $('play-settings').classList.toggle('inactive', settings.mode !== 'play');
    $('analysis').classList.toggle('inactive', settings.mode !== 'analyse');
}

// ---- the clock ----

const clock = {white: 0, black: 0, running: null, since: 0, timer: 0, on: false};

function clock_reset() {
    clock.on = settings.mode === 'play' && settings.timeMode === 'clock';
    clock.white = clock.black = settings.clockMinutes * 60000;
    clock.running = null;
    clearInterval(clock.timer);
    clock.timer = setInterval(clock_show, 200);
    clock_show();
}

function clock_left(color) {
    return clock[color] - (clock.running === color ? performance.now() - clock.since : 0);
}

// Ends the side's turn on the clock (with its increment) and starts the other side's.
function clock_switch(to) {
    if (!clock.on) return;
    const now = performance.now();
    if (clock.running) {
        clock[clock.running] -= now - clock.since;
        if (game.moves.length > 1) clock[clock.running] += settings.clockIncrement * 1000;
    }
    clock.running = to;
    clock.since = now;
}

function clock_stop() {
    if (clock.running) clock[clock.running] -= performance.now() - clock.since;
    clock.running = null;
}

function clock_text(ms) {
    const seconds = Math.max(0, Math.ceil(ms / 1000));
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

function clock_show() {
    const top = settings.orientation === 'white' ? 'black' : 'white';
    const bottom = opposite(top);
    for (const [id, color] of [['clock-top', top], ['clock-bottom', bottom]]) {
        const element = $(id);
        element.hidden = !clock.on;
        element.textContent = `${color}: ${clock_text(clock_left(color))}`;
        element.classList.toggle('running', clock.running === color);
    }
    if (clock.on && clock.running && clock_left(clock.running) <= 0 && game.result === '*') {
        const loser = clock.running;
        clock_stop();
        game.result = loser === 'white' ? '0-1' : '1-0';
        game.resultText = `${loser} lost on time`;
        engine_cancel();
        view_update();
    }
}

// ---- the view ----

let board = null;

function view_update() {
    const position = game_position();
    const last = game.moves[game.moves.length - 1];
    const over = game_over();
    const userTurn = settings.mode === 'analyse' || (position.turn === settings.userColor && !over);
    board.set({
        fen: makeFen(position.toSetup()),
        orientation: settings.orientation,
        turnColor: position.turn,
        check: position.isCheck() ? position.turn : false,
        lastMove: last ? [makeSquare(last.from), makeSquare(last.to)] : undefined,
        movable: {
            color: over ? undefined : settings.mode === 'analyse' ? position.turn : settings.userColor,
            dests: userTurn && !over ? chessgroundDests(position, {chess960: game.chess960}) : new Map(),
            rookCastle: true,
        },
    });
    $('fen').value = makeFen(position.toSetup());
    moves_show();
    graph_show();
    const outcome = game_outcome_text();
    $('game-status').textContent = outcome
        || (settings.mode === 'play' ? (userTurn ? 'your move' : 'Vexa is thinking…') : `${position.turn} to move`);
    clock_show();
    review_decorate();
}

function moves_show() {
    const list = $('moves');
    list.textContent = '';
    const first = game.positions[0];
    let number = first.fullmoves;
    game.sans.forEach((san, i) => {
        const white = game.positions[i].turn === 'white';
        if (white || i === 0) {
            const label = document.createElement('span');
            label.className = 'number';
            label.textContent = white ? `${number}.` : `${number}…`;
            list.append(label);
        }
        const move = document.createElement('span');
        move.className = 'move';
        move.textContent = san;
        list.append(move, ' ');
        if (!white) number++;
    });
    list.scrollTop = list.scrollHeight;
}

function eval_bar_show(cp, text) {
    const clamped = Math.max(-1000, Math.min(1000, cp));
    const white = 50 + 50 * (2 / (1 + Math.exp(-clamped / 250)) - 1);
    $('eval-fill').style.height = `${white}%`;
    $('eval-text').textContent = text;
}

// The win/draw/loss bar, for white from the left: shown only while the engine's lines carry wdl.
function wdl_bar_show(wdl, turn) {
    const bar = $('wdl-bar');
    bar.hidden = !wdl;
    if (!wdl) return;
    const total = wdl[0] + wdl[1] + wdl[2] || 1;
    const [white, draw, black] = (turn === 'white' ? wdl : [wdl[2], wdl[1], wdl[0]]).map(n => (100 * n) / total);
    for (const [id, share] of [['wdl-white', white], ['wdl-draw', draw], ['wdl-black', black]]) {
        $(id).style.width = `${share}%`;
    }
    const percent = share => `${Math.round(share)}%`;
    bar.title = `white wins ${percent(white)}, draw ${percent(draw)}, black wins ${percent(black)}`;
    bar.dataset.wdl = [white, draw, black].map(share => share.toFixed(1)).join(' ');
}

// A search's score of a position: the evaluation bar, the win/draw/loss bar and the graph's point.
function score_show(info, position, ply) {
    game.evals[ply] = score_white(info, position.turn);
    eval_bar_show(game.evals[ply], score_text(info, position.turn));
    wdl_bar_show(info.wdl, position.turn);
}

function graph_show() {
    const svg = $('graph');
    const count = game.positions.length;
    const points = [];
    for (let i = 0; i < count; i++) {
        const cp = game.evals[i];
        if (cp === undefined) continue;
        const x = count > 1 ? (300 * i) / (count - 1) : 0;
        const y = 50 - 50 * (2 / (1 + Math.exp(-Math.max(-1000, Math.min(1000, cp)) / 250)) - 1);
        points.push(`${x.toFixed(1)},${y.toFixed(1)}`);
    }
    const current = count > 1 ? 300 : 0;
    svg.innerHTML = '<line x1="0" y1="50" x2="300" y2="50" class="axis"/>'
        + `<line x1="${current}" y1="0" x2="${current}" y2="100" class="now"/>`
        + (points.length ? `<polyline points="${points.join(' ')}" class="curve"/>` : '');
}

// ---- analysis ----

const analysis = {lines: []};

function analysis_info(position, ply) {
    return line => {
        const info = info_parse(line);
        if (info.kind === undefined || !info.pv) return;
        analysis.lines[info.multipv - 1] = info;
        analysis.lines.length = Math.min(analysis.lines.length, settings.multipv);
        if (info.multipv === 1 && !info.bound) {
            score_show(info, position, ply);
            graph_show();
        }
        lines_show(position);
    };
}

function lines_show(position) {
    const list = $('lines');
    list.textContent = '';
    for (const info of analysis.lines) {
        if (!info) continue;
        const moves = [];
        const copy = position.clone();
        for (const text of info.pv) {
            const move = move_from_uci(copy, text);
            if (!move) break;
            moves.push(move);
            copy.play(move);
        }
        const item = document.createElement('li');
        const score = document.createElement('b');
        score.textContent = score_text(info, position.turn) + (info.bound === 'lowerbound' ? '+' : info.bound ? '-' : '');
        const depth = document.createElement('span');
        depth.className = 'depth';
        depth.textContent = `depth ${info.depth}`;
        const line = document.createElement('span');
        line.className = 'pv';
        line.textContent = makeSanVariation(position, moves);
        item.append(score, ' ', depth, ' ', line);
        list.append(item);
    }
}

function analysis_clear() {
    analysis.lines = [];
    $('lines').textContent = '';
}

function analysis_start() {
    analysis_clear();
    if (game_over()) {
        engine_cancel();
        return;
    }
    const position = game_position();
    const ply = game.positions.length - 1;
    engine_search('go infinite', analysis_info(position, ply), null,
        [`setoption name MultiPV value ${settings.multipv}`, 'setoption name UCI_LimitStrength value false']);
    $('analyse-toggle').textContent = 'Stop';
    settings.analysing = true;
}

async function analysis_stop() {
    settings.analysing = false;
    $('analyse-toggle').textContent = 'Analyse';
    await engine_cancel();
}

// ---- play ----

function engine_turn() {
    return settings.mode === 'play' && !game_over() && game_position().turn !== settings.userColor;
}

function play_engine_move() {
    if (!engine_turn()) return;
    const position = game_position();
    const ply = game.positions.length - 1;
    const go = settings.timeMode === 'move'
        ? `go movetime ${Math.round(settings.moveSeconds * 1000)}`
        : `go wtime ${Math.max(1, Math.round(clock_left('white')))} btime ${Math.max(1, Math.round(clock_left('black')))}`
          + ` winc ${settings.clockIncrement * 1000} binc ${settings.clockIncrement * 1000}`;
    let last = null;
    engine_search(go, line => {
        const info = info_parse(line);
        if (info.kind !== undefined && info.multipv === 1 && !info.bound) last = info;
    }, best => {
        if (game_position() !== position) return;
        if (last) score_show(last, position, ply);
        const move = move_from_uci(position, best);
        if (!move) return;
        game_play(move);
        clock_switch(game_position().turn);
        if (game_over()) clock_stop();
        view_update();
    }, ['setoption name MultiPV value 1', ...strength_commands()], false);
}

// After every change of the position: the engine's move, or the analysis of the new position. Lines
// of an earlier position do not stay on screen.
function position_changed() {
    view_update();
    if (settings.mode === 'analyse' && settings.analysing) {
        analysis_start();
        return;
    }
    analysis_clear();
    if (engine_turn()) play_engine_move();
    else engine_cancel();
}

function user_move(orig, dest) {
    const position = game_position();
    let move = normalizeMove(position, {from: parseSquare(orig), to: parseSquare(dest)});
    const piece = position.board.get(move.from);
    const lastRank = position.turn === 'white' ? 7 : 0;
    if (piece && piece.role === 'pawn' && Math.floor(move.to / 8) === lastRank) move = {...move, promotion: $('promotion').value};
    if (!position.isLegal(move)) {
        view_update();
        return;
    }
    game_play(move);
    if (settings.mode === 'play') {
        if (clock.on && clock.running === null) clock.since = performance.now();
        clock_switch(game_position().turn);
        if (game_over()) clock_stop();
    }
    position_changed();
}

async function new_game(fen) {
    await engine_cancel();
    settings_read();
    const chess960 = $('chess960').checked;
    const start = fen || (chess960 ? chess960_fen(Math.floor(Math.random() * 960)) : INITIAL_FEN);
    game_reset(start, chess960);
    engine_send(`setoption name UCI_Chess960 value ${chess960}`);
    engine_send('ucinewgame');
    if (settings.mode === 'play') settings.orientation = settings.userColor;
    clock_reset();
    eval_bar_show(0, '0.00');
    wdl_bar_show(null);
    if (settings.mode === 'play' && clock.on && engine_turn()) clock_switch(game_position().turn);
    position_changed();
}

// What is wrong with a FEN or a position set up from one, in words (chessops names it by a code).
const SETUP_FAULTS = {
    ERR_FEN: 'it does not have the fields of a FEN',
    ERR_BOARD: 'the board (the first field) is not eight ranks of eight squares in pieces and digits',
    ERR_POCKETS: 'the board has a pocket, which chess has not',
    ERR_TURN: 'the side to move (the second field) is not w or b',
    ERR_CASTLING: 'the castling rights (the third field) are not -, KQkq or rook files',
    ERR_EP_SQUARE: 'the en-passant square (the fourth field) is not - or a square',
    ERR_REMAINING_CHECKS: 'it has a count of checks, which chess has not',
    ERR_HALFMOVES: 'the halfmove clock (the fifth field) is not a number',
    ERR_FULLMOVES: 'the move number (the sixth field) is not a number',
    ERR_EMPTY: 'the board is empty',
    ERR_KINGS: 'each side must have one king',
    ERR_OPPOSITE_CHECK: 'the side not to move is in check',
    ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or the last rank',
    ERR_VARIANT: 'it is not a chess position',
};
const setup_fault = error => SETUP_FAULTS[error.message] || error.message;

function show_error(text) {
    $('game-status').textContent = text;
}

function controls_wire() {
    $('new-game').onclick = () => new_game();
    $('take-back').onclick = async () => {
        await engine_cancel();
        // In play, back to the user's last turn; in analysis, one move.
        const count = settings.mode === 'play' && game.moves.length >= 2 && game_position().turn === settings.userColor ? 2 : 1;
        game_take_back(count);
        position_changed();
    };
    $('flip').onclick = () => {
        settings.orientation = opposite(settings.orientation);
        view_update();
    };
    for (const input of document.querySelectorAll('input[name=mode]')) {
        input.onchange = async () => {
            await engine_cancel();
            settings_read();
            if (settings.mode === 'analyse') {
                clock_stop();
                clock.on = false;
                settings.analysing = true;
            } else {
                clock_reset();
            }
            position_changed();
        };
    }
    $('user-color').onchange = () => new_game();
    $('chess960').onchange = () => new_game();
    $('time-mode').onchange = () => new_game();
    $('strength').onchange = () => {
        settings_read();
        if (engine_turn()) play_engine_move();
    };
    for (const id of ['move-time', 'clock-minutes', 'clock-increment']) $(id).onchange = settings_read;
    $('multipv').onchange = () => {
        settings_read();
        if (settings.mode === 'analyse' && settings.analysing) analysis_start();
    };
    $('analyse-toggle').onclick = () => {
        if (settings.analysing) analysis_stop();
        else analysis_start();
    };
    $('fen-load').onclick = async () => {
        const text = $('fen').value.trim();
        const setup = parseFen(text);
        if (setup.isErr) return show_error(`not a FEN: ${setup_fault(setup.error)}`);
        const position = Chess.fromSetup(setup.value);
        if (position.isErr) return show_error(`not a legal position: ${setup_fault(position.error)}`);
        await new_game(text);
    };
    $('pgn-load').onclick = async () => {
        await engine_cancel();
        try {
            game_load_pgn($('pgn').value);
        } catch (error) {
            return show_error(`not a readable PGN: ${error.message}`);
        }
        engine_send(`setoption name UCI_Chess960 value ${game.chess960}`);
        engine_send('ucinewgame');
        $('chess960').checked = game.chess960;
        clock_reset();
        position_changed();
    };
    $('pgn-export').onclick = () => {
        $('pgn').value = game_pgn();
    };
    $('pgn-download').onclick = () => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([game_pgn()], {type: 'application/x-chess-pgn'}));
        link.download = 'vexa-game.pgn';
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    };
}

async function start() {
    board = Chessground($('board'), {
        fen: INITIAL_FEN,
        movable: {free: false, showDests: true, events: {after: user_move}},
        draggable: {showGhost: true},
        premovable: {enabled: false},
        highlight: {lastMove: true, check: true},
    });
    game_reset(INITIAL_FEN, false);
    controls_wire();
    review_setup({
        game,
        board: () => board,
        engine: () => (engine.ready ? engine.worker : null),
        send: engine_send,
        stop: async () => {
            if (settings.analysing) await analysis_stop();
            await engine_cancel();
        },
        resume: () => {
            if (engine_turn()) play_engine_move();
        },
        pgn: game_pgn,
        redraw: view_update,
        error: show_error,
    });
    settings_read();
    view_update();
    try {
        engine.worker = await Vexa();
    } catch (error) {
        $('engine-status').textContent = `the engine did not start: ${error.message}`;
        return;
    }
    engine.worker.addMessageListener(engine_line);
    engine_send('uci');
    await engine_ready();
    engine.ready = true;
    document.body.dataset.engine = 'ready';
    if ($('engine-status').textContent.startsWith('starting')) $('engine-status').textContent = 'engine ready';
    await new_game();
}

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('offline.js').catch(() => {});
}
start();
