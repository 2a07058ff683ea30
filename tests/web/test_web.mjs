// The browser build in headless Chromium (Debian's, driven by playwright-core): the engine in the
// page against engine64 (its options, the lines of fixed-depth searches, the bench signature, quit),
// in a cross-origin isolated page (threads) and in a plain one (one thread); then the page as a
// user meets it (a move answered, the strength, the analysis, PGN out and in, no console errors),
// and its review of a game against vexa-annotate's, in both forms.
// Run by `make test-web` with VEXA_BUILD set to the build folder (build/web, build/engine64 and the
// npm packages in build/web-npm).
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {after, before, describe, test} from 'node:test';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');
const build = path.resolve(process.env.VEXA_BUILD || path.join(root, 'build'));
const modules = path.join(build, 'web-npm', 'node_modules');
const {chromium} = await import(path.join(modules, 'playwright-core', 'index.mjs'));
const {Chess} = await import(path.join(modules, 'chessops', 'dist', 'esm', 'chess.js'));
const {parseFen, makeFen, INITIAL_FEN} = await import(path.join(modules, 'chessops', 'dist', 'esm', 'fen.js'));
const {parseUci} = await import(path.join(modules, 'chessops', 'dist', 'esm', 'util.js'));

const SEARCH_DEPTH = 6;
const BROWSER_FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const benchPositions = fs.readFileSync(path.join(root, 'bench', 'positions.txt'), 'utf8').split('\n')
    .map(line => line.trim()).filter(line => line && !line.startsWith('#')).map(line => line.split(';')[0].trim());
const signature = Number(fs.readFileSync(path.join(root, 'bench', 'signature.txt'), 'utf8').trim());

// ---- a session's steps: a command, and the prefix of the line that ends its answer (if any) ----

function search_steps() {
    const steps = [];
    for (const fen of benchPositions) {
        steps.push(['ucinewgame'], [`position fen ${fen}`], [`go depth ${SEARCH_DEPTH}`, 'bestmove']);
    }
    return steps;
}

// The lines that do not depend on the clock: time, nps and the processor load left out, and the
// lines that only the clock calls for (the periodic report, the current move, the table's fill).
function timeless(lines) {
    return lines.filter(line => !/^info (time|currmove|hashfull) /.test(line))
        .map(line => line.replace(/ (time|nps|cpuload) \d+/g, ''));
}

// Runs the steps through engine64's standard streams; the lines it wrote.
function native_session(steps) {
    return new Promise((resolve, reject) => {
        const engine = spawn(path.join(build, 'engine64'), [], {stdio: ['pipe', 'pipe', 'inherit']});
        const lines = [];
        let index = 0;
        let waiting = null;
        const next = () => {
            while (index < steps.length && waiting === null) {
                const [command, until] = steps[index++];
                engine.stdin.write(command + '\n');
                if (until) waiting = until;
            }
            if (index === steps.length && waiting === null) engine.stdin.end('quit\n');
        };
        readline.createInterface({input: engine.stdout}).on('line', line => {
            lines.push(line);
            if (waiting !== null && line.startsWith(waiting)) {
                waiting = null;
                next();
            }
        });
        engine.on('error', reject);
        engine.on('close', () => resolve(lines));
        next();
    });
}

// Runs the steps in the page, on an engine of its own made by Vexa(); the lines it wrote.
function page_session(page, steps) {
    return page.evaluate(async steps => {
        const engine = await Vexa();
        const lines = [];
        await new Promise(resolve => {
            let index = 0;
            let waiting = null;
            const next = () => {
                while (index < steps.length && waiting === null) {
                    const [command, until] = steps[index++];
                    engine.postMessage(command);
                    if (until) waiting = until;
                }
                if (index === steps.length && waiting === null) resolve();
            };
            engine.addMessageListener(line => {
                lines.push(line);
                if (waiting !== null && line.startsWith(waiting)) {
                    waiting = null;
                    next();
                }
            });
            next();
        });
        engine.terminate();
        return lines;
    }, steps);
}

