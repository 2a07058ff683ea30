// The page's settings, read from its controls: the mode (play or analyse), the game's (colour,
// strength, time) and the analysis's (lines), and the board's orientation; and the strength as the
// engine's options.
import {$} from './dom.js';

export const settings = {
    mode: 'play',
    userColor: 'white',
    strength: 'full',
    timeMode: 'move',
    moveSeconds: 1,
    clockMinutes: 5,
    clockIncrement: 3,
    multipv: 3,
    analysing: true,
    orientation: 'white',
};

// Lists the levels of UCI_Elo from min up to max in steps of 50, keeping the choice if it is there.
export function settings_strength_fill(min, max) {
    const select = $('strength');
    const chosen = select.value;
    select.length = 1;
    // At the top of its range UCI_Elo is the unlimited search, which "full strength" already is.
    for (let elo = min; elo < max; elo += 50) select.add(new Option(`Elo ${elo}`, String(elo)));
    select.value = chosen;
    if (select.selectedIndex < 0) select.value = 'full';
}

export function settings_strength_commands() {
    if (settings.strength === 'full') return ['setoption name UCI_LimitStrength value false'];
    return ['setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${settings.strength}`];
}

export function settings_read() {
    settings.mode = document.querySelector('input[name=mode]:checked').value;
    settings.userColor = $('user-color').value;
    settings.strength = $('strength').value;
    settings.timeMode = $('time-mode').value;
    settings.moveSeconds = Math.min(600, Math.max(0.1, Number($('move-time').value) || 1));
    settings.clockMinutes = Math.min(180, Math.max(0.5, Number($('clock-minutes').value) || 5));
    settings.clockIncrement = Math.min(60, Math.max(0, Number($('clock-increment').value) || 0));
    settings.multipv = Number($('multipv').value);
    $('move-time-field').hidden = settings.timeMode !== 'move';
    $('clock-field').hidden = settings.timeMode !== 'clock';
    $('play-settings').classList.toggle('inactive', settings.mode !== 'play');
    $('analysis').classList.toggle('inactive', settings.mode !== 'analyse');
}
