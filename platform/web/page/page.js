// The page: the graphics screen in a canvas, the text screen under it, the choices the command
// line offers as a form (and as the page's address), the results of a series, the record and the
// screen saved as files, and the comparison of records. The program runs in a worker made from
// morvel7_worker_source (the module's script and worker.js), one worker for each series or
// comparison, so that the page stays responsive while the run draws and the run never waits for
// the page. Where the page is isolated from other origins, the worker's memory is shared with it,
// and the page shows the screen as it is drawn, reading the raster at each of its own frames.
'use strict';

// ---- Constants ----

const screen_width = 640;
const screen_height = 480;
const row_bytes = screen_width / 8;
const raster_bytes = row_bytes * screen_height;
const most_runs = 1000000;  // of runs and of warm-up, as on the command line
const default_max_runs = 30;
// While the run draws, the page draws its screen at most this often, some 30 times a second:
// each frame read from the run's memory and drawn takes a little of the processor from the run
// (on two cores, drawing at every frame of 60 a second added some 0.6% to the run's figure, 30
// a second half that), and 30 still show the circles and the countdown moving.
const live_interval_ms = 1000 / 30 - 4;

// The page's keys as PC set-1 scan codes, by KeyboardEvent.code: [code, extended]. An extended
// key goes to the program as the prefix 0xE0 and then its code, as a PC keyboard sends it.
const scan_codes = {
    Escape: [0x01], Digit1: [0x02], Digit2: [0x03], Digit3: [0x04], Digit4: [0x05],
    Digit5: [0x06], Digit6: [0x07], Digit7: [0x08], Digit8: [0x09], Digit9: [0x0A],
    Digit0: [0x0B], Minus: [0x0C], Equal: [0x0D], Backspace: [0x0E], Tab: [0x0F], KeyQ: [0x10],
    KeyW: [0x11], KeyE: [0x12], KeyR: [0x13], KeyT: [0x14], KeyY: [0x15], KeyU: [0x16],
    KeyI: [0x17], KeyO: [0x18], KeyP: [0x19], BracketLeft: [0x1A], BracketRight: [0x1B],
    Enter: [0x1C], ControlLeft: [0x1D], KeyA: [0x1E], KeyS: [0x1F], KeyD: [0x20], KeyF: [0x21],
    KeyG: [0x22], KeyH: [0x23], KeyJ: [0x24], KeyK: [0x25], KeyL: [0x26], Semicolon: [0x27],
    Quote: [0x28], Backquote: [0x29], ShiftLeft: [0x2A], Backslash: [0x2B], KeyZ: [0x2C],
    KeyX: [0x2D], KeyC: [0x2E], KeyV: [0x2F], KeyB: [0x30], KeyN: [0x31], KeyM: [0x32],
    Comma: [0x33], Period: [0x34], Slash: [0x35], ShiftRight: [0x36], NumpadMultiply: [0x37],
    AltLeft: [0x38], Space: [0x39], CapsLock: [0x3A], F1: [0x3B], F2: [0x3C], F3: [0x3D],
    F4: [0x3E], F5: [0x3F], F6: [0x40], F7: [0x41], F8: [0x42], F9: [0x43], F10: [0x44],
    NumLock: [0x45], ScrollLock: [0x46], Numpad7: [0x47], Numpad8: [0x48], Numpad9: [0x49],
    NumpadSubtract: [0x4A], Numpad4: [0x4B], Numpad5: [0x4C], Numpad6: [0x4D],
    NumpadAdd: [0x4E], Numpad1: [0x4F], Numpad2: [0x50], Numpad3: [0x51], Numpad0: [0x52],
    NumpadDecimal: [0x53], IntlBackslash: [0x56], F11: [0x57], F12: [0x58],
    NumpadEnter: [0x1C, true], ControlRight: [0x1D, true], NumpadDivide: [0x35, true],
    AltRight: [0x38, true], Home: [0x47, true], ArrowUp: [0x48, true], PageUp: [0x49, true],
    ArrowLeft: [0x4B, true], ArrowRight: [0x4D, true], End: [0x4F, true],
    ArrowDown: [0x50, true], PageDown: [0x51, true], Insert: [0x52, true],
    Delete: [0x53, true], MetaLeft: [0x5B, true], MetaRight: [0x5C, true],
    ContextMenu: [0x5D, true],
};
const extended_prefix = 0xE0;
const key_up_bit = 0x80;
const tap_key = 0x39;  // a tap on the screen is the Space bar

