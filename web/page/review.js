// The review of the game on the board: every position analysed by the engine's own review (the
// tools' judgement and PGN writer compiled into the engine, so that the annotated game equals
// vexa-annotate's at the same effort), with a progress bar that cancels, the evaluation graph over
// the whole game (a click goes to that move), the marks in the move list, the better move as an
// arrow with its line, each side's summary and the annotated PGN.
import {makeFen} from 'chessops/fen';
import {makeSanVariation} from 'chessops/san';
import {parseUci} from 'chessops/util';
import {analysis_stop} from './analysis.js';
import {board_on_update, board_show, board_update} from './board.js';
import {$} from './dom.js';
import {engine, engine_cancel, engine_send} from './engine.js';
import {game} from './game.js';
import {play_engine_move, play_engine_turn} from './play.js';
import {settings} from './settings.js';
import {storage_pgn} from './storage.js';

const GLYPHS = ['', '?!', '?', '??'];
const MARK_CLASSES = ['', 'inaccuracy', 'mistake', 'blunder'];

// The page's shared steps, given to review_wire.
let page = null;

const review = {
    running: false,
    stopping: false, // a stop was sent
    total: 0,
    done: 0,
    key: '', // the game reviewed (its start and moves): results of another game are not shown
    moves: [], // per ply: {eval, chance, mark, line}
    sides: {},
    pgn: [], // the annotated game's lines
    annotated: '', // the annotated game, once done
    source: '', // the PGN the review was given
    view: null, // the ply shown on the board, or null for the game's current position
    finish: null,
};

const game_key = () => `${game.startFen} ${game.sans.join(' ')}`;
const reviewed = () => review.annotated !== '' && review.key === game_key();

// ---- the run ----

async function review_start() {
    if (review.running || !engine.ready) return;
    if (game.chess960) return page.show_error('a Chess960 game cannot be reviewed');
    if (game.moves.length === 0) return page.show_error('no moves to review');
    if (settings.analysing) await analysis_stop();
    await engine_cancel();
    Object.assign(review, {running: true, stopping: false, total: 0, done: 0, moves: [], sides: {}, pgn: [], annotated: '',
        view: null, key: game_key(), source: storage_pgn()});
    const depth = Number($('review-depth').value);
    $('review-progress').value = 0;
    $('review-progress-row').hidden = false;
    $('review-start').disabled = true;
    $('review-summary').hidden = true;
    const over = new Promise(resolve => (review.finish = resolve));
    engine.worker.review(review.source, {depth});
    await over;
}

// Each "review ..." line of the engine.
function review_line(line) {
    const words = line.split(' ');
    const kind = words[1];
    if (kind === 'start') {
        review.total = Number(words[2]);
        $('review-progress').max = Math.max(1, review.total);
    } else if (kind === 'position') {
        review.done = Number(words[2]);
        $('review-progress').value = review.done;
        $('review-progress-text').textContent = `${review.done} / ${review.total}`;
    } else if (kind === 'move') {
        const ply = Number(words[2]);
        review.moves[ply] = {eval: words[4], chance: Number(words[6]), mark: Number(words[8]), line: words.slice(10)};
    } else if (kind === 'side') {
        const side = {};
        for (let i = 3; i + 1 < words.length; i += 2) side[words[i]] = Number(words[i + 1]);
        review.sides[words[2]] = side;
    } else if (kind === 'pgn') {
        review.pgn.push(line.slice('review pgn '.length));
    } else if (kind === 'done' || kind === 'cancelled' || kind === 'error') {
        review.running = false;
        if (kind === 'done') review.annotated = review.pgn.join('\n') + '\n';
        else if (kind === 'error') page.show_error(`the review failed: ${words.slice(2).join(' ')}`);
        $('review-progress-row').hidden = true;
        $('review-start').disabled = false;
        const finish = review.finish;
        review.finish = null;
        board_update();
        if (play_engine_turn()) play_engine_move();
        if (finish) finish();
    }
}

function review_cancel() {
    if (!review.running || review.stopping) return;
    review.stopping = true;
    engine_send('stop');
}

// ---- what the board, the move list and the graph show ----

// The move list's marks, the graph of the whole game and the summary, after the page has drawn
// its own; and the move chosen shown on the board.
function review_decorate() {
    // The game changed under a running review: its results would be of another game.
    if (review.running && review.key !== game_key()) review_cancel();
    const done = reviewed();
    $('review-export').disabled = !done;
    $('review-summary').hidden = !done;
    if (!done) {
        review.view = null;
        $('review-line').textContent = '';
        return;
    }
    marks_show();
    graph_show();
    summary_show();
    if (review.view !== null) view_show(review.view);
    else $('review-line').textContent = '';
}