// ---- the page's server and the browser ----

function serve(isolated) {
    return new Promise((resolve, reject) => {
        const args = [path.join(root, 'scripts', 'serve-web.py'), '--dir', path.join(build, 'web'), '--port', '0'];
        if (!isolated) args.push('--no-isolation');
        const server = spawn('python3', args, {stdio: ['ignore', 'pipe', 'inherit']});
        readline.createInterface({input: server.stdout}).once('line', line => {
            const address = /(http:\S+)/.exec(line);
            if (address) resolve({server, url: address[1]});
            else reject(new Error(`no address from the server: ${line}`));
        });
        server.on('error', reject);
    });
}

let browser;
let userData;
const servers = {};

before(async () => {
    userData = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-chromium-'));
    browser = await chromium.launchPersistentContext(userData, {
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args: BROWSER_FLAGS,
    });
    servers.isolated = await serve(true);
    servers.plain = await serve(false);
});

after(async () => {
    if (browser) await browser.close();
    for (const {server} of Object.values(servers)) server.kill();
    if (userData) fs.rmSync(userData, {recursive: true, force: true});
});

// A new tab on the page, with every console error and uncaught exception kept in page.errors.
async function open_page(url) {
    const page = await browser.newPage();
    page.errors = [];
    page.on('console', message => {
        if (message.type() === 'error') page.errors.push(message.text());
    });
    page.on('pageerror', error => page.errors.push(String(error)));
    await page.goto(url);
    await page.waitForSelector('body[data-engine=ready]', {timeout: 60000});
    return page;
}

// ---- the engine in the page ----

let nativeSearch;
let nativeOptions;

for (const [form, isolated] of [['threads', true], ['one thread', false]]) {
    describe(`the engine (${form})`, () => {
        let page;
        before(async () => {
            page = await open_page((isolated ? servers.isolated : servers.plain).url);
            nativeSearch ??= await native_session(search_steps());
            nativeOptions ??= await native_session([['uci', 'uciok']]);
        });
        after(async () => {
            assert.deepEqual(page.errors, [], 'console errors');
            await page.close();
        });

        test('says how many threads it can have', async () => {
            const lines = await page_session(page, [['isready', 'readyok']]);
            assert.match(lines[0], /^Vexa /);
            assert.match(lines[1], isolated ? /^info string threads: / : /^info string one thread: /);
        });

        test("answers uci with engine64's options less those a page cannot have", async () => {
            const lines = await page_session(page, [['uci', 'uciok']]);
            const expected = nativeOptions.filter(line => /^(id|option|uciok)/.test(line))
                .filter(line => !line.startsWith('option name Syzygy'))
                .map(line => line.startsWith('option name Hash type ') ? line.replace(/max \d+/, 'max 1024') : line);
            assert.deepEqual(lines.filter(line => /^(id|option|uciok)/.test(line)), expected);
        });

        test(`searches the bench positions to depth ${SEARCH_DEPTH} line for line as engine64`, async () => {
            const lines = await page_session(page, search_steps());
            const got = timeless(lines.filter(line => /^(info|bestmove)/.test(line) && !line.startsWith('info string')));
            const want = timeless(nativeSearch.filter(line => /^(info|bestmove)/.test(line)));
            assert.equal(got.filter(line => line.startsWith('bestmove')).length, benchPositions.length);
            assert.deepEqual(got, want);
        });

        test('stops an endless search when told, with a best move', async () => {
            const lines = await page.evaluate(async () => {
                const engine = await Vexa();
                const lines = [];
                await new Promise(resolve => {
                    engine.addMessageListener(line => {
                        lines.push(line);
                        if (line.startsWith('info depth 4 ')) engine.postMessage('stop');
                        if (line.startsWith('bestmove')) resolve();
                    });
                    engine.postMessage('position startpos moves e2e4');
                    engine.postMessage('go infinite');
                });
                engine.terminate();
                return lines;
            });
            assert.match(lines[lines.length - 1], /^bestmove [a-h][1-8][a-h][1-8]/);
        });

        test('ends its worker on quit', async () => {
            const status = await page.evaluate(async () => {
                const engine = await Vexa();
                return await new Promise(resolve => {
                    engine.onexit = () => resolve({ended: engine.ended});
                    engine.postMessage('quit');
                });
            });
            assert.deepEqual(status, {ended: true});
        });

        if (isolated) {
            test('gives the bench signature', {timeout: 300000}, async () => {
                // The bench's closing lines: the node total, the time and the speed, each alone.
                const lines = await page_session(page, [['bench', 'nps ']]);
                const closing = lines.slice(-3).join('\n');
                const total = /^nodes (\d+)\ntime \d+\nnps \d+$/.exec(closing);
                assert.ok(total, closing);
                assert.equal(Number(total[1]), signature);
            });
        }
    });
}