// ---- State ----

const page = {
    worker: null,            // of the series in progress, or of the last one, until replaced
    running: false,          // a series is in progress (until its process ends)
    waiting: false,          // its last run shows its result and waits for a key
    raster: new Uint8Array(raster_bytes),  // the graphics screen as last handed over
    live: null,              // the raster in the worker's shared memory, while the run draws it
    live_shown: 0,           // when the page last drew it
    memory_shared: null,     // whether the worker's memory is shared with the page, once told
    run_started: 0,          // when the series started, for the page's own clock
    worker_origin: 0,        // the worker's time origin, in milliseconds since the epoch
    runs: [],                // the counted runs of the series: the worker's "run" messages
    series: null,            // the worker's "series" message, once the last run is recorded
    series_so_far: null,     // its record of the runs so far, marked interrupted
    hidden_since: null,      // when the page was last hidden, if it is now
    hidden_spans: [],        // [from, to] in milliseconds since the epoch
    compare_files: [],       // {name, bytes} in the order given
    compared: null,          // the last comparison's answer
    exit_status: null,
};

const $ = (id) => document.getElementById(id);

function moment_now() {
    return performance.timeOrigin + performance.now();
}

// ---- Options, from the form and from the page's address ----

// A count as the command line reads one: decimal digits alone, from `least` to most_runs.
function count_of(name, text, least, alternative) {
    if (/^[0-9]+$/.test(text) && Number(text) >= least && Number(text) <= most_runs) {
        return Number(text);
    }
    const either = alternative ? `'${alternative}' or ` : '';
    throw new Error(`option '--${name}' takes ${either}a whole number from ${least} to ` +
                    `${most_runs}, not '${text}'`);
}

// The settings of a series from named texts (the form's fields or the address's parameters),
// checked as the command line checks its options; a fault throws, naming the option.
function settings_of(given) {
    const settings = {warmup: 0, runs: 1, runs_given: false, runs_auto: false,
                      max_runs: default_max_runs, label: ''};
    if (given.runs !== undefined && given.runs !== '') {
        settings.runs_given = true;
        settings.runs_auto = given.runs === 'auto';
        if (!settings.runs_auto) settings.runs = count_of('runs', given.runs, 1, 'auto');
    }
    if (given.warmup !== undefined && given.warmup !== '') {
        settings.warmup = count_of('warmup', given.warmup, 0);
    }
    if (given['max-runs'] !== undefined && given['max-runs'] !== '') {
        settings.max_runs = count_of('max-runs', given['max-runs'], 1);
        if (!settings.runs_auto) throw new Error("option '--max-runs' needs '--runs=auto'");
    }
    if (given.label !== undefined) {
        if (given.label === '' && given.from_address) {
            throw new Error("option '--label' needs a text");
        }
        settings.label = given.label;
    }
    return settings;
}

const address_options = ['runs', 'warmup', 'max-runs', 'label'];

// The address's options: {given, start, arguments}; a fault throws.
function address_settings() {
    const given = {from_address: true};
    let start = false;
    const parts = [];
    for (const [name, value] of new URLSearchParams(location.search)) {
        if (name === 'start') {
            if (value !== '') throw new Error("option 'start' takes no argument");
            start = true;
            continue;
        }
        if (!address_options.includes(name)) throw new Error(`unrecognised option '--${name}'`);
        given[name] = value;
        parts.push(`--${name}=${value}`);
    }
    return {given, start, arguments: parts};
}

