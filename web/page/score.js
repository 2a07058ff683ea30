// The engine's scores on the page: as text, as white's centipawns, and drawn: the evaluation bar
// beside the board, the win/draw/loss bar under it and the graph of the evaluation over the game.
import {$} from './dom.js';
import {game} from './game.js';

// A score for white in centipawns (a mate as +-10000 less its distance).
export function score_white(info, turn) {
    const cp = info.kind === 'mate' ? Math.sign(info.value) * (10000 - Math.abs(info.value)) : info.value;
    return turn === 'white' ? cp : -cp;
}

export function score_text(info, turn) {
    const sign = turn === 'white' ? 1 : -1;
    if (info.kind === 'mate') return `#${sign * info.value}`;
    const pawns = (sign * info.value) / 100;
    return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// White's share of a scale from -1000 to 1000 centipawns, in percent.
const score_share = cp => 50 + 50 * (2 / (1 + Math.exp(-Math.max(-1000, Math.min(1000, cp)) / 250)) - 1);

export function score_bar_show(cp, text) {
    $('eval-fill').style.height = `${score_share(cp)}%`;
    $('eval-text').textContent = text;
}

// The win/draw/loss bar, for white from the left: shown only while the engine's lines carry wdl.
export function score_wdl_show(wdl, turn) {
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
export function score_show(info, position, ply) {
    game.evals[ply] = score_white(info, position.turn);
    score_bar_show(game.evals[ply], score_text(info, position.turn));
    score_wdl_show(info.wdl, position.turn);
}

export function score_graph_show() {
    const svg = $('graph');
    const count = game.positions.length;
    const points = [];
    for (let i = 0; i < count; i++) {
        const cp = game.evals[i];
        if (cp === undefined) continue;
        const x = count > 1 ? (300 * i) / (count - 1) : 0;
        const y = 100 - score_share(cp);
        points.push(`${x.toFixed(1)},${y.toFixed(1)}`);
    }
    const current = count > 1 ? 300 : 0;
    svg.innerHTML = '<line x1="0" y1="50" x2="300" y2="50" class="axis"/>'
        + `<line x1="${current}" y1="0" x2="${current}" y2="100" class="now"/>`
        + (points.length ? `<polyline points="${points.join(' ')}" class="curve"/>` : '');
}
