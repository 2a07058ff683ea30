// Play against the engine: when it is the engine's turn in a game, a search at the chosen strength
// and time (per move, or the clocks' times and increments), whose best move is played on the board.
// Its info strings stay off the page (a limited strength's message names the best move).
import {$} from './dom.js';
import {board_update} from './board.js';
import {clock_left, clock_stop, clock_switch} from './clock.js';
import {engine_info_parse, engine_search} from './engine.js';
import {game, game_move_from_uci, game_over, game_play, game_position, game_position_command} from './game.js';
import {score_show} from './score.js';
import {settings, settings_read, settings_strength_commands} from './settings.js';

export function play_engine_turn() {
    return settings.mode === 'play' && !game_over() && game_position().turn !== settings.userColor;
}

export function play_engine_move() {
    if (!play_engine_turn()) return;
    const position = game_position();
    const ply = game.positions.length - 1;
    const go = settings.timeMode === 'move'
        ? `go movetime ${Math.round(settings.moveSeconds * 1000)}`
        : `go wtime ${Math.max(1, Math.round(clock_left('white')))} btime ${Math.max(1, Math.round(clock_left('black')))}`
          + ` winc ${settings.clockIncrement * 1000} binc ${settings.clockIncrement * 1000}`;
    let last = null;
    engine_search(go, game_position_command, line => {
        const info = engine_info_parse(line);
        if (info.kind !== undefined && info.multipv === 1 && !info.bound) last = info;
    }, best => {
        if (game_position() !== position) return;
        if (last) score_show(last, position, ply);
        const move = game_move_from_uci(position, best);
        if (!move) return;
        game_play(move);
        clock_switch(game_position().turn);
        if (game_over()) clock_stop();
        board_update();
    }, ['setoption name MultiPV value 1', ...settings_strength_commands()], false);
}

export function play_wire() {
    $('strength').onchange = () => {
        settings_read();
        if (play_engine_turn()) play_engine_move();
    };
}