function form_given() {
    return {runs: $('runs').value.trim(), warmup: $('warmup').value.trim(),
            'max-runs': $('runs').value.trim() === 'auto' ? $('max-runs').value.trim() : '',
            label: $('label').value};
}

// The command line's options that the form's choices stand for, for the record.
function form_arguments(given) {
    const parts = given.runs !== '' ? [`--runs=${given.runs}`] : [];
    if (given.warmup !== '' && given.warmup !== '0') parts.push(`--warmup=${given.warmup}`);
    if (given['max-runs'] !== '') parts.push(`--max-runs=${given['max-runs']}`);
    if (given.label !== '') parts.push(`--label=${given.label}`);
    return parts;
}

function show_fault(text) {
    $('options-fault').textContent = text ? `morvel7: ${text}` : '';
}

// ---- The graphics screen ----

const canvas = () => $('screen');

// The canvas's pixels, made once, and the raster's bytes they show: a frame redraws only the
// bytes that changed since the last, as the run draws while the page presents.
const screen_image = {image: null, pixels: null, shown: new Uint8Array(raster_bytes)};

// The eight pixels of a raster byte, by its value: white for a bit set, black for a bit clear.
const byte_pixels = (() => {
    const table = new Uint32Array(256 * 8);
    for (let byte = 0; byte < 256; ++byte) {
        for (let bit = 0; bit < 8; ++bit) {
            table[byte * 8 + bit] = (byte << bit) & 0x80 ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    return table;
})();

// The raster into the canvas: black and white, one canvas pixel per screen pixel; the canvas's
// size on the page is set apart (fit_screen), so the pixels stay crisp. The raster may be the
// one the run is drawing: plain reads, and a frame that shows a circle half drawn shows it whole
// at the next.
function draw_raster(raster) {
    const context = canvas().getContext('2d');
    const first = screen_image.image === null;
    if (first) {
        screen_image.image = context.createImageData(screen_width, screen_height);
        screen_image.pixels = new Uint32Array(screen_image.image.data.buffer);
    }
    const {pixels, shown} = screen_image;
    for (let i = 0; i < raster_bytes; ++i) {
        const byte = raster[i];
        if (byte === shown[i] && !first) continue;
        shown[i] = byte;
        const at = i * 8, from = byte * 8;
        for (let bit = 0; bit < 8; ++bit) pixels[at + bit] = byte_pixels[from + bit];
    }
    context.putImageData(screen_image.image, 0, 0);
}

// The largest whole number of device pixels per screen pixel that fits the box, letterboxed in
// it as the window letterboxes; a box narrower than the screen shows it shrunk.
function fit_screen() {
    const box = $('screen-box');
    const ratio = window.devicePixelRatio || 1;
    const width = box.clientWidth * ratio;
    const height = Math.max(window.innerHeight * 0.72, 240) * ratio;
    const whole = Math.floor(Math.min(width / screen_width, height / screen_height));
    const scale = whole >= 1 ? whole : Math.min(width / screen_width, height / screen_height);
    canvas().style.width = `${(screen_width * scale) / ratio}px`;
    canvas().style.height = `${(screen_height * scale) / ratio}px`;
    box.style.height = `${(screen_height * scale) / ratio}px`;
}

// While a run draws, at each of the page's frames: the screen as the run has drawn it so far,
// where the worker's memory is shared; elsewhere the page cannot see the raster
// (platform/web/web_host.h), and over the screen it shows that the run goes on, and why the
// screen shows only at the end. The run never waits for these frames.
function show_drawing() {
    if (!page.running || page.waiting) {
        $('drawing').textContent = '';
        return;
    }
    const now = performance.now();
    if (page.live !== null && now - page.live_shown >= live_interval_ms) {
        page.live_shown = now;
        draw_raster(page.live);
    }
    const seconds = (performance.now() - page.run_started) / 1000;
    const why = page.memory_shared === false
        ? ' (the screen shows when the run ends: only a page served isolated from other ' +
          'origins can watch the run draw)'
        : '';
    $('drawing').textContent = `Drawing 2,000,000 circles… ${seconds.toFixed(1)} s${why}`;
    requestAnimationFrame(show_drawing);
}

// ---- The text screen ----

function write_text(text) {
    const screen = $('text-screen');
    screen.textContent += text.replace(/\r\n/g, '\n');
    screen.scrollTop = screen.scrollHeight;
}

function set_status(text) {
    $('status').textContent = text;
}

// The console bell: a short beep, where the browser lets the page sound one (most only after the
// user has used the page, which a Start has done).
let audio = null;
function ring_bell() {
    try {
        audio = audio || new AudioContext();
        const tone = audio.createOscillator();
        tone.frequency.value = 880;
        tone.connect(audio.destination);
        tone.start();
        tone.stop(audio.currentTime + 0.12);
    } catch (_) {
        // No sound here: the bell is only a sign, and nothing waits for it.
    }
}

// ---- Visibility: a hidden page is throttled ----

document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
        page.hidden_since = moment_now();
    } else if (page.hidden_since !== null) {
        page.hidden_spans.push([page.hidden_since, moment_now()]);
        page.hidden_since = null;
    }
});

