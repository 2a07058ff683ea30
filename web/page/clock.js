// The game's clock: each side's time left, the running side, the increment after each move of a
// side's own (from its second), and the two clocks shown above and below the board. A side whose
// time runs out loses; what follows on the page is the onFlag hook's.
import {opposite} from 'chessops/util';
import {$} from './dom.js';
import {game} from './game.js';
import {settings} from './settings.js';

export const clock = {white: 0, black: 0, running: null, since: 0, timer: 0, on: false, onFlag: null};

export function clock_reset() {
    clock.on = settings.mode === 'play' && settings.timeMode === 'clock';
    clock.white = clock.black = settings.clockMinutes * 60000;
    clock.running = null;
    clearInterval(clock.timer);
    clock.timer = setInterval(clock_show, 200);
    clock_show();
}

export function clock_left(color) {
    return clock[color] - (clock.running === color ? performance.now() - clock.since : 0);
}

// Ends the side's turn on the clock (with its increment) and starts the other side's.
export function clock_switch(to) {
    if (!clock.on) return;
    const now = performance.now();
    if (clock.running) {
        clock[clock.running] -= now - clock.since;
        if (game.moves.length > 1) clock[clock.running] += settings.clockIncrement * 1000;
    }
    clock.running = to;
    clock.since = now;
}

export function clock_stop() {
    if (clock.running) clock[clock.running] -= performance.now() - clock.since;
    clock.running = null;
}

function clock_text(ms) {
    const seconds = Math.max(0, Math.ceil(ms / 1000));
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export function clock_show() {
    const top = settings.orientation === 'white' ? 'black' : 'white';
    const bottom = opposite(top);
    for (const [id, color] of [['clock-top', top], ['clock-bottom', bottom]]) {
        const element = $(id);
        element.hidden = !clock.on;
        element.textContent = `${color}: ${clock_text(clock_left(color))}`;
        element.classList.toggle('running', clock.running === color);
    }
    if (clock.on && clock.running && clock_left(clock.running) <= 0 && game.result === '*') {
        const loser = clock.running;
        clock_stop();
        game.result = loser === 'white' ? '0-1' : '1-0';
        game.resultText = `${loser} lost on time`;
        if (clock.onFlag) clock.onFlag();
    }
}
