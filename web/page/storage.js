// Games in and out as text: a FEN set as a new game's start (refused, with the reason in words, when
// it is not a legal position), a PGN read into the game (its main line) or written from it, and the
// PGN downloaded as a file.
import {Chess} from 'chessops/chess';
import {INITIAL_FEN, makeFen, parseFen} from 'chessops/fen';
import {ChildNode, defaultGame, makePgn, parsePgn, startingPosition} from 'chessops/pgn';
import {parseSan} from 'chessops/san';
import {$} from './dom.js';
import {engine_cancel} from './engine.js';
import {game, game_play, game_position, game_reset, game_result} from './game.js';
import {settings} from './settings.js';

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
const storage_setup_fault = error => SETUP_FAULTS[error.message] || error.message;

// The game as PGN, with the players' names when it is played against the engine.
export function storage_pgn() {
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

// Reads the first game of a PGN text (its main line) into the game; throws with a reason when it
// cannot, and the game is then as it was.
export function storage_load_pgn(text) {
    const kept = {...game};
    try {
        storage_read_pgn(text);
    } catch (error) {
        Object.assign(game, kept);
        throw error;
    }
}

function storage_read_pgn(text) {
    const games = parsePgn(text);
    if (games.length === 0) throw new Error('no game in the text');
    const pgn = games[0];
    const variant = (pgn.headers.get('Variant') || '').toLowerCase();
    const chess960 = variant === 'chess960' || variant === 'fischerandom' || variant === 'chess 960';
    if (chess960) pgn.headers.delete('Variant');
    const start = startingPosition(pgn.headers).unwrap(position => position, error => {
        throw new Error(`the start position: ${storage_setup_fault(error)}`);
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

// The FEN and PGN controls; page gives new_game(fen), game_loaded() and show_error(text).
export function storage_wire(page) {
    $('fen-load').onclick = async () => {
        const text = $('fen').value.trim();
        const setup = parseFen(text);
        if (setup.isErr) return page.show_error(`not a FEN: ${storage_setup_fault(setup.error)}`);
        const position = Chess.fromSetup(setup.value);
        if (position.isErr) return page.show_error(`not a legal position: ${storage_setup_fault(position.error)}`);
        await page.new_game(text);
    };
    $('pgn-load').onclick = async () => {
        await engine_cancel();
        try {
            storage_load_pgn($('pgn').value);
        } catch (error) {
            return page.show_error(`not a readable PGN: ${error.message}`);
        }
        page.game_loaded();
    };
    $('pgn-export').onclick = () => {
        $('pgn').value = storage_pgn();
    };
    $('pgn-download').onclick = () => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([storage_pgn()], {type: 'application/x-chess-pgn'}));
        link.download = 'vexa-game.pgn';
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    };
}
