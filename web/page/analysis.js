// Analysis: an endless search of the current position with the chosen number of lines, shown as
// they come (score, depth and the moves in SAN), its main line's score on the bars and the graph;
// "Stop" ends it and "Analyse" starts it again.
import {makeSanVariation} from 'chessops/san';
import {$} from './dom.js';
import {engine_cancel, engine_info_parse, engine_search} from './engine.js';
import {game, game_move_from_uci, game_over, game_position, game_position_command} from './game.js';
import {score_graph_show, score_show, score_text} from './score.js';
import {settings, settings_read} from './settings.js';

const analysis = {lines: []};

function analysis_info(position, ply) {
    return line => {
        const info = engine_info_parse(line);
        if (info.kind === undefined || !info.pv) return;
        analysis.lines[info.multipv - 1] = info;
        analysis.lines.length = Math.min(analysis.lines.length, settings.multipv);
        if (info.multipv === 1 && !info.bound) {
            score_show(info, position, ply);
            score_graph_show();
        }
        analysis_lines_show(position);
    };
}

function analysis_lines_show(position) {
    const list = $('lines');
    list.textContent = '';
    for (const info of analysis.lines) {
        if (!info) continue;
        const moves = [];
        const copy = position.clone();
        for (const text of info.pv) {
            const move = game_move_from_uci(copy, text);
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

export function analysis_clear() {
    analysis.lines = [];
    $('lines').textContent = '';
}

export function analysis_start() {
    analysis_clear();
    if (game_over()) {
        engine_cancel();
        return;
    }
    const position = game_position();
    const ply = game.positions.length - 1;
    engine_search('go infinite', game_position_command, analysis_info(position, ply), null,
        [`setoption name MultiPV value ${settings.multipv}`, 'setoption name UCI_LimitStrength value false']);
    $('analyse-toggle').textContent = 'Stop';
    settings.analysing = true;
}

export async function analysis_stop() {
    settings.analysing = false;
    $('analyse-toggle').textContent = 'Analyse';
    await engine_cancel();
}

export function analysis_wire() {
    $('multipv').onchange = () => {
        settings_read();
        if (settings.mode === 'analyse' && settings.analysing) analysis_start();
    };
    $('analyse-toggle').onclick = () => {
        if (settings.analysing) analysis_stop();
        else analysis_start();
    };
}
