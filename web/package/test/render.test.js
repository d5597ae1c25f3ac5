// The package renders every corpus composition to the pinned bytes of the native build, its floats are
// the WAV's samples, and every damaged or foreign file is refused with the command line's reason.
//   KORVANE_SOURCE_DIR   the source tree (fingerprints, fixtures)
//   KORVANE_CORPUS_DIR   the corpus as files (korvane_write_corpus DIR)
//   KORVANE_EXECUTABLE   the native executable, whose renders of the fixtures the package must equal
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { availableParallelism, tmpdir } from "node:os";
import { join } from "node:path";
import { Worker } from "node:worker_threads";

import { info, render } from "../korvane.mjs";

function required(name) {
  const value = process.env[name];
  assert.ok(value, `${name} is not set (scripts/web sets it)`);
  return value;
}

const sourceDir = required("KORVANE_SOURCE_DIR");
const fixtureDir = join(sourceDir, "fuzz/corpus/parameter_file_replace");
const wavFixtureDir = join(sourceDir, "fuzz/corpus/wav_import");

function pinnedFingerprints() {
  const pinned = new Map();
  for (const line of readFileSync(join(sourceDir, "tests/data/corpus_fingerprints.txt"), "utf8").split("\n")) {
    const fields = line.trim().split(/\s+/);
    if (fields.length === 2 && !line.startsWith("#")) pinned.set(Number(fields[0]), BigInt("0x" + fields[1]));
  }
  return pinned;
}

// The corpus is shared out among workers, each with its own instance of the package.
function renderCorpus(corpusDir, indexes) {
  const workers = Math.max(1, Math.min(4, availableParallelism()));
  const shares = Array.from({ length: workers }, (_, worker) => indexes.filter((_, i) => i % workers === worker));
  return Promise.all(shares.map((share) => new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./corpus_range.js", import.meta.url), { workerData: { corpusDir, indexes: share } });
    worker.once("message", resolve);
    worker.once("error", reject);
  }))).then((parts) => parts.flat());
}

test("every corpus composition renders to its pinned fingerprint, its floats the WAV's samples", async () => {
  const corpusDir = required("KORVANE_CORPUS_DIR");
  const pinned = pinnedFingerprints();
  assert.equal(pinned.size, 512);
  const results = await renderCorpus(corpusDir, [...pinned.keys()]);
  assert.equal(results.length, pinned.size);
  const differing = results.filter((result) => result.fingerprint !== pinned.get(result.index));
  assert.deepEqual(differing.map((result) => result.index), [], "corpus entries whose WAV differs from the pinned bytes");
  assert.deepEqual(results.filter((result) => !result.floatsMatch).map((result) => result.index), [],
    "entries whose floats are not their WAV's samples");
  const silent = results.filter((result) => result.fingerprint === 0n).length;
  assert.ok(silent < 512 / 8, `${silent} silent entries`);
});

test("the fixture documents render to the bytes the native executable writes", (t) => {
  const executable = process.env.KORVANE_EXECUTABLE;
  if (!executable) return t.skip("KORVANE_EXECUTABLE is not set");
  const scratch = mkdtempSync(join(tmpdir(), "korvane-package-"));
  try {
    const documents = readdirSync(fixtureDir).filter((name) => !name.startsWith("damaged-"));
    assert.ok(documents.length >= 15);
    for (const name of documents) {
      const output = join(scratch, name + ".wav");
      let expected = new Uint8Array(0);
      try {
        execFileSync(executable, ["render", join(fixtureDir, name), "-o", output], { stdio: "pipe" });
        expected = new Uint8Array(readFileSync(output));
      } catch (failure) {
        assert.equal(failure.status, 3, `${name}: ${failure.stderr}`);  // silent: no file
      }
      const { wav, silent } = render(readFileSync(join(fixtureDir, name)));
      assert.deepEqual(wav, expected, name);
      assert.equal(silent, expected.length === 0, name);
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

// The reasons are the command line's: "korvane: FILE: <reason>".
const refusals = [
  ["damaged-ends-in-arrays.krva", -8, "damaged parameter file (ends inside the element arrays)"],
  ["damaged-ends-in-samples.krva", -11, "damaged parameter file (ends inside a sample block)"],
  ["damaged-four-elements.krva", -7, "damaged parameter file (more than three elements)"],
  ["damaged-negative-sample-count.krva", -10, "damaged parameter file (impossible sample count)"],
  ["damaged-unknown-kind.krva", -9, "damaged parameter file (unknown element kind)"],
];

test("damaged fixtures and foreign files are refused with their reasons, and the next file renders", () => {
  const good = readFileSync(join(fixtureDir, "one-swing.krva"));
  const before = render(good).wav;
  const cases = [...refusals.map(([name, code, reason]) => [join(fixtureDir, name), code, reason])];
  for (const name of readdirSync(wavFixtureDir).filter((name) => name.endsWith(".wav")))
    cases.push([join(wavFixtureDir, name), -5, "not a parameter file"]);
  assert.ok(cases.length >= 10);
  for (const [path, code, reason] of cases) {
    const bytes = readFileSync(path);
    for (const read of [render, info]) {
      assert.throws(() => read(bytes), (error) => {
        assert.ok(error instanceof Error, path);
        assert.equal(error.message, reason, path);
        assert.equal(error.code, code, path);
        return true;
      });
    }
  }
  assert.throws(() => render(new Uint8Array(0)), { message: "not a parameter file" });
  assert.throws(() => render("not bytes"), TypeError);
  assert.deepEqual(render(good).wav, before);
});

test("info describes the document with the names of the table of kinds", () => {
  const document = info(readFileSync(join(fixtureDir, "three-swing-explosion-magic.krva")));
  assert.deepEqual(document.elements.map((element) => element.kind), ["swing", "explosion", "magic"]);
  for (const element of document.elements) {
    assert.equal(element.values.length, 14);
    assert.equal(element.params.volume, element.values[0]);
    assert.equal(element.params.seed, element.values[1]);
  }
  const { samples } = render(readFileSync(join(fixtureDir, "three-swing-explosion-magic.krva")));
  assert.equal(document.frames, samples.length);
  assert.equal(document.seconds, samples.length / 44100);
  assert.deepEqual(info(readFileSync(join(fixtureDir, "empty.krva"))).elements, []);
});

test("require() gives the same renderer at once, and play() outside a browser says what it needs", async () => {
  const { createRequire } = await import("node:module");
  const required = createRequire(import.meta.url)("../korvane.cjs");
  const bytes = readFileSync(join(fixtureDir, "one-metal.krva"));
  assert.deepEqual(required.render(bytes).wav, render(bytes).wav);
  assert.equal(required.render, render);
  await assert.rejects(required.play(bytes), { message: /play\(\) needs Web Audio, which node does not have/ });
});

// Bytes after the last sample block are no part of the file, as the C library and the command line read
// it; of an input longer than any parameter file only what a file can reach is copied into the module.
test("an input longer than any parameter file renders as its first bytes do", () => {
  const file = readFileSync(join(fixtureDir, "two-sample-and-rv.krva"));
  const long = new Uint8Array(64 * 1024 * 1024);
  long.set(file);
  long.fill(0xff, file.length);
  const expected = render(file).wav;
  // The module's memory only grows, and node counts it as external memory: a copy of the whole
  // input would leave it 64 MiB larger.
  const before = process.memoryUsage().external;
  assert.deepEqual(render(long).wav, expected);
  const grown = process.memoryUsage().external - before;
  assert.ok(grown < 16 * 1024 * 1024, `the module's memory grew by ${grown} bytes`);
});
