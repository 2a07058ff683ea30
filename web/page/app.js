// The page: a board to play on against Vexa or to analyse with it. The rules (legal moves, SAN,
// FEN, PGN, Chess960 castling) come from chessops, the board from chessground; the engine, in its
// Web Worker through vexa.js, is the only thing that searches. This file wires the modules: the
// engine client (engine.js), the game (game.js) and its board (board.js), the scores' display
// (score.js), the settings (settings.js) and the clock (clock.js), and the features, each with its
// own controls: analysis.js, play.js, storage.js (FEN and PGN in and out) and review.js (the
// review of the game).
import {INITIAL_FEN} from 'chessops/fen';
import {opposite} from 'chessops/util';
import {analysis_clear, analysis_start, analysis_wire} from './analysis.js';
import {board_create, board_move, board_update} from './board.js';
import {clock, clock_reset, clock_stop, clock_switch} from './clock.js';
import {$} from './dom.js';
import {engine, engine_cancel, engine_send, engine_start} from './engine.js';
import {game, game_chess960_fen, game_over, game_play, game_position, game_reset, game_take_back} from './game.js';
import {play_engine_move, play_engine_turn, play_wire} from './play.js';
import {review_wire} from './review.js';
import {score_bar_show, score_wdl_show} from './score.js';
import {settings, settings_read, settings_strength_fill} from './settings.js';
import {storage_wire} from './storage.js';

// After every change of the position: the engine's move, or the analysis of the new position. Lines
// of an earlier position do not stay on screen.
function position_changed() {
    board_update();
    if (settings.mode === 'analyse' && settings.analysing) {
        analysis_start();
        return;
    }
    analysis_clear();
    if (play_engine_turn()) play_engine_move();
    else engine_cancel();
}

function user_move(orig, dest) {
    const move = board_move(orig, dest);
    if (!move) {
        board_update();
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

// A new game from the FEN given, else from the start position or a random Chess960 one.
async function new_game(fen) {
    await engine_cancel();
    settings_read();
    const chess960 = $('chess960').checked;
    const start = fen || (chess960 ? game_chess960_fen(Math.floor(Math.random() * 960)) : INITIAL_FEN);
    game_reset(start, chess960);
    engine_send(`setoption name UCI_Chess960 value ${chess960}`);
    engine_send('ucinewgame');
    if (settings.mode === 'play') settings.orientation = settings.userColor;
    clock_reset();
    score_bar_show(0, '0.00');
    score_wdl_show(null);
    if (settings.mode === 'play' && clock.on && play_engine_turn()) clock_switch(game_position().turn);
    position_changed();
}

// After a game was read into the record (a PGN): the engine and the clock start it afresh.
function game_loaded() {
    engine_send(`setoption name UCI_Chess960 value ${game.chess960}`);
    engine_send('ucinewgame');
    $('chess960').checked = game.chess960;
    clock_reset();
    position_changed();
}

function show_error(text) {
    $('game-status').textContent = text;
}

// The steps that the features share, handed to each one's wiring. A feature module exports
// NAME_wire(page), which sets the handlers of its own controls, and is listed in FEATURES; a new
// feature (the game review) is one more module and one more entry.
const page = {position_changed, new_game, game_loaded, show_error};
const FEATURES = [analysis_wire, play_wire, storage_wire, review_wire];

// The controls of the game itself: new game, take back, flip, the mode and the game's settings.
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
        board_update();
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
    for (const id of ['move-time', 'clock-minutes', 'clock-increment']) $(id).onchange = settings_read;
    for (const wire of FEATURES) wire(page);
}

async function start() {
    board_create(user_move);
    game_reset(INITIAL_FEN, false);
    controls_wire();
    settings_read();
    board_update();
    clock.onFlag = () => {
        engine_cancel();
        board_update();
    };
    engine.onOptions = () => settings_strength_fill(engine.eloMin, engine.eloMax);
    engine.onString = text => {
        $('engine-status').textContent = text;
    };
    try {
        await engine_start();
    } catch (error) {
        $('engine-status').textContent = `the engine did not start: ${error.message}`;
        return;
    }
    document.body.dataset.engine = 'ready';
    if ($('engine-status').textContent.startsWith('starting')) $('engine-status').textContent = 'engine ready';
    await new_game();
}

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('offline.js').catch(() => {});
}
start();
