// The worker's driver: the JavaScript half of the web host (`web_host`, which the module reaches
// as Module.web_host) and the messages between the page and the module. It follows the module's
// own script, which defines createMorvel7; the page starts one worker for each series and each
// comparison, so every series starts in a fresh module, as a process would.
//
// Messages from the page: {type: "run", settings}, {type: "key", code, at} (a scan code and the
// moment the page saw it, in milliseconds since the epoch on the monotonic clock),
// {type: "compare", files: [{name, bytes}], format}. To the page: "graphics" (with the raster's
// place in the module's memory where that memory is shared), "present", "time origin", "memory"
// (whether it is shared), "text", "output", "bell", "run", "series so far", "series", "exit",
// "compared", "failure".
const process_ended = {morvel7_process_ended: true};
let instance = null;
let memory_shared = false;  // the run's memory is the page's to read as well
let accept_keys_from = Infinity;  // keys seen before the current wait began are not its own
let key_waiter = null;

function moment_now() {
    return performance.timeOrigin + performance.now();
}

// The raster as it stands: a copy, handed over whole to the page.
function raster_copy(address, bytes) {
    return instance.HEAPU8.slice(address, address + bytes);
}

// The module's WebAssembly (morvel7_wasm_base64, put before this script by the page's assembly),
// its memory marked shared when `shared`: the same module then runs on a SharedArrayBuffer, which
// the page reads the raster from while the run draws. Only the memory's flags change (defined,
// with a maximum: 0x01 to 0x03), so every code offset stays as built. Returns null when the
// module's memory is not as this expects.
function module_binary(shared) {
    const text = atob(morvel7_wasm_base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    if (!shared) return bytes;
    const leb = (at) => {
        let value = 0, shift = 0, byte;
        do {
            byte = bytes[at++];
            value += (byte & 0x7F) * 2 ** shift;
            shift += 7;
        } while (byte & 0x80);
        return [value, at];
    };
    for (let at = 8; at < bytes.length;) {
        const [size, body] = leb(at + 1);
        if (bytes[at] === 5) {
            const [count, limits] = leb(body);
            if (count !== 1 || bytes[limits] !== 0x01) return null;
            bytes[limits] = 0x03;
            return bytes;
        }
        at = body + size;
    }
    return null;
}

// The engine's TextDecoder takes no view of shared memory: the module's texts, read from its
// memory, are copied first when it is shared. (This stands for the global one in the module's
// script, which comes first in the same function.)
const TextDecoder = class extends self.TextDecoder {
    decode(view, options) {
        const shared = typeof SharedArrayBuffer !== 'undefined' && view &&
                       view.buffer instanceof SharedArrayBuffer;
        return super.decode(shared ? view.slice() : view, options);
    }
};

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
    // With the raster's place in the shared memory, where the page may read it as it is drawn.
    show_graphics(address, bytes) {
        const raster = raster_copy(address, bytes);
        const live = memory_shared ? {memory: instance.HEAPU8.buffer, address} : null;
        postMessage({type: 'graphics', raster, live}, [raster.buffer]);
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

// A fresh instance of the module; its memory shared when `shared` and the engine allows it, else
// as built.
async function new_instance(shared) {
    const settings = {web_host, print: () => {}, printErr: () => {}};
    const binary = shared ? module_binary(true) : null;
    if (binary !== null) {
        try {
            instance = await createMorvel7({...settings, wasmBinary: binary});
            memory_shared = instance.HEAPU8.buffer instanceof SharedArrayBuffer;
            return;
        } catch (_) {
            // No shared memory here (an engine that refuses its reservation): as built.
        }
    }
    memory_shared = false;
    instance = await createMorvel7({...settings, wasmBinary: module_binary(false)});
}

async function start_run(settings) {
    // The runs' stamps are from this worker's time origin.
    postMessage({type: 'time origin', at: performance.timeOrigin});
    // Only a page isolated from other origins may share memory with its worker.
    await new_instance(self.crossOriginIsolated === true);
    postMessage({type: 'memory', shared: memory_shared});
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
    await new_instance(false);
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
