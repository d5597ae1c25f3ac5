// A worker of the corpus test: renders the corpus entries it is handed with its own instance of the
// package and posts back, per entry, the fingerprint of the WAV and whether the floats are its samples.
import { parentPort, workerData } from "node:worker_threads";
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { render } from "../korvane.mjs";

// FNV-1a 64 of the bytes, as tests/support/sound_hash.h computes it.
export function fnv1a64(bytes) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
  return hash;
}

function floatsAreTheWavSamples(wav, samples) {
  const view = new DataView(wav.buffer, wav.byteOffset, wav.byteLength);
  if (samples.length !== (wav.length - 44) / 2) return false;
  for (let i = 0; i < samples.length; ++i) {
    if (samples[i] !== view.getInt16(44 + 2 * i, true) / 32768) return false;
  }
  return true;
}

if (parentPort !== null) {
  const results = [];
  for (const index of workerData.indexes) {
    const name = `corpus-${String(index).padStart(3, "0")}.krva`;
    const { wav, samples } = render(readFileSync(join(workerData.corpusDir, name)));
    results.push({
      index,
      fingerprint: wav.length === 0 ? 0n : fnv1a64(wav),
      floatsMatch: wav.length === 0 ? samples.length === 0 : floatsAreTheWavSamples(wav, samples),
    });
  }
  parentPort.postMessage(results);
}
