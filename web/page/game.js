// The game: a start position (a FEN, Chess960 or not) and the moves played from it, with the
// positions they lead to, their SAN, the engine's scores and the result. The rules come from
// chessops; this file only keeps the record and speaks the engine's move notation.
import {Chess, castlingSide, normalizeMove} from 'chessops/chess';
import {INITIAL_FEN, makeFen, parseFen} from 'chessops/fen';
import {makeSan} from 'chessops/san';
import {kingCastlesTo, makeSquare, makeUci, parseUci} from 'chessops/util';

export const game = {
    startFen: INITIAL_FEN,
    chess960: false,
    positions: [], // positions[i]: before move i; positions[moves.length] is the current one
    moves: [],
    sans: [],
    evals: [], // evals[i]: the engine's score of positions[i] for white in centipawns, if known
    result: '*',
};

export function game_reset(fen, chess960) {
    const position = Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
    game.startFen = makeFen(position.toSetup());
    game.chess960 = chess960;
    game.positions = [position];
    game.moves = [];
    game.sans = [];
    game.evals = [];
    game.result = '*';
}

export const game_position = () => game.positions[game.positions.length - 1];

export function game_play(move) {
    const before = game_position();
    const after = before.clone();
    game.sans.push(makeSan(before, move));
    after.play(move);
    game.moves.push(move);
    game.positions.push(after);
}

export function game_take_back(count) {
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
export function game_move_to_uci(position, move) {
    const side = castlingSide(position, move);
    if (side && !game.chess960) return makeSquare(move.from) + makeSquare(kingCastlesTo(position.turn, side));
    return makeUci(move);
}

export function game_move_from_uci(position, text) {
    const move = parseUci(text);
    if (!move) return undefined;
    const normal = normalizeMove(position, move);
    return position.isLegal(normal) ? normal : undefined;
}

export function game_position_command() {
    const moves = game.moves.map((move, i) => game_move_to_uci(game.positions[i], move));
    return `position fen ${game.startFen}` + (moves.length ? ` moves ${moves.join(' ')}` : '');
}

export function game_outcome_text() {
    const position = game_position();
    if (game.result !== '*') return game.resultText || game.result;
    const outcome = position.outcome();
    if (!outcome) return '';
    if (outcome.winner) return position.isCheckmate() ? `checkmate: ${outcome.winner} wins` : `${outcome.winner} wins`;
    if (position.isStalemate()) return 'stalemate: draw';
    if (position.isInsufficientMaterial()) return 'insufficient material: draw';
    return 'draw';
}

export function game_over() {
    return game.result !== '*' || game_position().isEnd();
}

export function game_result() {
    if (game.result !== '*') return game.result;
    const outcome = game_position().outcome();
    if (!outcome) return '*';
    return outcome.winner === 'white' ? '1-0' : outcome.winner === 'black' ? '0-1' : '1/2-1/2';
}

// The start position of Chess960 number 0 .. 959.
export function game_chess960_fen(number) {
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