// Whether the page was hidden at any moment of the run between its two clock readings.
function hidden_during(run) {
    const from = page.worker_origin + run.first_stamp * 1000;
    const to = page.worker_origin + run.last_stamp * 1000;
    if (page.hidden_since !== null && page.hidden_since <= to) return true;
    return page.hidden_spans.some(([start, end]) => start <= to && end >= from);
}

function hidden_warning(numbers) {
    if (numbers.length === 0) return '';
    const which = numbers.length === 1 ? `run ${numbers[0]}` : `runs ${numbers.join(', ')}`;
    return `morvel7: warning: the page was hidden during ${which}: a browser slows a page it ` +
           'does not show, so the figure is not the machine\'s; keep the page in view and run ' +
           'again\n';
}

// ---- A series ----

function worker_script() {
    // eslint-disable-next-line no-undef
    const source = `(${morvel7_worker_source.toString()})();`;
    return URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
}

let worker_url = null;

function new_worker() {
    if (worker_url === null) worker_url = worker_script();
    return new Worker(worker_url);
}

function start_series(settings, args) {
    if (page.running) {
        show_fault('a run is in progress: wait for its end, or stop it, before starting another');
        return false;
    }
    show_fault('');
    if (page.worker !== null) page.worker.terminate();
    page.running = true;
    page.waiting = false;
    page.runs = [];
    page.series = null;
    page.series_so_far = null;
    page.exit_status = null;
    page.live = null;
    page.memory_shared = null;
    page.hidden_spans = [];
    if (page.hidden_since !== null) page.hidden_since = moment_now();
    $('text-screen').textContent = '';
    $('result-lines').textContent = '';
    $('warnings').textContent = '';
    update_buttons();
    const count = settings.runs_auto ? `auto (at most ${settings.max_runs})` : settings.runs;
    set_status(`Running: ${settings.warmup} warm-up, ${count} counted. The page stays ` +
               'usable meanwhile.');
    const worker = new_worker();
    page.worker = worker;
    worker.onmessage = (event) => series_message(worker, event.data);
    worker.onerror = (event) => series_failed(worker, event.message || 'the worker failed');
    worker.postMessage({type: 'run', settings: {
        ...settings,
        arguments: args || [],
        user_agent: navigator.userAgent,
        platform: (navigator.userAgentData && navigator.userAgentData.platform) ||
                  (navigator.platform || '').split(' ')[0],
        // "Linux x86_64", "Linux aarch64"; "Win32" and "MacIntel" name no processor.
        machine: (navigator.platform || '').split(' ')[1] || '',
        logical_cpus: navigator.hardwareConcurrency || 0,
        device_memory_gib: navigator.deviceMemory || 0,
        started_utc: new Date().toISOString().replace(/\.\d+Z$/, 'Z'),
    }});
    document.body.dataset.state = 'running';
    page.run_started = performance.now();
    requestAnimationFrame(show_drawing);
    return true;
}

