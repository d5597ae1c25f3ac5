// Rendering off the page's thread: a KorvaneWorker starts a Worker that holds its own instance of the
// package, and its render() and info() resolve to what the package's functions return (or reject with
// the same errors), while the page goes on. Bundlers follow the Worker's URL below.
function isBytes(value) {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

const errorTypes = { TypeError, RangeError };

export class KorvaneWorker {
  #worker;
  #pending = new Map();
  #nextId = 1;

  constructor() {
    this.#worker = new Worker(new URL("./render.worker.mjs", import.meta.url), { type: "module", name: "korvane" });
    this.#worker.addEventListener("message", (event) => this.#settle(event.data));
    this.#worker.addEventListener("error", (event) => {
      event.preventDefault();
      this.#failAll(new Error(`korvane: the worker failed: ${event.message}`));
    });
  }

  // The sound of a parameter file: { wav, samples, sampleRate, silent }, as render() of the package.
  render(krvaBytes) {
    return this.#ask("render", krvaBytes);
  }

  // What a parameter file holds, as info() of the package.
  info(krvaBytes) {
    return this.#ask("info", krvaBytes);
  }

  // Ends the worker; what was still asked of it is rejected.
  terminate() {
    this.#worker.terminate();
    this.#failAll(new Error("korvane: the worker was terminated"));
  }

  #ask(what, bytes) {
    if (!isBytes(bytes)) {
      return Promise.reject(
        new TypeError("korvane: a parameter file is given as a Uint8Array, an ArrayBuffer or a view"),
      );
    }
    const id = this.#nextId++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      this.#worker.postMessage({ id, what, bytes });
    });
  }

  #settle({ id, result, error }) {
    const pending = this.#pending.get(id);
    if (pending === undefined) return;
    this.#pending.delete(id);
    if (error === undefined) {
      pending.resolve(result);
      return;
    }
    const failure = new (errorTypes[error.name] ?? Error)(error.message);
    if (error.code !== undefined) failure.code = error.code;
    pending.reject(failure);
  }

  #failAll(error) {
    for (const { reject } of this.#pending.values()) reject(error);
    this.#pending.clear();
  }
}
