// The review of the game on the board: every position analysed by the engine's own review (the
// tools' judgement and PGN writer compiled into the engine, so that the annotated game equals
// vexa-annotate's at the same effort), with a progress bar that cancels, the evaluation graph over
// the whole game (a click goes to that move), the marks in the move list, the better move as an
// arrow with its line, each side's summary and the annotated PGN.
import {makeFen} from 'chessops/fen';
import {makeSanVariation} from 'chessops/san';
import {parseUci} from 'chessops/util';

const $ = id => document.getElementById(id);
const GLYPHS = ['', '?!', '?', '??'];
const MARK_CLASSES = ['', 'inaccuracy', 'mistake', 'blunder'];

// The page's parts the review works with, given by review_setup.
let page = null;

const review = {
    running: false,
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

const game_key = game => `${game.startFen} ${game.sans.join(' ')}`;
const reviewed = () => review.annotated !== '' && review.key === game_key(page.game);

// ---- the run ----

async function review_start() {
    if (review.running || !page.engine()) return;
    const game = page.game;
    if (game.chess960) return page.error('a Chess960 game cannot be reviewed');
    if (game.moves.length === 0) return page.error('no moves to review');
    await page.stop();
    Object.assign(review, {running: true, total: 0, done: 0, moves: [], sides: {}, pgn: [], annotated: '',
        view: null, key: game_key(game), source: page.pgn()});
    const depth = Number($('review-depth').value);
    $('review-progress').value = 0;
    $('review-progress-row').hidden = false;
    $('review-start').disabled = true;
    $('review-summary').hidden = true;
    const over = new Promise(resolve => (review.finish = resolve));
    page.engine().review(review.source, {depth});
    await over;
}

// Each "review ..." line of the engine.
export function review_line(line) {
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
        else if (kind === 'error') page.error(`the review failed: ${words.slice(2).join(' ')}`);
        $('review-progress-row').hidden = true;
        $('review-start').disabled = false;
        const finish = review.finish;
        review.finish = null;
        page.redraw();
        page.resume();
        if (finish) finish();
    }
}

function review_cancel() {
    if (review.running) page.send('stop');
}

// ---- what the board, the move list and the graph show ----

// The move list's marks, the graph of the whole game and the summary, after the page has drawn
// its own; and the move chosen shown on the board.
export function review_decorate() {
    if (!page) return;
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
    const count = page.game.moves.length;
    const x = ply => (count > 1 ? (300 * ply) / (count - 1) : 0);
    const y = chance => 50 - 47 * chance; // the marks stay inside at a mate
    const points = [];
    const dots = [];
    review.moves.forEach((note, ply) => {
        if (!note) return;
        points.push(`${x(ply).toFixed(1)},${y(note.chance).toFixed(1)}`);
        if (note.mark >= 2 || note.mark === 1) {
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
    const game = page.game;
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
    page.board().set({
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
    review.view = ply === null || ply < 0 || ply >= page.game.moves.length ? null : ply;
    if (review.view === null) page.board().set({drawable: {autoShapes: []}});
    page.redraw();
}

// ---- set-up ----

// context: {game, board(), engine(), send(line), stop(), resume(), pgn(), redraw(), error(text)}
export function review_setup(context) {
    page = context;
    $('review-start').onclick = review_start;
    $('review-cancel').onclick = review_cancel;
    $('review-live').onclick = () => view_choose(null);
    $('review-export').onclick = () => {
        if (reviewed()) $('pgn').value = review.annotated;
    };
    $('graph').addEventListener('click', event => {
        const box = $('graph').getBoundingClientRect();
        const count = page.game.moves.length;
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
