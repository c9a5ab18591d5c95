// The whole run in a browser against the native program, on the same machine in one sitting:
// pairs of runs, each pair a native run (morvel7 --headless --print-elapsed) and a run of the
// page in headless Chromium, their order alternated from pair to pair so that a drift of the
// machine's speed falls on both alike. Each figure is the interval between the run's two clock
// readings on a monotonic clock: the native "Elapsed:" line, and the page's elapsed_seconds
// (performance.now in the worker). Prints every pair and its ratio, then the medians.
//
// node bench/web_vs_native.js [--served] [PAIRS] [WARMUP] [PAGE] [NATIVE]
//   default: 10 pairs, no warm-up run, build/web/morvel7.html, build/release/morvel7. With
//   WARMUP, each side makes that many runs first in the same process or page (--warmup), and the
//   run timed is the one after them: in the browser the first run of a page also waits for the
//   engine's faster code of the module, which it makes while the run goes on. Pin it to cores with
//   taskset (`taskset -c 2,3 node bench/web_vs_native.js`): the browser and the native program
//   inherit them. With --served the page is served isolated from other origins on the loopback
//   (scripts/serve-page.py) rather than opened from its file, so that it shows the screen at each
//   of its frames while the run draws: the figure then includes whatever that presenting costs.
'use strict';
const {execFileSync, spawn} = require('child_process');
const path = require('path');
const {launch} = require('../tests/web/devtools.js');

const served = process.argv.includes('--served');
const given = process.argv.slice(2).filter((argument) => argument !== '--served');
const pairs = Number(given[0] || 10);
const warmup = Number(given[1] || 0);
const page = path.resolve(given[2] || 'build/web/morvel7.html');
const native = path.resolve(given[3] || 'build/release/morvel7');
let page_address = `file://${page}`;

function native_run() {
    const output = execFileSync(native, ['--headless', '--print-elapsed', `--warmup=${warmup}`],
                                {encoding: 'utf8'});
    const elapsed = /Elapsed: ([0-9.]+) s/.exec(output);
    if (elapsed === null) throw new Error(`no elapsed time in: ${output}`);
    return Number(elapsed[1]);
}

async function web_run(browser) {
    const tab = await browser.open(1280, 900);
    await tab.goto(`${page_address}?warmup=${warmup}&start`);
    await tab.wait_for('window.morvel7.page.waiting');
    const run = await tab.evaluate('window.morvel7.page.runs[0]');
    if (served && !(await tab.evaluate('window.morvel7.page.memory_shared'))) {
        throw new Error('the page served is not isolated: its memory is not shared');
    }
    await tab.press('Space', ' ');
    await tab.wait_for('window.morvel7.page.exit_status === 0', 10000);
    await browser.send('Target.closeTarget', {targetId: tab.targetId});
    return run.elapsed_seconds;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

(async () => {
    let server = null;
    if (served) {
        server = spawn('python3', [path.join(__dirname, '../scripts/serve-page.py'), page,
                                   '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
        page_address = await new Promise((resolve) => {
            server.stdout.once('data', (data) => resolve(data.toString().trim()));
        });
    }
    const browser = await launch();
    const natives = [], webs = [], ratios = [];
    try {
        // One of each first, not counted: the browser's first page and the files' first reads.
        native_run();
        await web_run(browser);
        console.log('pair  native s   web s      web/native');
        for (let pair = 1; pair <= pairs; ++pair) {
            let native_seconds, web_seconds;
            if (pair % 2) {
                native_seconds = native_run();
                web_seconds = await web_run(browser);
            } else {
                web_seconds = await web_run(browser);
                native_seconds = native_run();
            }
            natives.push(native_seconds);
            webs.push(web_seconds);
            ratios.push(web_seconds / native_seconds);
            console.log(`${String(pair).padStart(4)}  ${native_seconds.toFixed(4)}    ` +
                        `${web_seconds.toFixed(4)}     ${(web_seconds / native_seconds).toFixed(3)}`);
        }
    } finally {
        await browser.close();
        if (server !== null) server.kill();
    }
    console.log(`median native ${median(natives).toFixed(4)} s, web ${median(webs).toFixed(4)} s; ` +
                `ratio of the medians ${(median(webs) / median(natives)).toFixed(3)}, ` +
                `median of the pairs' ratios ${median(ratios).toFixed(3)}`);
})();