// ---- the page ----

describe('the page', () => {
    let page;
    before(async () => {
        page = await open_page(servers.isolated.url);
    });
    after(async () => {
        await page.close();
    });

    // Clicks from one square to another on the board as it stands (white at the bottom unless
    // flipped).
    async function click_move(from, to) {
        const box = await page.locator('#board cg-board').boundingBox();
        const flipped = await page.evaluate(() => document.querySelector('#board .cg-wrap, #board')
            .classList.contains('orientation-black'));
        for (const square of [from, to]) {
            let file = square.charCodeAt(0) - 97;
            let rank = Number(square[1]) - 1;
            if (flipped) [file, rank] = [7 - file, 7 - rank];
            await page.mouse.click(box.x + (file + 0.5) * box.width / 8, box.y + (7.5 - rank) * box.height / 8);
        }
    }

    const sent = () => page.evaluate(() => window.vexaPage.sent.slice());
    const received = () => page.evaluate(() => window.vexaPage.received.slice());
    const move_count = () => page.locator('#moves .move').count();

    test('answers a move of the user with a legal move, at the strength chosen', async () => {
        await page.fill('#move-time', '0.2');
        await page.dispatchEvent('#move-time', 'change');
        await page.selectOption('#strength', '1500');
        await click_move('e2', 'e4');
        await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 2, null, {timeout: 30000});
        const lines = await sent();
        const go = lines.lastIndexOf('go movetime 200');
        assert.ok(go > 0, lines.join('\n'));
        const before = lines.slice(0, go);
        assert.ok(before.includes('setoption name UCI_LimitStrength value true'));
        assert.equal(before.filter(line => line.startsWith('setoption name UCI_Elo')).pop(), 'setoption name UCI_Elo value 1500');
        assert.equal(lines[go - 1], `position fen ${INITIAL_FEN} moves e2e4`);
        const best = (await received()).filter(line => line.startsWith('bestmove')).pop().split(' ')[1];
        const position = Chess.fromSetup(parseFen(INITIAL_FEN).unwrap()).unwrap();
        position.play(parseUci('e2e4'));
        assert.ok(position.isLegal(parseUci(best)), `the reply ${best}`);
        position.play(parseUci(best));
        assert.equal(await page.inputValue('#fen'), makeFen(position.toSetup()));
    });

    test('shows the lines of the analysis and stops it when asked', async () => {
        await page.check('input[value=analyse]');
        await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, null, {timeout: 30000});
        const text = await page.locator('#lines li').first().textContent();
        assert.match(text, /^[+-]?\d+\.\d\d[+-]? depth \d+ \d+\.{1,3} ?[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8]/);
        await page.click('#analyse-toggle');
        await page.waitForFunction(() => {
            const {sent, received} = window.vexaPage;
            return sent[sent.length - 1] === 'stop' && received[received.length - 1].startsWith('bestmove');
        }, null, {timeout: 10000});
        const count = (await received()).length;
        await page.waitForTimeout(500);
        assert.equal((await received()).length, count, 'the engine went on after stop');
        assert.equal(await page.textContent('#analyse-toggle'), 'Analyse');
    });

    test('exports the game as PGN, which reads back to the same position', async () => {
        // A new game with the analysis off: the moves are the user's, for both sides, castling included.
        await page.click('#new-game');
        await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 0);
        for (const [from, to] of [['e2', 'e4'], ['e7', 'e5'], ['g1', 'f3'], ['g8', 'f6'], ['f1', 'e2'], ['f8', 'e7'],
            ['e1', 'g1']]) {
            const count = await move_count();
            await click_move(from, to);
            // The board tells the page of a move a moment after it (chessground defers its events).
            await page.waitForFunction(count => document.querySelectorAll('#moves .move').length === count + 1, count);
        }
        assert.equal(await move_count(), 7);
        const fen = await page.inputValue('#fen');
        await page.click('#pgn-export');
        const pgn = await page.inputValue('#pgn');
        assert.match(pgn, /4\. O-O \*/);
        await page.click('#new-game');
        await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 0);
        await page.fill('#pgn', pgn);
        await page.click('#pgn-load');
        assert.equal(await move_count(), 7);
        assert.equal(await page.inputValue('#fen'), fen);
    });

    test('starts a Chess960 game that the engine plays in its notation', async () => {
        await page.check('input[value=play]');
        await page.selectOption('#user-color', 'black');
        await page.check('#chess960');
        await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1, null, {timeout: 30000});
        const lines = await sent();
        assert.ok(lines.includes('setoption name UCI_Chess960 value true'));
        const position = lines.filter(line => line.startsWith('position fen ')).pop();
        assert.match(position, /^position fen [rnbqk]{8}\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/[RNBQK]{8} w \S+ - 0 1$/);
    });

    test('keeps the limited strength\'s message, which names the best move, out of the game', async () => {
        await page.uncheck('#chess960');
        await page.selectOption('#strength', '1000');
        const status = await page.textContent('#engine-status');
        // The engine's reply to the start position at Elo 1000 mostly differs from its best move.
        for (let game = 0; game < 8; game++) {
            const replies = (await received()).filter(line => line.startsWith('bestmove')).length;
            await page.click('#new-game');
            await page.waitForFunction(count => window.vexaPage.received.filter(line => line.startsWith('bestmove'))
                .length > count && document.querySelectorAll('#moves .move').length === 1, replies, {timeout: 30000});
            if ((await received()).some(line => /^info string UCI_Elo \d+ plays /.test(line))) break;
        }
        assert.ok((await received()).some(line => /^info string UCI_Elo \d+ plays /.test(line)), 'no message came');
        assert.doesNotMatch(await page.innerText('body'), /instead of/);
        assert.equal(await page.textContent('#engine-status'), status);
    });

    test('says in words what is wrong with a FEN', async () => {
        const cases = [
            ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /^not a FEN: the side to move .* is not w or b$/],
            ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', /^not a FEN: the board .* is not eight ranks/],
            ['4k3/8/8/8/8/8/8/4K3 w - - often 1', /^not a FEN: the halfmove clock .* is not a number$/],
            ['8/8/8/8/8/8/8/8 w - - 0 1', /^not a legal position: the board is empty$/],
            ['4k3/8/8/8/8/8/8/4KK2 w - - 0 1', /^not a legal position: each side must have one king$/],
            ['4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1', /^not a legal position: the side not to move is in check$/],
        ];
        const fen = await page.inputValue('#fen');
        for (const [text, message] of cases) {
            await page.fill('#fen', text);
            await page.click('#fen-load');
            assert.match(await page.textContent('#game-status'), message, text);
        }
        assert.equal(await move_count(), 1, 'a bad FEN changed the game');
        await page.fill('#fen', fen);
    });

    test('refuses a PGN with an illegal move and keeps the game as it was', async () => {
        await page.click('#pgn-export');
        const pgn = await page.inputValue('#pgn');
        await page.fill('#pgn', '1. e4 e5 2. Ke3 *');
        await page.click('#pgn-load');
        assert.equal(await page.textContent('#game-status'), 'not a readable PGN: move Ke3 is not legal here');
        await page.click('#pgn-export');
        assert.equal(await page.inputValue('#pgn'), pgn);
    });

    test('shows a whole FEN in its field', async () => {
        await page.fill('#fen', 'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4');
        const field = await page.$eval('#fen', input => ({width: input.clientWidth, text: input.scrollWidth}));
        assert.ok(field.text <= field.width, `the text ${field.text} px in a field of ${field.width} px`);
    });

    test('lists full strength once, not again as the top Elo', async () => {
        const levels = await page.$$eval('#strength option', options => options.map(option => option.textContent));
        assert.equal(levels[0], 'full strength');
        const top = Number(/max (\d+)/.exec((await received()).find(line => line.startsWith('option name UCI_Elo ')))[1]);
        assert.equal(levels[levels.length - 1], `Elo ${top - 50}`);
    });

    test('clears the analysis lines on a new game in play', async () => {
        await page.check('input[value=analyse]');
        await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, null, {timeout: 30000});
        await page.check('input[value=play]');
        await page.selectOption('#user-color', 'white');
        await page.click('#new-game');
        await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 0);
        assert.equal(await page.locator('#lines li').count(), 0);
    });

    test('does not scroll sideways on a 390-pixel-wide phone', async () => {
        await page.setViewportSize({width: 390, height: 844});
        for (const mode of ['play', 'analyse']) {
            await page.check(`input[value=${mode}]`);
            if (mode === 'analyse') {
                await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3, null, {timeout: 30000});
            }
            // The board takes its new size at the next frame (chessground watches its element's size).
            await page.waitForFunction(() => document.documentElement.scrollWidth <= window.innerWidth, null,
                {timeout: 5000, polling: 'raf'}).catch(() => {});
            // What reaches past the window: element boxes, and text that overflows its element.
            const width = await page.evaluate(() => {
                const right = rect => rect.right + window.scrollX; // on the page, however far it is scrolled
                const past = [...document.querySelectorAll('*')].filter(e => right(e.getBoundingClientRect()) > window.innerWidth)
                    .map(e => `${e.tagName}#${e.id}.${e.className} ${right(e.getBoundingClientRect())}`);
                const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
                for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                    const range = document.createRange();
                    range.selectNodeContents(node);
                    const end = right(range.getBoundingClientRect());
                    if (end > window.innerWidth)
                        past.push(`text "${node.textContent.slice(0, 60)}" in ${node.parentElement.tagName}#${node.parentElement.id} ${end}`);
                }
                const wide = [...document.querySelectorAll('*')].filter(e => e.scrollWidth > e.clientWidth + 1 && e.clientWidth > 0)
                    .map(e => `${e.tagName}#${e.id}.${e.className} ${e.scrollWidth}>${e.clientWidth} ${getComputedStyle(e).overflowX}`);
                return [document.documentElement.scrollWidth, window.innerWidth,
                    `scrolled ${window.scrollX}, doc ${document.documentElement.clientWidth}/${document.body.scrollWidth}: ${past.join(', ')} | wide: ${wide.join(', ')}`];
            });
            assert.ok(width[0] <= width[1], `${mode}: the page is ${width[0]} px wide in a window of ${width[1]}: ${width[2]}`);
        }
        await page.click('#analyse-toggle');
        await page.setViewportSize({width: 1280, height: 720});
    });

    test('shows no win/draw/loss bar while the engine sends none', async () => {
        if ((await received()).some(line => / wdl \d+/.test(line))) return;
        assert.equal(await page.locator('#wdl-bar').isHidden(), true);
    });

    test('had no console errors', () => {
        assert.deepEqual(page.errors, []);
    });
});

