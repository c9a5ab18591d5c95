// The worker's driver: the JavaScript half of the web host (`web_host`, which the module reaches
// as Module.web_host) and the messages between the page and the module. It follows the module's
// own script, which defines createMorvel7; the page starts one worker for each series and each
// comparison, so every series starts in a fresh module, as a process would.
//
// Messages from the page: {type: "run", settings}, {type: "key", code, at} (a scan code and the
// moment the page saw it, in milliseconds since the epoch on the monotonic clock),
// {type: "compare", files: [{name, bytes}], format}. To the page: "graphics", "present",
// "time origin", "text", "output", "bell", "run", "series so far", "series", "exit", "compared",
// "failure".
const process_ended = {morvel7_process_ended: true};
let instance = null;
let accept_keys_from = Infinity;  // keys seen before the current wait began are not its own
let key_waiter = null;

function moment_now() {
    return performance.timeOrigin + performance.now();
}

// The raster as it stands: a copy, handed over whole to the page.
function raster_copy(address, bytes) {
    return instance.HEAPU8.slice(address, address + bytes);
}

// Handed over in the instance's settings: the functions that the web host's EM_JS calls reach.
const web_host = {
    process_ended,
    end_process(status) {
        postMessage({type: 'exit', status});
    },
    sound_bell() {
        postMessage({type: 'bell'});
    },
    post(kind, json) {
        postMessage({type: kind, data: JSON.parse(json)});
    },
    show_graphics(address, bytes) {
        const raster = raster_copy(address, bytes);
        postMessage({type: 'graphics', raster}, [raster.buffer]);
    },
    present(address, bytes, moment) {
        const raster = raster_copy(address, bytes);
        postMessage({type: 'present', moment, raster}, [raster.buffer]);
    },
    show_text() {
        postMessage({type: 'text'});
    },
    write_output(text) {
        postMessage({type: 'output', text});
    },
    begin_wait() {
        accept_keys_from = moment_now();
    },
    next_key_event() {
        return new Promise((resolve) => {
            key_waiter = resolve;
        });
    },
};

async function start_run(settings) {
    // The runs' stamps are from this worker's time origin.
    postMessage({type: 'time origin', at: performance.timeOrigin});
    instance = await createMorvel7({web_host, print: () => {}, printErr: () => {}});
    try {
        await instance.ccall('web_run', null, ['string'], [JSON.stringify(settings)], {async: true});
    } catch (thrown) {
        if (thrown !== process_ended) postMessage({type: 'failure', text: String(thrown)});
    }
}

function key_event(code, at) {
    if (instance === null || at < accept_keys_from) return;
    instance._web_key_event(code);
    if (key_waiter !== null) {
        const waiter = key_waiter;
        key_waiter = null;
        waiter();
    }
}

async function compare(files, format) {
    instance = await createMorvel7({web_host, print: () => {}, printErr: () => {}});
    instance._web_compare_begin();
    for (const file of files) {
        const name = instance.allocateUTF8(file.name);
        const bytes = instance._malloc(Math.max(file.bytes.length, 1));
        instance.HEAPU8.set(file.bytes, bytes);
        instance._web_compare_add(name, bytes, file.bytes.length);
        instance._free(bytes);
        instance._free(name);
    }
    const answer = instance.ccall('web_compare_end', 'string', ['string'], [format]);
    postMessage({type: 'compared', data: JSON.parse(answer)});
}

onmessage = (event) => {
    const message = event.data;
    if (message.type === 'run') {
        start_run(message.settings);
    } else if (message.type === 'key') {
        key_event(message.code, message.at);
    } else if (message.type === 'compare') {
        compare(message.files, message.format).catch(
            (thrown) => postMessage({type: 'failure', text: String(thrown)}));
    }
};
