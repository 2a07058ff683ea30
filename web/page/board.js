// The board and the game's view: chessground set to the current position (whose moves the user may
// make, from where it is seen), the FEN field, the move list, the game's status line, the graph and
// the clocks; and the user's move on the board made a legal move of chessops.
import {Chessground} from '@lichess-org/chessground';
import {normalizeMove} from 'chessops/chess';
import {chessgroundDests} from 'chessops/compat';
import {INITIAL_FEN, makeFen} from 'chessops/fen';
import {makeSquare, parseSquare} from 'chessops/util';
import {clock_show} from './clock.js';
import {$} from './dom.js';
import {game, game_outcome_text, game_over, game_position} from './game.js';
import {score_graph_show} from './score.js';
import {settings} from './settings.js';

let board = null;
let decorate = null; // called at the end of each update (the review's marks and graph)

// What a feature draws over the game's view after each update: fn() at the end of board_update.
export function board_on_update(fn) {
    decorate = fn;
}

// Sets the board to show something other than the game's current position (a chessground config).
export function board_show(config) {
    board.set(config);
}

// Puts the board in its element; onMove(orig, dest) gets each move the user makes on it.
export function board_create(onMove) {
    board = Chessground($('board'), {
        fen: INITIAL_FEN,
        movable: {free: false, showDests: true, events: {after: onMove}},
        draggable: {showGhost: true},
        premovable: {enabled: false},
        highlight: {lastMove: true, check: true},
    });
    // Chessground follows its element's size by itself, but a window made much narrower at once (a
    // phone turned, a window snapped to one side) can leave squares laid out for the old size past
    // the board's edge, and the page then scrolls sideways: once the new size is laid out, the
    // board is drawn afresh.
    window.addEventListener('resize', () => requestAnimationFrame(() => board.redrawAll()));
}

export function board_update() {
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
    board_moves_show();
    score_graph_show();
    const outcome = game_outcome_text();
    $('game-status').textContent = outcome
        || (settings.mode === 'play' ? (userTurn ? 'your move' : 'Vexa is thinking…') : `${position.turn} to move`);
    clock_show();
    if (decorate) decorate();
}

function board_moves_show() {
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

// The move from one square to another in the current position (a pawn reaching the last rank
// promotes to the piece chosen), or undefined when it is not legal.
export function board_move(orig, dest) {
    const position = game_position();
    let move = normalizeMove(position, {from: parseSquare(orig), to: parseSquare(dest)});
    const piece = position.board.get(move.from);
    const lastRank = position.turn === 'white' ? 7 : 0;
    if (piece && piece.role === 'pawn' && Math.floor(move.to / 8) === lastRank) move = {...move, promotion: $('promotion').value};
    return position.isLegal(move) ? move : undefined;
}