// The page over an engine whose score lines carry `wdl 500 300 200`: a wrapper of Vexa() lists
// UCI_ShowWDL when the engine does not, and from the page's setoption on writes those figures after
// every score (in place of the engine's own, if it has the option).
// ---- the review ----

// The first game of the review fixture: 3...Nf6 allows a mate in one.
const reviewGames = fs.readFileSync(path.join(root, 'tests', 'data', 'review', 'games.pgn'), 'utf8');
const blunderGame = reviewGames.split(/\n\n(?=\[Event)/)[0];
const quietGame = reviewGames.split(/\n\n(?=\[Event)/)[1];
const REVIEW_DEPTH = '8';

// vexa-annotate's review of a PGN text at a depth, in an empty folder (no opening book there).
function tool_review(pgn, depth) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-review-'));
    try {
        const done = spawnSync(path.join(build, 'vexa-annotate'), ['--depth', depth, '--jobs', '1', '-'],
            {input: pgn, cwd: folder, encoding: 'utf8', timeout: 120000});
        assert.equal(done.status, 0, done.stderr);
        return done.stdout;
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
}

for (const [form, isolated] of [['threads', true], ['one thread', false]]) {
    describe(`the review (${form})`, () => {
        let page;
        before(async () => {
            page = await open_page((isolated ? servers.isolated : servers.plain).url);
            await page.check('input[value=analyse]');
            await page.click('#analyse-toggle');
        });
        after(async () => {
            await page.close();
        });

        async function load(pgn) {
            await page.fill('#pgn', pgn);
            await page.click('#pgn-load');
        }

        test("marks the blunder, fills the graph and exports vexa-annotate's annotated game", async () => {
            await load(blunderGame);
            await page.selectOption('#review-depth', REVIEW_DEPTH);
            await page.click('#review-start');
            await page.waitForFunction(() => window.vexaPage.review.annotated !== '', null, {timeout: 120000});
            const moves = await page.locator('#moves .move').count();
            assert.equal(moves, 7);
            assert.equal(await page.getAttribute('#graph polyline', 'data-points'), String(moves));
            assert.deepEqual(await page.locator('#moves .mark-blunder').allTextContents(), ['Nf6??']);
            assert.equal(await page.locator('#moves .mark-mistake, #moves .mark-inaccuracy').count(), 0);
            assert.match(await page.textContent('#review-table'), /black66\.\d%001\d+/);

            const review = await page.evaluate(() => ({source: window.vexaPage.review.source,
                annotated: window.vexaPage.review.annotated}));
            assert.equal(review.annotated, tool_review(review.source, REVIEW_DEPTH));
            await page.click('#review-export');
            assert.equal(await page.inputValue('#pgn'), review.annotated);

            // The blunder chosen: its better line, an arrow on the board; then back to the game.
            await page.click('#moves .mark-blunder');
            assert.match(await page.textContent('#review-line'), /^\?\? blunder \(eval #1\); better: 3\.\.\. \w+/);
            assert.ok(await page.locator('#board svg.cg-shapes g').count() > 0, 'no arrow on the board');
            // On a phone-sized screen the review's panel fits without scrolling sideways.
            await page.setViewportSize({width: 390, height: 844});
            await page.waitForFunction(() => document.documentElement.scrollWidth <= window.innerWidth, null,
                {timeout: 5000, polling: 'raf'}).catch(() => {});
            assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
            await page.setViewportSize({width: 1280, height: 720});
            await page.click('#review-live');
            assert.equal(await page.textContent('#review-line'), '');
        });

        test('cancels a review; another game drops the review shown', async () => {
            await load(quietGame);
            assert.equal(await page.isVisible('#review-summary'), false);
            assert.equal(await page.isDisabled('#review-export'), true);
            assert.equal(await page.locator('#moves [class*=mark-]').count(), 0);
            await page.selectOption('#review-depth', '13');
            await page.click('#review-start');
            await page.waitForFunction(() => window.vexaPage.review.done >= 1, null, {timeout: 60000});
            // The page answers while the engine works.
            assert.equal(await page.isVisible('#review-progress-row'), true);
            await page.click('#review-cancel');
            await page.waitForFunction(() => !window.vexaPage.review.running, null, {timeout: 60000});
            assert.equal(await page.isVisible('#review-progress-row'), false);
            assert.equal(await page.isDisabled('#review-export'), true);
            assert.ok((await page.evaluate(() => window.vexaPage.received)).includes('review cancelled'));
            // Another game loaded during a review ends it.
            await page.click('#review-start');
            await page.waitForFunction(() => window.vexaPage.review.done >= 1, null, {timeout: 60000});
            await load('1. e4 e5 *');
            await page.waitForFunction(() => !window.vexaPage.review.running, null, {timeout: 60000});
            assert.equal(await page.isDisabled('#review-export'), true);
            // The engine still answers as before.
            await page.click('#analyse-toggle');
            await page.waitForFunction(() => document.querySelectorAll('#lines li').length > 0, null, {timeout: 30000});
            await page.click('#analyse-toggle');
        });

        test('had no console errors', () => {
            assert.deepEqual(page.errors, []);
        });
    });
}

describe('the page with win/draw/loss figures', () => {
    let page;
    before(async () => {
        page = await browser.newPage();
        page.errors = [];
        page.on('pageerror', error => page.errors.push(String(error)));
        await page.addInitScript(() => {
            function wdl_engine(engine) {
                const listeners = [];
                const early = [];
                let listed = false;
                let on = false;
                const deliver = line => {
                    if (listeners.length === 0) early.push(line);
                    else for (const listener of listeners) listener(line);
                };
                engine.addMessageListener(line => {
                    if (line.startsWith('option name UCI_ShowWDL ')) listed = true;
                    if (line === 'uciok' && !listed) deliver('option name UCI_ShowWDL type check default false');
                    if (on) {
                        line = line.replace(/ wdl \d+ \d+ \d+/, '')
                            .replace(/( score (cp|mate) -?\d+( lowerbound| upperbound)?)/, '$1 wdl 500 300 200');
                    }
                    deliver(line);
                });
                return {
                    postMessage(line) {
                        if (line === 'setoption name UCI_ShowWDL value true') on = true;
                        if (on && !listed && line.startsWith('setoption name UCI_ShowWDL ')) return;
                        engine.postMessage(line);
                    },
                    addMessageListener(listener) {
                        listeners.push(listener);
                        for (const line of early.splice(0)) listener(line);
                    },
                    terminate: () => engine.terminate(),
                };
            }
            let factory;
            Object.defineProperty(window, 'Vexa', {
                configurable: true,
                get: () => options => factory(options).then(wdl_engine),
                set: value => {
                    factory = value;
                },
            });
        });
        await page.goto(servers.isolated.url);
        await page.waitForSelector('body[data-engine=ready]', {timeout: 60000});
    });
    after(async () => {
        await page.close();
    });

    test('turns UCI_ShowWDL on and draws the bar for white, whichever side is to move', async () => {
        const shown = shares => page.waitForFunction(shares => document.getElementById('wdl-bar').dataset.wdl === shares
            && !document.getElementById('wdl-bar').hidden, shares, {timeout: 30000});
        assert.equal(await page.locator('#wdl-bar').isHidden(), true, 'a bar before any figures');
        await page.check('input[value=analyse]');
        await shown('50.0 30.0 20.0');
        await page.fill('#fen', 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
        await page.click('#fen-load');
        await shown('20.0 30.0 50.0');
        assert.match(await page.getAttribute('#wdl-bar', 'title'), /^white wins 20%, draw 30%, black wins 50%$/);
        const sent = await page.evaluate(() => window.vexaPage.sent.slice());
        const on = sent.indexOf('setoption name UCI_ShowWDL value true');
        assert.ok(on > 0 && on < sent.findIndex(line => line.startsWith('go ')), sent.join('\n'));
        await page.click('#analyse-toggle');
        await page.click('#new-game');
        assert.equal(await page.locator('#wdl-bar').isHidden(), true, 'a new game kept the bar');
        assert.deepEqual(page.errors, []);
    });
});
