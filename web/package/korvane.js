// Korvane's renderer for JavaScript: a parameter file (.krva) in, its sound out, with the bytes of
// `korvane render`. The sound core runs as WebAssembly on the calling thread.
import createKorvaneModule from "./korvane_wasm.mjs";

const wasm = await createKorvaneModule();

const SampleRate = 44100;
const MaxFrames = 88200;           // two seconds at 44100 Hz: the longest sound
const WavMaxBytes = 44 + 2 * MaxFrames;
const ParamCount = 14;
const Success = 0;
const Silent = -12;
const BufferTooSmall = -3;

const sizeOfPointer = 4;           // wasm32: pointers and size_t are 32 bits
const sizeOfElement = 5 * 4;       // korvane_element: kind, start, length, row, muted

// [SECTION] Memory of the module

function allocate(bytes) {
  const address = wasm._malloc(Math.max(bytes, 1));
  if (address === 0) throw new Error("korvane: not enough memory");
  return address;
}

// The heap as it is now: growing memory replaces the views.
const bytesView = () => wasm.HEAPU8;
const wordsView = () => wasm.HEAP32;

function readU32(address) {
  return wasm.HEAPU32[address >>> 2];
}

// Runs work(scratch) with `bytes` of scratch memory that is freed afterwards.
function withScratch(bytes, work) {
  const address = allocate(bytes);
  try {
    return work(address);
  } finally {
    wasm._free(address);
  }
}

// [SECTION] The one context

// The caller's thread only: no SharedArrayBuffer is needed, and the samples are the same as on any
// number of threads.
const context = withScratch(2 * sizeOfPointer, (scratch) => {
  wordsView()[scratch >>> 2] = 1;  // korvane_context_config.thread_count
  const result = wasm._korvane_context_init(scratch, scratch + sizeOfPointer);
  if (result !== Success) throw new Error(`korvane: ${describe(result)}`);
  return readU32(scratch + sizeOfPointer);
});

function describe(result) {
  return wasm.UTF8ToString(wasm._korvane_result_description(result));
}

// An Error with the reason the command line would give, and the C library's result code.
function failure(result) {
  const reason = wasm.UTF8ToString(wasm._korvane_context_error(context)) || describe(result);
  const error = new Error(reason);
  error.code = result;
  return error;
}

function check(result) {
  if (result !== Success) throw failure(result);
}

function asBytes(krvaBytes) {
  if (krvaBytes instanceof Uint8Array) return krvaBytes;
  if (krvaBytes instanceof ArrayBuffer) return new Uint8Array(krvaBytes);
  if (ArrayBuffer.isView(krvaBytes))
    return new Uint8Array(krvaBytes.buffer, krvaBytes.byteOffset, krvaBytes.byteLength);
  throw new TypeError("korvane: a parameter file is given as a Uint8Array, an ArrayBuffer or a view");
}

// Replaces the context's document with the file's; damaged bytes throw and change nothing.
function open(krvaBytes) {
  const bytes = asBytes(krvaBytes);
  withScratch(bytes.length, (address) => {
    bytesView().set(bytes, address);
    check(wasm._korvane_open_memory(context, address, bytes.length));
  });
}

// Calls fill(buffer, capacity, countAddress) on a buffer of `capacity` items of itemBytes each and
// copies out the items it reports; a silent sound gives an empty copy.
function renderInto(fill, capacity, itemBytes, View) {
  return withScratch(capacity * itemBytes + sizeOfPointer, (buffer) => {
    const countAddress = buffer + capacity * itemBytes;
    const result = fill(context, buffer, capacity, countAddress);
    if (result === Silent) return new View(0);
    if (result === BufferTooSmall) throw new Error("korvane: the output outgrew its buffer");
    check(result);
    const count = readU32(countAddress);
    return new View(wasm.HEAPU8.buffer.slice(buffer, buffer + count * itemBytes));
  });
}

// [SECTION] The API

// The sound of a parameter file: `wav` holds the bytes `korvane render` writes (a 44-byte header,
// mono 16-bit at 44100 Hz, silence at both ends trimmed), `samples` the same samples as floats
// (each 16-bit sample / 32768). A silent sound gives empty arrays and `silent: true`, as the command
// line writes no file for it. Damaged or foreign bytes throw an Error whose message says why
// ("damaged parameter file (ends inside the element arrays)") and whose `code` is the C library's.
export function render(krvaBytes) {
  open(krvaBytes);
  const wav = renderInto(wasm._korvane_render_wav, WavMaxBytes, 1, Uint8Array);
  const samples = renderInto(wasm._korvane_render_f32, MaxFrames, 4, Float32Array);
  return { wav, samples, sampleRate: SampleRate, silent: wav.length === 0 };
}

function elementAt(index) {
  return withScratch(sizeOfElement + 4, (address) => {
    check(wasm._korvane_get_element(context, index, address));
    const [kind, start, length, row, muted] = wasm.HEAP32.subarray(address >>> 2, (address >>> 2) + 5);
    const params = {};
    const unnamed = [];
    for (let param = 0; param < ParamCount; ++param) {
      check(wasm._korvane_get_param(context, index, param, address + sizeOfElement));
      const value = wasm.HEAP32[(address + sizeOfElement) >>> 2];
      const name = wasm._korvane_param_identifier(kind, param);
      if (name !== 0) params[wasm.UTF8ToString(name)] = value;
      unnamed.push(value);
    }
    return {
      kind: wasm.UTF8ToString(wasm._korvane_kind_identifier(kind)),
      kindName: wasm.UTF8ToString(wasm._korvane_kind_name(kind)),
      start, length, row, muted: muted !== 0,
      params,          // the parameters the kind uses, by name
      values: unnamed, // p0 … p13 as stored
    };
  });
}

// What a parameter file holds: its elements (kind, place on the timeline, parameters) and how long
// its trimmed sound lasts. Damaged bytes throw as in render.
export function info(krvaBytes) {
  open(krvaBytes);
  const count = withScratch(4, (address) => {
    check(wasm._korvane_element_count(context, address));
    return wasm.HEAP32[address >>> 2];
  });
  const elements = [];
  for (let index = 0; index < count; ++index) elements.push(elementAt(index));
  const frames = renderInto(wasm._korvane_render_f32, MaxFrames, 4, Float32Array).length;
  return { elements, frames, seconds: frames / SampleRate, sampleRate: SampleRate };
}

export function version() {
  return wasm.UTF8ToString(wasm._korvane_version_string());
}

// In a browser: the sound of a parameter file as an AudioBuffer of the given AudioContext (which
// resamples it to its own rate when it plays). null for a silent sound.
export function toAudioBuffer(krvaBytes, audioContext) {
  const { samples } = render(krvaBytes);
  if (samples.length === 0) return null;
  const buffer = audioContext.createBuffer(1, samples.length, SampleRate);
  buffer.copyToChannel(samples, 0);
  return buffer;
}

// In a browser: plays a parameter file through Web Audio, on `audioContext` (one is made when none is
// given; browsers let it sound only after a user's gesture). Resolves to the playing source node, or
// null for a silent sound.
export async function play(krvaBytes, audioContext = new AudioContext()) {
  if (audioContext.state === "suspended") await audioContext.resume();
  const buffer = toAudioBuffer(krvaBytes, audioContext);
  if (buffer === null) return null;
  const source = audioContext.createBufferSource();
  source.buffer = buffer;
  source.connect(audioContext.destination);
  source.start();
  return source;
}