function series_failed(worker, text) {
    if (worker !== page.worker) return;
    page.running = false;
    page.waiting = false;
    write_text(`morvel7: the run stopped: ${text}\n`);
    set_status('The run stopped.');
    document.body.dataset.state = 'ended';
    update_buttons();
}

function result_lines() {
    let text = '';
    for (const run of page.runs) text += `${run.result_text}\n`;
    if (page.series && page.series.summary_line) text += `${page.series.summary_line}\n`;
    return text;
}

function hidden_runs() {
    return page.runs.filter(hidden_during).map((run) => run.number);
}

function series_message(worker, message) {
    if (worker !== page.worker) return;
    switch (message.type) {
        case 'time origin':
            page.worker_origin = message.at;
            break;
        case 'memory':
            page.memory_shared = message.shared;
            break;
        case 'graphics':
            page.raster = message.raster;
            page.live = message.live
                ? new Uint8Array(message.live.memory, message.live.address, raster_bytes)
                : null;
            draw_raster(page.raster);
            document.body.dataset.screen = 'graphics';
            break;
        case 'present':
            // The screen as the run hands it over is the one kept, saved and compared.
            page.live = null;
            page.raster = message.raster;
            draw_raster(page.raster);
            if (message.moment === 'wait') {
                page.waiting = true;
                set_status('The run has ended: press a key or tap the screen to return.');
                document.body.dataset.state = 'waiting';
            }
            break;
        case 'text':
            document.body.dataset.screen = 'text';
            break;
        case 'output':
            write_text(message.text);
            break;
        case 'bell':
            ring_bell();
            break;
        case 'run':
            page.runs.push(message.data);
            $('result-lines').textContent = result_lines();
            set_status(`Running: ${page.runs.length} counted run(s) done.`);
            break;
        case 'series so far':
            page.series_so_far = message.data;
            break;
        case 'series':
            page.series = message.data;
            $('result-lines').textContent = result_lines();
            $('warnings').textContent =
                (page.series.noise_warning || '') + hidden_warning(hidden_runs());
            update_buttons();
            break;
        case 'exit':
            page.running = false;
            page.waiting = false;
            page.exit_status = message.status;
            document.body.dataset.state = 'ended';
            set_status(message.status === 0 ? 'The run has returned to the system.'
                                            : `The program ended with status ${message.status}.`);
            // A hidden span still open at the end counts for the runs already recorded.
            $('warnings').textContent =
                ((page.series && page.series.noise_warning) || '') + hidden_warning(hidden_runs());
            update_buttons();
            break;
        case 'failure':
            series_failed(worker, message.text);
            break;
    }
}

// As Ctrl+C stops a series on the command line: the runs completed are kept, in a record marked
// interrupted, and the run in progress is dropped.
function stop_series() {
    if (!page.running) return;
    page.worker.terminate();
    page.running = false;
    page.live = null;
    if (!page.waiting && page.series_so_far !== null) {
        page.series = page.series_so_far;
        $('result-lines').textContent = result_lines();
        $('warnings').textContent = page.series.noise_warning + hidden_warning(hidden_runs());
    }
    page.waiting = false;
    set_status(`Stopped after ${page.runs.length} counted run(s); the run in progress is dropped.`);
    document.body.dataset.state = 'ended';
    update_buttons();
}

// ---- Keys and taps ----

// `at`: when the page saw the key, on the clock the worker tells a wait's start by.
function send_key(code, at) {
    if (page.worker === null || !page.running) return;
    page.worker.postMessage({type: 'key', code, at});
}

