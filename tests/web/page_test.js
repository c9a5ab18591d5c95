// The page in a real browser: Debian's Chromium, headless, driven through its DevTools protocol
// (devtools.js). The page is opened from its file with the network refused, and checked against
// the native program:
//  - a run draws the native final screen (every pixel but the result's digits, which are the
//    run's own time), saves it as a PNG of the same pixels, shows the result as a number and
//    ends on a key, not on one pressed while it drew;
//  - a series of 3 gives 3 results and the summary line, and a tap ends its wait;
//  - the record saved by the page reads back in the native --compare;
//  - records compared in the page give the native table in each form and the native report
//    page, and a bad file its line beside them;
//  - a run during which the page was hidden is marked; a second series cannot start meanwhile;
//    Stop keeps the runs completed;
//  - a wrong option in the address is named as the command line names it;
//  - nothing was fetched from the network;
//  - opened from its file the page says why the screen shows only at the end; served isolated
//    from other origins (scripts/serve-page.py, on the loopback) it shows the screen as the run
//    draws it, the countdown moving from frame to frame, and ends on the native final screen.
// node page_test.js PAGE NATIVE_MORVEL7 RECORDS_FOLDER
'use strict';
const assert = require('assert');
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {launch} = require('./devtools.js');

const [page_file, native_given, records_folder] = process.argv.slice(2);
const native = path.resolve(native_given);
const page_url = `file://${path.resolve(page_file)}`;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'morvel7-page-test-'));

const screen_width = 640, screen_height = 480, row_bytes = 80;
const result_row = 4, cell_height = 16;

// FNV-1a over the raster, as tests/raster_hash.h hashes it.
function raster_hash(raster) {
    let hash = 14695981039346656037n;
    for (const byte of raster) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 1099511628211n);
    return `0x${hash.toString(16).padStart(16, '0')}`;
}

// The raster with the result's row blanked: what every run leaves alike.
function without_result(raster) {
    const copy = Uint8Array.from(raster);
    copy.fill(0, (result_row - 1) * cell_height * row_bytes, result_row * cell_height * row_bytes);
    return copy;
}

// The 1-bit greyscale PNG of --save-screen as the raster's bytes.
function png_raster(file) {
    const data = fs.readFileSync(file);
    const parts = [];
    for (let at = 8; at < data.length;) {
        const length = data.readUInt32BE(at);
        const type = data.toString('latin1', at + 4, at + 8);
        if (type === 'IHDR') {
            assert.deepStrictEqual([data.readUInt32BE(at + 8), data.readUInt32BE(at + 12),
                                    data[at + 16], data[at + 17]], [640, 480, 1, 0], file);
        }
        if (type === 'IDAT') parts.push(data.subarray(at + 8, at + 8 + length));
        at += 12 + length;
    }
    const lines = zlib.inflateSync(Buffer.concat(parts));
    const raster = new Uint8Array(row_bytes * screen_height);
    for (let y = 0; y < screen_height; ++y) {
        const filter = lines[y * (row_bytes + 1)];
        for (let x = 0; x < row_bytes; ++x) {
            const raw = lines[y * (row_bytes + 1) + 1 + x];
            const left = x > 0 ? raster[y * row_bytes + x - 1] : 0;
            const up = y > 0 ? raster[(y - 1) * row_bytes + x] : 0;
            const corner = x > 0 && y > 0 ? raster[(y - 1) * row_bytes + x - 1] : 0;
            const paeth = () => {
                const p = left + up - corner;
                const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
                return a <= b && a <= c ? left : b <= c ? up : corner;
            };
            const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
            raster[y * row_bytes + x] = (raw + predicted) & 0xFF;
        }
    }
    return raster;
}

// The canvas's pixels as a raster, read in the page.
async function canvas_raster(tab) {
    const bytes = await tab.evaluate(`(() => {
        const data = document.getElementById('screen').getContext('2d')
                         .getImageData(0, 0, ${screen_width}, ${screen_height}).data;
        const raster = [];
        for (let i = 0; i < ${row_bytes * screen_height}; ++i) {
            let byte = 0;
            for (let bit = 0; bit < 8; ++bit) byte = (byte << 1) | (data[(i * 8 + bit) * 4] > 127);
            raster.push(byte);
        }
        return raster;
    })()`);
    return Uint8Array.from(bytes);
}

function run_native(args) {
    return execFileSync(native, args, {encoding: 'utf8'});
}

