// The bench's speed in the browser against the native program: `bench` in the page (headless
// Chromium, cross-origin isolated, so with threads) and build/vexa-bench, each on 1 and 4 threads,
// one line per run with its node total and nodes per second. A measurement, not a test.
// Usage: node scripts/bench-web.mjs [BUILD]   (after make build and make web)
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build'));
const {chromium} = await import(path.join(build, 'web-npm', 'node_modules', 'playwright-core', 'index.mjs'));
// The bench's closing lines: "nodes N", "time MS", "nps N".
const TOTAL = /^nodes (\d+)\ntime (\d+)\nnps (\d+)$/;

const server = spawn('python3', [path.join(root, 'scripts', 'serve-web.py'), '--dir', path.join(build, 'web'), '--port', '0'],
    {stdio: ['ignore', 'pipe', 'inherit']});
const url = await new Promise(resolve => readline.createInterface({input: server.stdout}).once('line',
    line => resolve(/(http:\S+)/.exec(line)[1])));
const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-bench-'));
const browser = await chromium.launchPersistentContext(userData, {
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage();
await page.goto(url);
for (const threads of [1, 4]) {
    const native = execFileSync(path.join(build, 'vexa-bench'), ['--file', path.join(root, 'bench', 'positions.txt'),
        '--threads', String(threads)], {encoding: 'utf8'}).trim().split('\n').slice(-3).join('\n');
    const web = await page.evaluate(async threads => {
        const engine = await Vexa();
        const lines = [];
        const line = await new Promise(resolve => {
            engine.addMessageListener(line => {
                lines.push(line);
                if (/^nps \d+$/.test(line)) resolve(lines.slice(-3).join('\n'));
            });
            engine.postMessage(`setoption name Number of Threads value ${threads}`);
            engine.postMessage('bench');
        });
        engine.terminate();
        return line;
    }, threads);
    const [n, w] = [TOTAL.exec(native), TOTAL.exec(web)];
    console.log(`threads ${threads}: native nodes ${n[1]} nps ${n[3]}; browser nodes ${w[1]} nps ${w[3]}; `
        + `ratio ${(Number(w[3]) / Number(n[3])).toFixed(2)}`);
}
await browser.close();
server.kill();
fs.rmSync(userData, {recursive: true, force: true});