function on_key(event, down) {
    // The form's fields keep their keys; elsewhere every key goes to the program while it runs.
    const target = event.target instanceof Element ? event.target : document.body;
    if (!page.running || target.closest('input, select, textarea, button')) return;
    const known = scan_codes[event.code];
    if (known === undefined) return;
    const [code, extended] = known;
    const at = performance.timeOrigin + event.timeStamp;
    if (extended) send_key(extended_prefix, at);
    send_key(down ? code : code | key_up_bit, at);
    event.preventDefault();
}

document.addEventListener('keydown', (event) => on_key(event, true));
document.addEventListener('keyup', (event) => on_key(event, false));

function on_tap(event) {
    if (!page.running) return;
    const at = performance.timeOrigin + event.timeStamp;
    send_key(tap_key, at);
    send_key(tap_key | key_up_bit, at);
    event.preventDefault();
}

// ---- Files: the record, the screen ----

function save_file(name, type, data) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], {type}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The record of the series as --export-json writes it, with each run marked when the page was
// hidden during it.
function record_text() {
    const record = page.series.record;
    const hidden = hidden_runs();
    record.runs.forEach((run, index) => {
        run.page_hidden = hidden.includes(index + 1);
    });
    record.page_hidden_runs = hidden.length;
    return `${JSON.stringify(record, null, 2)}\n`;
}

function file_stem() {
    const label = page.series.record.label.replace(/[^A-Za-z0-9._-]+/g, '-');
    return `morvel7-${label}`;
}

const crc_table = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const byte of bytes) c = crc_table[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
}

// The screen as a PNG file of the same pixels as --save-screen's: 640x480, 1-bit grey, the
// raster's rows as they stand. The image data is deflated as stored blocks, which every reader
// takes; the file is larger than libpng's, the pixels the same.
function screen_png(raster) {
    const line = row_bytes + 1;  // each row after its filter byte 0
    const image = new Uint8Array(line * screen_height);
    for (let y = 0; y < screen_height; ++y) {
        image.set(raster.subarray(y * row_bytes, (y + 1) * row_bytes), y * line + 1);
    }
    const blocks = [];
    const block = 65535;
    for (let at = 0; at < image.length; at += block) {
        const piece = image.subarray(at, Math.min(at + block, image.length));
        const last = at + block >= image.length ? 1 : 0;
        blocks.push(Uint8Array.of(last, piece.length & 0xFF, piece.length >> 8,
                                  ~piece.length & 0xFF, (~piece.length >> 8) & 0xFF), piece);
    }
    let a = 1, b = 0;
    for (const byte of image) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const adler = ((b << 16) | a) >>> 0;
    const zlib = concat([Uint8Array.of(0x78, 0x01), ...blocks, be32(adler)]);
    const header = new Uint8Array(13);
    header.set(be32(screen_width), 0);
    header.set(be32(screen_height), 4);
    header.set([1, 0, 0, 0, 0], 8);  // 1 bit, greyscale, deflate, filters, no interlace
    return concat([Uint8Array.of(0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A),
                   chunk('IHDR', header), chunk('IDAT', zlib), chunk('IEND', new Uint8Array())]);
}

function be32(value) {
    return Uint8Array.of(value >>> 24, (value >>> 16) & 0xFF, (value >>> 8) & 0xFF, value & 0xFF);
}

function concat(parts) {
    const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
        whole.set(part, at);
        at += part.length;
    }
    return whole;
}

function chunk(type, data) {
    const typed = concat([new TextEncoder().encode(type), data]);
    return concat([be32(data.length), typed, be32(crc32(typed))]);
}

// ---- Comparison ----

async function add_compare_files(files) {
    for (const file of files) {
        page.compare_files.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
    }
    show_compare_files();
    compare_records();
}

function show_compare_files() {
    const list = $('compare-files');
    list.textContent = '';
    page.compare_files.forEach((file, index) => {
        const item = document.createElement('li');
        item.textContent = `${file.name} `;
        const drop = document.createElement('button');
        drop.type = 'button';
        drop.textContent = 'Remove';
        drop.addEventListener('click', () => {
            page.compare_files.splice(index, 1);
            show_compare_files();
            compare_records();
        });
        item.appendChild(drop);
        list.appendChild(item);
    });
}