async function open(browser, query, width = 1280) {
    const tab = await browser.open(width, 900);
    await tab.send('Network.enable');
    tab.requests = [];
    browser.listeners.push((message) => {
        if (message.sessionId === tab.sessionId && message.method === 'Network.requestWillBeSent') {
            tab.requests.push(message.params.request.url);
        }
    });
    await tab.goto(`${page_url}${query}`);
    return tab;
}

function fetched_from_network(tab) {
    return tab.requests.filter((url) => !/^(file|data|blob|about):/.test(url));
}

// The page served isolated from other origins, on the loopback: its address.
async function serve_page() {
    const server = spawn('python3', [path.join(__dirname, '../../scripts/serve-page.py'),
                                     page_file, '--port', '0'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    const address = await new Promise((resolve, reject) => {
        server.stdout.once('data', (data) => resolve(data.toString().trim()));
        server.once('exit', (status) => reject(new Error(`serve-page.py ended: ${status}`)));
    });
    return {server, address};
}

const checks = [];
// `served`: the check's browser reaches the page's server on the loopback; the others' browser
// has the network refused.
function check(name, body, {served = false} = {}) {
    checks.push({name, body, served});
}

// The final screen in the canvas against the native one, but for the result's row.
async function check_final_screen(tab) {
    const raster = await canvas_raster(tab);
    execFileSync(native, ['--headless', `--save-screen=${work}/native.png`]);
    const web_hash = raster_hash(without_result(raster));
    const native_hash = raster_hash(without_result(png_raster(`${work}/native.png`)));
    console.log(`  final screen without the result's row: page ${web_hash}, native ${native_hash}`);
    assert.strictEqual(web_hash, native_hash);
    return raster;
}

check('a run draws the native screen, shows its result and ends on a key', async (browser) => {
    const tab = await open(browser, '?start');
    await tab.wait_for('window.morvel7.page.running');
    // From a file the worker's memory is not shared, and the page says why the screen waits.
    await tab.wait_for('document.getElementById("drawing").textContent.includes("isolated")',
                       10000);
    assert.strictEqual(await tab.evaluate('window.morvel7.page.memory_shared'), false);
    // A key pressed while the run draws is not the final wait's.
    await tab.press('KeyB', 'b');
    await tab.wait_for('window.morvel7.page.waiting');
    const raster = await check_final_screen(tab);
    const run = await tab.evaluate('window.morvel7.page.runs[0]');
    assert.match(run.result_text, /^Result: [ -][0-9]*\.?[0-9]+(D[+-][0-9]+)?$/);
    assert.ok(Number.isFinite(run.result_seconds) && run.result_seconds > 0, run.result_text);
    assert.ok((await tab.evaluate('document.getElementById("result-lines").textContent'))
        .includes(run.result_text));
    console.log(`  ${run.result_text} (elapsed ${run.elapsed_seconds.toFixed(3)} s)`);
    // The screen saved by the page has the canvas's pixels.
    await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: work});
    await tab.evaluate('document.getElementById("save-screen").click()');
    const png = `${work}/morvel7-browser.png`;
    for (let i = 0; i < 100 && !fs.existsSync(png); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.strictEqual(raster_hash(png_raster(png)), raster_hash(raster));
    // Still waiting a moment later, then a key ends it and the program returns with status 0.
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.ok(await tab.evaluate('window.morvel7.page.waiting'));
    await tab.press('KeyA', 'a');
    await tab.wait_for('window.morvel7.page.exit_status === 0', 10000);
    assert.deepStrictEqual(fetched_from_network(tab), []);
});

check('a series of 3 gives 3 results, the summary, a record the native --compare reads; a tap ends it',
      async (browser) => {
    const tab = await open(browser, '?runs=3&warmup=1&label=lab&start');
    await tab.wait_for('window.morvel7.page.series !== null', 180000);
    const series = await tab.evaluate('window.morvel7.page.series');
    assert.strictEqual(series.record.runs.length, 3);
    assert.match(series.summary_line, /^Summary: runs=3 median=[0-9.]+ mean=/);
    assert.ok((await tab.evaluate('document.getElementById("result-lines").textContent'))
        .includes(series.summary_line));
    await tab.evaluate('document.getElementById("save-record").click()');
    const saved = `${work}/morvel7-lab.json`;
    for (let i = 0; i < 100 && !fs.existsSync(saved); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const record = JSON.parse(fs.readFileSync(saved, 'utf8'));
    assert.strictEqual(record.edition, 'web');
    assert.strictEqual(record.label, 'lab');
    assert.deepStrictEqual(record.arguments, ['--runs=3', '--warmup=1', '--label=lab']);
    const table = run_native(['--compare', saved]);
    console.log(table.replace(/^/gm, '  '));
    assert.match(table, /lab/);
    // A tap on the screen ends the wait as a key does.
    await tab.tap('#screen');
    await tab.wait_for('window.morvel7.page.exit_status === 0', 10000);
    fs.copyFileSync(saved, `${work}/web-record.json`);
});

check('records compared in the page give the native table; a bad file its own line',
      async (browser) => {
    const tab = await open(browser, '');
    // The page knows its files by their names alone: the native program is given them so too.
    const reference = `${work}/lab-box.json`;
    fs.copyFileSync(path.join(records_folder, 'lab-box.json'), reference);
    const other = `${work}/web-record.json`;
    const bad = `${work}/broken.json`;
    fs.writeFileSync(bad, '{"program": "morvel7", "runs": [');
    const {root} = await tab.send('DOM.getDocument');
    const {nodeId} = await tab.send('DOM.querySelector', {nodeId: root.nodeId,
                                                         selector: '#compare-pick'});
    await tab.send('DOM.setFileInputFiles', {nodeId, files: [reference, bad, other]});
    await tab.wait_for('window.morvel7.page.compared !== null', 30000).catch(async (failure) => {
        throw new Error(`${failure.message}: ${await tab.evaluate(
            'document.getElementById("compare-faults").textContent + " files " + window.morvel7.page.compare_files.length')}`);
    });
    const compared = await tab.evaluate('window.morvel7.page.compared');
    const in_work = {cwd: work, encoding: 'utf8'};
    assert.strictEqual(compared.table,
                       execFileSync(native, ['--compare', 'lab-box.json', 'web-record.json'], in_work));
    let native_fault = '';
    try {
        execFileSync(native, ['--compare', 'broken.json'], {cwd: work, stdio: ['ignore', 'ignore', 'pipe']});
    } catch (failure) {
        native_fault = failure.stderr.toString().trim();
    }
    assert.deepStrictEqual(compared.faults, [native_fault]);
    execFileSync(native, ['--compare', 'lab-box.json', 'web-record.json', '--report=native-report.html'],
                 in_work);
    const native_page = fs.readFileSync(`${work}/native-report.html`, 'utf8');
    assert.strictEqual(compared.page, native_page);
    // Each form of the table as --format writes it.
    for (const format of ['markdown', 'csv', 'json']) {
        await tab.evaluate(`(() => {
            window.morvel7.page.compared = null;
            const select = document.getElementById('compare-format');
            select.value = '${format}';
            select.dispatchEvent(new Event('change'));
        })()`);
        await tab.wait_for('window.morvel7.page.compared !== null', 30000);
        assert.strictEqual(await tab.evaluate('window.morvel7.page.compared.table'),
                           execFileSync(native, ['--compare', `--format=${format}`, 'lab-box.json',
                                                 'web-record.json'], in_work), format);
    }
});

check('a run during which the page was hidden is marked, on the page and in the record',
      async (browser) => {
    const tab = await open(browser, '?runs=2&start');
    await tab.wait_for('window.morvel7.page.running');
    // Another tab in front hides this one, as a tab in the background is.
    const other = await browser.open(800, 600);
    await browser.send('Target.activateTarget', {targetId: other.targetId});
    await tab.wait_for('document.visibilityState === "hidden"', 10000);
    await tab.wait_for('window.morvel7.page.series !== null', 180000);
    await browser.send('Target.activateTarget', {targetId: tab.targetId});
    await tab.wait_for('document.visibilityState === "visible"', 10000);
    const warning = await tab.evaluate('document.getElementById("warnings").textContent');
    assert.match(warning, /the page was hidden during run/);
    const record = JSON.parse(await tab.evaluate('window.morvel7.record_text()'));
    assert.ok(record.runs.some((run) => run.page_hidden), JSON.stringify(record.runs));
    assert.ok(record.page_hidden_runs >= 1);
    // A second series cannot start while this one waits for its key.
    assert.strictEqual(await tab.evaluate('window.morvel7.start_series(' +
                                          'window.morvel7.settings_of({}), [])'), false);
    await tab.press('Space', ' ');
    await tab.wait_for('window.morvel7.page.exit_status === 0', 10000);
});

check('Stop keeps the runs completed, in a record marked interrupted', async (browser) => {
    const tab = await open(browser, '?runs=50&start');
    await tab.wait_for('window.morvel7.page.runs.length >= 1');
    await tab.evaluate('document.getElementById("stop").click()');
    const series = await tab.evaluate('window.morvel7.page.series');
    assert.strictEqual(series.record.interrupted, true);
    assert.ok(series.record.runs.length >= 1 && series.record.runs.length < 50);
    assert.ok(!(await tab.evaluate('window.morvel7.page.running')));
});

check('a wrong option in the address is named as the command line names it', async (browser) => {
    for (const [query, option] of [['?runs=0&start', '--runs=0'], ['?warmup=x', '--warmup=x'],
                                   ['?max-runs=3', '--max-runs=3'], ['?colour=red', '--colour']]) {
        const tab = await open(browser, query);
        const shown = await tab.evaluate('document.getElementById("options-fault").textContent');
        let native_fault = '';
        try {
            execFileSync(native, [option, '--headless'], {stdio: ['ignore', 'ignore', 'pipe']});
        } catch (failure) {
            native_fault = failure.stderr.toString().split('\n')[0];
        }
        assert.strictEqual(shown, native_fault, query);
        assert.ok(!(await tab.evaluate('window.morvel7.page.running')), query);
    }
});

check('served isolated, the page shows the screen as the run draws it', async (browser, address) => {
    const tab = await browser.open(1280, 900);
    await tab.goto(`${address}?start`);
    assert.strictEqual(await tab.evaluate('crossOriginIsolated'), true);
    await tab.wait_for('window.morvel7.page.live !== null', 20000);
    assert.strictEqual(await tab.evaluate('window.morvel7.page.memory_shared'), true);
    // Two of the page's frames a tenth of a second apart, while the run draws: the countdown's
    // row (the fourth text row) and the whole canvas, as texts of their pixels.
    const frames = await tab.evaluate(`(async () => {
        const context = document.getElementById('screen').getContext('2d');
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => {
            const pixels = context.getImageData(0, 0, ${screen_width}, ${screen_height}).data;
            let whole = '';
            for (let i = 0; i < pixels.length; i += 4) whole += pixels[i] > 127 ? '1' : '0';
            const row = ${(result_row - 1) * cell_height * screen_width};
            resolve({countdown: whole.slice(row, row + ${cell_height * screen_width}), whole,
                     live: window.morvel7.page.live !== null});
        }));
        const first = await frame();
        await new Promise((resolve) => setTimeout(resolve, 100));
        const second = await frame();
        return {first, second, text: document.getElementById('drawing').textContent};
    })()`);
    assert.ok(frames.first.live && frames.second.live, 'the run ended before its second frame');
    assert.ok(frames.first.countdown.includes('1'), 'no countdown on the screen while it draws');
    assert.notStrictEqual(frames.first.countdown, frames.second.countdown);
    assert.notStrictEqual(frames.first.whole, frames.second.whole);
    assert.ok(!frames.text.includes('isolated'), frames.text);
    await tab.wait_for('window.morvel7.page.waiting');
    await check_final_screen(tab);
    const run = await tab.evaluate('window.morvel7.page.runs[0]');
    assert.ok(Number.isFinite(run.result_seconds) && run.result_seconds > 0, run.result_text);
    await tab.press('KeyA', 'a');
    await tab.wait_for('window.morvel7.page.exit_status === 0', 10000);
}, {served: true});

(async () => {
    // The network is refused outright: a page that fetched anything would fail its checks.
    const browser = await launch({offline: true});
    let served = null;
    let failed = 0;
    try {
        for (const {name, body, served: needs_server} of checks) {
            const start = Date.now();
            try {
                if (needs_server && served === null) {
                    served = {...(await serve_page()), browser: await launch()};
                }
                if (needs_server) await body(served.browser, served.address);
                else await body(browser);
                console.log(`ok: ${name} (${Date.now() - start} ms)`);
            } catch (failure) {
                ++failed;
                console.log(`FAILED: ${name}\n  ${failure.stack}`);
            }
        }
    } finally {
        await browser.close();
        if (served !== null) {
            await served.browser.close();
            served.server.kill();
        }
        fs.rmSync(work, {recursive: true, force: true});
    }
    console.log(failed === 0 ? 'all page checks passed' : `${failed} page check(s) failed`);
    process.exit(failed === 0 ? 0 : 1);
})();
