// A small client of Chromium's DevTools protocol over --remote-debugging-pipe: the browser reads
// JSON messages ending in a NUL byte on its descriptor 3 and writes its own on descriptor 4. No
// package is needed. Chromium is found on PATH (chromium, chromium-browser, google-chrome) or
// in $CHROMIUM.
'use strict';
const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function find_chromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
        } catch (_) {
            // not this one
        }
    }
    throw new Error('no Chromium on PATH: install Debian\'s chromium, or set CHROMIUM');
}

// Starts a headless Chromium with a fresh profile; `offline`: its network refused outright.
async function launch({offline = false} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morvel7-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--no-first-run',
                  '--disable-quic', '--disable-dev-shm-usage', '--remote-debugging-pipe',
                  `--user-data-dir=${profile}`];
    // The sandbox cannot start as root; the project's users are not root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    if (offline) args.push('--proxy-server=http://127.0.0.1:9', '--proxy-bypass-list=<-loopback>');
    const child = spawn(find_chromium(), args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    let stderr = '';
    child.stderr.on('data', (data) => { stderr += data; });
    const browser = new Browser(child, profile, () => stderr);
    await browser.send('Target.setDiscoverTargets', {discover: true});
    return browser;
}

class Browser {
    constructor(child, profile, stderr) {
        this.child = child;
        this.profile = profile;
        this.stderr = stderr;
        this.next_id = 1;
        this.pending = new Map();
        this.listeners = [];
        let buffered = Buffer.alloc(0);
        child.stdio[4].on('data', (data) => {
            buffered = Buffer.concat([buffered, data]);
            let end;
            while ((end = buffered.indexOf(0)) >= 0) {
                const message = JSON.parse(buffered.subarray(0, end).toString());
                buffered = buffered.subarray(end + 1);
                this.receive(message);
            }
        });
        this.exited = new Promise((resolve) => child.on('exit', resolve));
    }

    receive(message) {
        if (message.id !== undefined && this.pending.has(message.id)) {
            const {resolve, reject, method} = this.pending.get(message.id);
            this.pending.delete(message.id);
            if (message.error) reject(new Error(`${method}: ${message.error.message}`));
            else resolve(message.result);
            return;
        }
        for (const listener of [...this.listeners]) listener(message);
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.next_id++;
        const message = {id, method, params};
        if (sessionId) message.sessionId = sessionId;
        this.child.stdio[3].write(JSON.stringify(message) + '\0');
        return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject, method}));
    }

    // The next event named `method` (of `sessionId`) for which `accept` holds.
    event(method, sessionId, accept = () => true, timeout_ms = 60000) {
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                this.listeners = this.listeners.filter((l) => l !== listener);
                reject(new Error(`no ${method} within ${timeout_ms} ms`));
            }, timeout_ms);
            const listener = (message) => {
                if (message.method !== method || message.sessionId !== sessionId) return;
                if (!accept(message.params)) return;
                clearTimeout(timer);
                this.listeners = this.listeners.filter((l) => l !== listener);
                resolve(message.params);
            };
            this.listeners.push(listener);
        });
    }

    // A new tab of `width` x `height` CSS pixels, `scale` device pixels each, attached; returns a
    // Page.
    async open(width = 1280, height = 900, scale = 1) {
        const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
        const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
        const tab = new Page(this, sessionId, targetId);
        await tab.send('Page.enable');
        await tab.send('Runtime.enable');
        await tab.send('Emulation.setDeviceMetricsOverride',
                       {width, height, deviceScaleFactor: scale, mobile: width < 600});
        return tab;
    }

    async close() {
        try {
            await Promise.race([this.send('Browser.close'), this.exited]);
        } catch (_) {
            this.child.kill();
        }
        await this.exited;
        fs.rmSync(this.profile, {recursive: true, force: true});
    }
}

class Page {
    constructor(browser, sessionId, targetId) {
        this.browser = browser;
        this.sessionId = sessionId;
        this.targetId = targetId;
        this.console = [];
        browser.listeners.push((message) => {
            if (message.sessionId !== sessionId) return;
            if (message.method === 'Runtime.exceptionThrown') {
                this.console.push(`exception: ${JSON.stringify(message.params.exceptionDetails)}`);
            } else if (message.method === 'Runtime.consoleAPICalled') {
                this.console.push(message.params.args.map((a) => a.value).join(' '));
            }
        });
    }

    send(method, params = {}) {
        return this.browser.send(method, params, this.sessionId);
    }

    async goto(url) {
        const loaded = this.browser.event('Page.loadEventFired', this.sessionId);
        await this.send('Page.navigate', {url});
        await loaded;
    }

    // The value of a JavaScript expression in the page (awaited when it is a promise).
    async evaluate(expression) {
        const {result, exceptionDetails} = await this.send('Runtime.evaluate', {
            expression, awaitPromise: true, returnByValue: true});
        if (exceptionDetails) {
            throw new Error(`${expression}: ${exceptionDetails.exception
                ? exceptionDetails.exception.description : exceptionDetails.text}`);
        }
        return result.value;
    }

    // Waits until `expression` is true in the page, looking every 20 ms.
    async wait_for(expression, timeout_ms = 120000) {
        const until = Date.now() + timeout_ms;
        for (;;) {
            if (await this.evaluate(`Boolean(${expression})`)) return;
            if (Date.now() > until) throw new Error(`not within ${timeout_ms} ms: ${expression}`);
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
    }

    // A key going down and up, as the keyboard sends it (`code` as KeyboardEvent.code names it).
    async press(code, key) {
        for (const type of ['keyDown', 'keyUp']) {
            await this.send('Input.dispatchKeyEvent', {type, code, key, windowsVirtualKeyCode: 0});
        }
    }

    // A tap (a touch going down and up) at the middle of the element `selector` names.
    async tap(selector) {
        const box = await this.evaluate(`(() => {
            const rect = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
            return {x: rect.x + rect.width / 2, y: rect.y + rect.height / 2};
        })()`);
        await this.send('Emulation.setTouchEmulationEnabled', {enabled: true});
        for (const type of ['touchStart', 'touchEnd']) {
            await this.send('Input.dispatchTouchEvent',
                            {type, touchPoints: type === 'touchStart' ? [box] : []});
        }
    }

    async screenshot(file) {
        const {data} = await this.send('Page.captureScreenshot', {format: 'png',
                                                                 captureBeyondViewport: true});
        fs.writeFileSync(file, Buffer.from(data, 'base64'));
    }
}

module.exports = {launch};