function compare_records() {
    page.compared = null;
    update_buttons();
    $('compare-faults').textContent = '';
    $('compare-table').textContent = '';
    if (page.compare_files.length === 0) return;
    const worker = new_worker();
    worker.onmessage = (event) => {
        worker.terminate();
        if (event.data.type !== 'compared') {
            $('compare-faults').textContent = `morvel7: the comparison failed: ${event.data.text}`;
            return;
        }
        page.compared = event.data.data;
        $('compare-faults').textContent = page.compared.faults.join('\n');
        $('compare-table').textContent = page.compared.table;
        update_buttons();
    };
    worker.postMessage({type: 'compare', files: page.compare_files,
                        format: $('compare-format').value});
}

// ---- The form ----

function update_buttons() {
    $('start').disabled = page.running;
    $('stop').disabled = !page.running;
    $('save-record').disabled = page.series === null;
    $('save-screen').disabled = page.series === null;
    $('open-report').disabled = page.compared === null || page.compared.page === '';
    $('save-report').disabled = page.compared === null || page.compared.page === '';
    $('max-runs').disabled = $('runs').value.trim() !== 'auto';
}

function wire() {
    $('start').addEventListener('click', () => {
        let settings;
        try {
            settings = settings_of(form_given());
        } catch (fault) {
            show_fault(fault.message);
            return;
        }
        start_series(settings, form_arguments(form_given()));
    });
    $('stop').addEventListener('click', stop_series);
    $('runs').addEventListener('input', update_buttons);
    $('save-record').addEventListener('click', () => {
        save_file(`${file_stem()}.json`, 'application/json', record_text());
    });
    $('save-screen').addEventListener('click', () => {
        save_file(`${file_stem()}.png`, 'image/png', screen_png(page.raster));
    });
    $('screen').addEventListener('pointerdown', on_tap);
    $('compare-pick').addEventListener('change', (event) => {
        add_compare_files(Array.from(event.target.files));
        event.target.value = '';
    });
    $('compare-format').addEventListener('change', compare_records);
    const zone = $('compare-zone');
    zone.addEventListener('dragover', (event) => {
        event.preventDefault();
        zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
        event.preventDefault();
        zone.classList.remove('over');
        add_compare_files(Array.from(event.dataTransfer.files));
    });
    $('open-report').addEventListener('click', () => {
        const view = window.open(URL.createObjectURL(
            new Blob([page.compared.page], {type: 'text/html'})));
        if (view === null) show_fault('the browser did not open the report: save it instead');
    });
    $('save-report').addEventListener('click', () => {
        save_file('morvel7-report.html', 'text/html', page.compared.page);
    });
    window.addEventListener('resize', fit_screen);
}

function begin() {
    // A page opened in the background is hidden from the start, with no change to tell it.
    if (document.hidden) page.hidden_since = moment_now();
    wire();
    fit_screen();
    draw_raster(page.raster);
    document.body.dataset.state = 'idle';
    document.body.dataset.screen = 'text';
    update_buttons();
    let address;
    try {
        address = address_settings();
        const settings = settings_of(address.given);
        if (address.given.runs !== undefined) $('runs').value = address.given.runs;
        if (address.given.warmup !== undefined) $('warmup').value = address.given.warmup;
        if (address.given['max-runs'] !== undefined) {
            $('max-runs').value = address.given['max-runs'];
        }
        if (address.given.label !== undefined) $('label').value = address.given.label;
        update_buttons();
        if (address.start) start_series(settings, address.arguments);
    } catch (fault) {
        show_fault(fault.message);
    }
}

// What the page's own tests read: the state and the screen.
window.morvel7 = {page, record_text, screen_png, settings_of, start_series};

begin();