function marks_show() {
    const spans = $('moves').querySelectorAll('.move');
    spans.forEach((span, ply) => {
        const note = review.moves[ply];
        span.dataset.ply = ply;
        if (!note || !note.mark) return;
        span.classList.add(`mark-${MARK_CLASSES[note.mark]}`);
        span.textContent += GLYPHS[note.mark];
    });
    for (const span of spans) span.classList.toggle('chosen', Number(span.dataset.ply) === review.view);
}

function graph_show() {
    const svg = $('graph');
    const count = game.moves.length;
    const x = ply => (count > 1 ? (300 * ply) / (count - 1) : 0);
    const y = chance => 50 - 47 * chance; // the marks stay inside at a mate
    const points = [];
    const dots = [];
    review.moves.forEach((note, ply) => {
        if (!note) return;
        points.push(`${x(ply).toFixed(1)},${y(note.chance).toFixed(1)}`);
        if (note.mark > 0) {
            dots.push(`<circle cx="${x(ply).toFixed(1)}" cy="${y(note.chance).toFixed(1)}" r="2.2" class="mark-${MARK_CLASSES[note.mark]}"/>`);
        }
    });
    const chosen = review.view === null ? '' : `<line x1="${x(review.view)}" y1="0" x2="${x(review.view)}" y2="100" class="now"/>`;
    svg.innerHTML = '<line x1="0" y1="50" x2="300" y2="50" class="axis"/>' + chosen
        + `<polyline points="${points.join(' ')}" class="curve" data-points="${points.length}"/>` + dots.join('');
}

function summary_show() {
    const rows = ['white', 'black'].map(name => {
        const s = review.sides[name] || {};
        const cells = s.moves ? [`${s.accuracy.toFixed(1)}%`, s.inaccuracies, s.mistakes, s.blunders, s.loss]
            : ['–', '–', '–', '–', '–'];
        return `<tr><th>${name}</th>${cells.map(cell => `<td>${cell}</td>`).join('')}</tr>`;
    });
    $('review-table').innerHTML = '<tr><th></th><th>accuracy</th><th class="mark-inaccuracy">?!</th>'
        + '<th class="mark-mistake">?</th><th class="mark-blunder">??</th><th>loss</th></tr>' + rows.join('');
}

// The position after move `ply`, with the better move as an arrow and its line when it is marked.
function view_show(ply) {
    const after = game.positions[ply + 1];
    const before = game.positions[ply];
    const played = game.moves[ply];
    const note = review.moves[ply];
    const shapes = [];
    let text = `${note && note.eval !== '-' ? `eval ${note.eval}` : ''}`;
    if (note && note.mark && note.line.length) {
        const moves = note.line.map(parseUci).filter(Boolean);
        const best = note.line[0];
        shapes.push({orig: best.slice(0, 2), dest: best.slice(2, 4), brush: 'green'});
        text = `${GLYPHS[note.mark]} ${MARK_CLASSES[note.mark]} (${text}); better: ${makeSanVariation(before, moves)}`;
    }
    board_show({
        fen: makeFen(after.toSetup()),
        lastMove: [played.from, played.to].map(square => 'abcdefgh'[square % 8] + (Math.floor(square / 8) + 1)),
        check: after.isCheck() ? after.turn : false,
        movable: {color: undefined, dests: new Map()},
        drawable: {autoShapes: shapes},
    });
    $('review-line').textContent = text;
}

function view_choose(ply) {
    if (!reviewed()) return;
    review.view = ply === null || ply < 0 || ply >= game.moves.length ? null : ply;
    if (review.view === null) board_show({drawable: {autoShapes: []}});
    board_update();
}

// ---- set-up ----

// The review's controls, its lines from the engine and its part of the game's view.
export function review_wire(shared) {
    page = shared;
    engine.onReview = review_line;
    board_on_update(review_decorate);
    $('review-start').onclick = review_start;
    $('review-cancel').onclick = review_cancel;
    $('review-live').onclick = () => view_choose(null);
    $('review-export').onclick = () => {
        if (reviewed()) $('pgn').value = review.annotated;
    };
    $('graph').addEventListener('click', event => {
        const box = $('graph').getBoundingClientRect();
        const count = game.moves.length;
        if (!reviewed() || count === 0 || box.width === 0) return;
        view_choose(Math.round(((event.clientX - box.left) / box.width) * Math.max(1, count - 1)));
    });
    $('moves').addEventListener('click', event => {
        const ply = event.target.dataset && event.target.dataset.ply;
        if (ply !== undefined) view_choose(Number(ply));
    });
    // What the tests look at.
    window.vexaPage.review = review;
}
