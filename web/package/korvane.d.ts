// Types of the package korvane: its ES module entries (node and browser). korvane.d.cts, made from this
// file by the build, types require("korvane").

/** A parameter file's bytes (.krva). */
export type ParameterFileBytes = Uint8Array | ArrayBuffer | ArrayBufferView;

/** The sound of a parameter file, as `korvane render` writes it. */
export interface RenderResult {
  /** The WAV file: a 44-byte header, mono 16-bit at 44100 Hz, silence at both ends trimmed. Empty when silent. */
  wav: Uint8Array;
  /** The same samples as floats, each 16-bit sample divided by 32768. */
  samples: Float32Array;
  sampleRate: 44100;
  /** The sound is silent: the command line writes no file for it. */
  silent: boolean;
}

export type KindIdentifier =
  | "sample"
  | "swing"
  | "explosion"
  | "magic"
  | "wood"
  | "metal"
  | "electric"
  | "fire"
  | "vol"
  | "rv"
  | "eq";

export interface ElementInfo {
  /** The kind as programs write it ("swing"). */
  kind: KindIdentifier;
  /** The kind as the editor shows it ("Swing"). */
  kindName: string;
  /** Start on the timeline, 0 … 799 units of 2.5 ms. */
  start: number;
  /** Length, 1 … 800 timeline units. */
  length: number;
  /** Row: higher rows are mixed first. */
  row: number;
  muted: boolean;
  /** The parameters the kind uses, by name ("volume", "seed", "pitch_spread_a", …): 0 … 200000. */
  params: Record<string, number>;
  /** p0 … p13 as stored. */
  values: number[];
}

export interface DocumentInfo {
  elements: ElementInfo[];
  /** Frames of the trimmed sound. */
  frames: number;
  seconds: number;
  sampleRate: 44100;
}

/** What render() and info() throw for bytes that are not a whole parameter file. */
export interface KorvaneError extends Error {
  /** The C library's result code (negative). */
  code: number;
}

/** The part of a Web Audio context that play() and toAudioBuffer() use; an AudioContext is one. */
export interface AudioContextLike<Buffer = unknown, Source = unknown> {
  readonly state: string;
  resume(): Promise<void>;
  createBuffer(numberOfChannels: number, length: number, sampleRate: number): Buffer;
  createBufferSource(): Source;
  readonly destination: unknown;
}

/** The sound of a parameter file. Throws a KorvaneError with the command line's reason for damaged or
 * foreign bytes, and a TypeError for what is no bytes. */
export function render(krvaBytes: ParameterFileBytes): RenderResult;
/** The elements of a parameter file, and how long its sound lasts. Throws as render() does. */
export function info(krvaBytes: ParameterFileBytes): DocumentInfo;
/** The version of the sound core, "MAJOR.MINOR.PATCH". */
export function version(): string;
/** The sound as an AudioBuffer of audioContext (which resamples it to its own rate); null when silent. */
export function toAudioBuffer<Buffer>(krvaBytes: ParameterFileBytes, audioContext: AudioContextLike<Buffer>): Buffer | null;
/** Plays the sound through Web Audio (a new AudioContext when none is given); resolves to the playing
 * source node, or null when silent. Rejects where there is no Web Audio (node). */
export function play<Source = unknown>(
  krvaBytes: ParameterFileBytes,
  audioContext?: AudioContextLike<unknown, Source>,
): Promise<Source | null>;

export const SAMPLE_RATE: 44100;
/** The longest sound: two seconds. */
export const MAX_FRAMES: 88200;
/** The longest parameter file; bytes past it are never read. */
export const PARAMETER_FILE_MAX_BYTES: 3175422;

// [default export]
declare const korvane: {
  render: typeof render;
  info: typeof info;
  version: typeof version;
  toAudioBuffer: typeof toAudioBuffer;
  play: typeof play;
  SAMPLE_RATE: typeof SAMPLE_RATE;
  MAX_FRAMES: typeof MAX_FRAMES;
  PARAMETER_FILE_MAX_BYTES: typeof PARAMETER_FILE_MAX_BYTES;
};
export default korvane;
