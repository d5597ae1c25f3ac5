// The package's API over one instance of the WebAssembly module: bindKorvane(wasm, platform) gives the
// functions every entry exports. The build writes this text into each entry (korvane.cjs for node,
// browser.mjs for pages and workers), so both speak through one body of code; it holds no import or
// export of its own. The sound core runs on the calling thread, with the bytes of `korvane render`.

// eslint-disable-next-line no-unused-vars
function bindKorvane(wasm, platform) {
  const SampleRate = 44100;
  const MaxFrames = 88200; // two seconds at 44100 Hz: the longest sound
  const WavMaxBytes = 44 + 2 * MaxFrames;
  // The longest parameter file (three elements with the largest sample blocks); nothing past it is
  // part of the file, and the C library reads no further.
  const ParameterFileMaxBytes = 3175422;
  const ParamCount = 14;
  const Success = 0;
  const BufferTooSmall = -3;

  const sizeOfPointer = 4; // wasm32: pointers and size_t are 32 bits
  const sizeOfConfig = 8; // korvane_context_config: struct_size (size_t), thread_count (int)
  const sizeOfElement = 5 * 4; // korvane_element: kind, start, length, row, muted

  // [SECTION] Memory of the module

  function allocate(bytes) {
    const address = wasm._malloc(Math.max(bytes, 1));
    if (address === 0) throw new Error("korvane: not enough memory");
    return address;
  }

  // The heap as it is now: growing memory replaces the views.
  const readU32 = (address) => wasm.HEAPU32[address >>> 2];
  const readI32 = (address) => wasm.HEAP32[address >>> 2];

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

  function describe(result) {
    return wasm.UTF8ToString(wasm._korvane_result_description(result));
  }

  // The caller's thread only: no SharedArrayBuffer is needed, and the samples are the same as on any
  // number of threads.
  const context = withScratch(sizeOfConfig + sizeOfPointer, (scratch) => {
    wasm.HEAPU32[scratch >>> 2] = sizeOfConfig;
    wasm.HEAP32[(scratch + 4) >>> 2] = 1;
    const result = wasm._korvane_context_init(scratch, scratch + sizeOfConfig);
    if (result !== Success) throw new Error(`korvane: ${describe(result)}`);
    return readU32(scratch + sizeOfConfig);
  });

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

  // Replaces the context's document with the file's; damaged bytes throw and change nothing. Of a
  // longer input only what a parameter file can reach is copied into the module's memory.
  function open(krvaBytes) {
    const whole = asBytes(krvaBytes);
    const bytes = whole.length > ParameterFileMaxBytes ? whole.subarray(0, ParameterFileMaxBytes) : whole;
    withScratch(bytes.length, (address) => {
      wasm.HEAPU8.set(bytes, address);
      check(wasm._korvane_open_memory(context, address, bytes.length));
    });
  }

  // Calls fill(context, buffer, capacity, countAddress) on a buffer of `capacity` items of itemBytes
  // each and copies out the items it reports; a silent sound gives an empty copy.
  function renderInto(fill, capacity, itemBytes, View) {
    return withScratch(capacity * itemBytes + sizeOfPointer, (buffer) => {
      const countAddress = buffer + capacity * itemBytes;
      const result = fill(context, buffer, capacity, countAddress);
      if (result === BufferTooSmall) throw new Error("korvane: the output outgrew its buffer");
      check(result);
      const count = readU32(countAddress);
      return new View(wasm.HEAPU8.buffer.slice(buffer, buffer + count * itemBytes));
    });
  }

  // [SECTION] The API

  function render(krvaBytes) {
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
      const values = [];
      for (let param = 0; param < ParamCount; ++param) {
        check(wasm._korvane_get_param(context, index, param, address + sizeOfElement));
        const value = readI32(address + sizeOfElement);
        const name = wasm._korvane_param_identifier(kind, param);
        if (name !== 0) params[wasm.UTF8ToString(name)] = value;
        values.push(value);
      }
      return {
        kind: wasm.UTF8ToString(wasm._korvane_kind_identifier(kind)),
        kindName: wasm.UTF8ToString(wasm._korvane_kind_name(kind)),
        start,
        length,
        row,
        muted: muted !== 0,
        params, // the parameters the kind uses, by name
        values, // p0 … p13 as stored
      };
    });
  }

  function info(krvaBytes) {
    open(krvaBytes);
    const count = withScratch(4, (address) => {
      check(wasm._korvane_element_count(context, address));
      return readI32(address);
    });
    const elements = [];
    for (let index = 0; index < count; ++index) elements.push(elementAt(index));
    const frames = renderInto(wasm._korvane_render_f32, MaxFrames, 4, Float32Array).length;
    return { elements, frames, seconds: frames / SampleRate, sampleRate: SampleRate };
  }

  function version() {
    return wasm.UTF8ToString(wasm._korvane_version_string());
  }

  function toAudioBuffer(krvaBytes, audioContext) {
    const { samples } = render(krvaBytes);
    if (samples.length === 0) return null;
    const buffer = audioContext.createBuffer(1, samples.length, SampleRate);
    buffer.copyToChannel(samples, 0);
    return buffer;
  }

  async function play(krvaBytes, audioContext) {
    if (audioContext === undefined) {
      if (typeof AudioContext === "undefined") {
        throw new Error(
          `korvane: play() needs Web Audio, which ${platform.name} does not have; ` +
            "render() gives the WAV bytes and the samples to play another way",
        );
      }
      audioContext = new AudioContext();
    }
    if (audioContext.state === "suspended") await audioContext.resume();
    const buffer = toAudioBuffer(krvaBytes, audioContext);
    if (buffer === null) return null;
    const source = audioContext.createBufferSource();
    source.buffer = buffer;
    source.connect(audioContext.destination);
    source.start();
    return source;
  }

  return {
    render,
    info,
    version,
    toAudioBuffer,
    play,
    SAMPLE_RATE: SampleRate,
    MAX_FRAMES: MaxFrames,
    PARAMETER_FILE_MAX_BYTES: ParameterFileMaxBytes,
  };
}
