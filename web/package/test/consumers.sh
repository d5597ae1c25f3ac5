#!/usr/bin/env bash
# The package as a project takes it: `npm pack` makes the tarball, a fresh npm project in a temporary
# folder installs it (no registry is asked: the package depends on nothing), and an ES module, a
# CommonJS program and TypeScript programs in strict mode (ES module and CommonJS, compiled by tsc
# without node's or the DOM's types) each render a fixture to the bytes the native executable wrote.
# A page's TypeScript against the browser's types uses the worker and play() with an AudioContext.
#   test/consumers.sh FIXTURE.krva EXPECTED.wav
# Ends with "N passed, N failed".
set -euo pipefail
fixture=$(realpath "$1")
expected=$(realpath "$2")
package_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-consumers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >"$scratch/last.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
    cat "$scratch/last.log" >&2
  fi
}
same_as_expected() { cmp "$1" "$expected"; }

tarball=$(cd "$package_dir" && npm pack --silent --pack-destination "$scratch" | tail -n 1)
game=$scratch/game
mkdir -p "$game"
cd "$game"
npm init -y >/dev/null
npm install --offline --no-audit --no-fund --silent "$scratch/$tarball"

# What the tarball holds: the entries and their types, nothing of the tests.
check "the tarball's files" bash -c "tar -tzf '$scratch/$tarball' | sort | tr '\n' ' ' |
  grep -qx 'package/LICENSE package/README.md package/browser.mjs package/korvane.cjs package/korvane.d.cts package/korvane.d.ts package/korvane.mjs package/korvane_wasm.cjs package/korvane_wasm_browser.mjs package/package.json package/render.worker.mjs package/worker.d.ts package/worker.mjs '"
check "the licence in the metadata" bash -c "grep -q '\"license\": \"MIT\"' node_modules/korvane/package.json"
# The browser's entry asks for none of node's modules, so a bundler for pages takes it as it is.
check "no node module in the browser entry" bash -c \
  "! grep -E 'from \"node:|import\\(\"node:|require\\(' node_modules/korvane/browser.mjs node_modules/korvane/korvane_wasm_browser.mjs node_modules/korvane/worker.mjs node_modules/korvane/render.worker.mjs"

cat >esm.mjs <<'EOF'
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import korvane, { render, play, version } from "korvane";

const { wav, silent } = render(readFileSync(process.argv[2]));
if (silent || korvane.render !== render || version() !== createRequire(import.meta.url)("korvane/package.json").version)
  throw new Error("the ES module entry");
if (createRequire(import.meta.url)("korvane") !== korvane) throw new Error("two instances for import and require");
await play(new Uint8Array(0)).then(
  () => { throw new Error("play() resolved in node"); },
  (error) => { if (!/needs Web Audio/.test(error.message)) throw error; });
writeFileSync(process.argv[3], wav);
EOF
check "an ES module renders" node esm.mjs "$fixture" esm.wav
check "the ES module's bytes" same_as_expected esm.wav

cat >cjs.cjs <<'EOF'
const { readFileSync, writeFileSync } = require("node:fs");
const korvane = require("korvane");
const { wav } = korvane.render(readFileSync(process.argv[2]));
try {
  korvane.render(new Uint8Array([4, 1, 2]));
  throw new Error("a foreign file rendered");
} catch (error) {
  if (error.message !== "not a parameter file" || error.code !== -5) throw error;
}
writeFileSync(process.argv[3], wav);
EOF
check "require() renders at once" node cjs.cjs "$fixture" cjs.wav
check "the CommonJS program's bytes" same_as_expected cjs.wav

# TypeScript, strict, with neither node's types nor the DOM's: the package's declarations need neither.
cat >io.d.ts <<'EOF'
declare module "node:fs" {
  export function readFileSync(path: string): Uint8Array;
  export function writeFileSync(path: string, data: Uint8Array): void;
}
declare const process: { argv: string[] };
EOF
cat >typed.mts <<'EOF'
import { readFileSync, writeFileSync } from "node:fs";
import korvane, { info, render, type DocumentInfo, type RenderResult } from "korvane";

const [, , input = "", output = ""] = process.argv;
const bytes = readFileSync(input);
const result: RenderResult = render(bytes);
const document: DocumentInfo = info(new Uint8Array(bytes).buffer);
const kinds: string[] = document.elements.map((element) => element.kind + element.params["volume"]);
if (kinds.length === 0 || korvane.SAMPLE_RATE !== result.sampleRate) throw new Error("info");
writeFileSync(output, result.wav);
EOF
cat >typed.cts <<'EOF'
import { readFileSync, writeFileSync } from "node:fs";
import korvane = require("korvane");

const [, , input = "", output = ""] = process.argv;
const result: korvane.RenderResult = korvane.render(readFileSync(input));
const seconds: number = korvane.info(readFileSync(input)).seconds;
if (!(seconds > 0)) throw new Error("info");
writeFileSync(output, result.wav);
EOF
cat >tsconfig.json <<'EOF'
{
  "compilerOptions": {
    "strict": true, "noUncheckedIndexedAccess": true, "exactOptionalPropertyTypes": true,
    "target": "es2022", "module": "node16", "moduleResolution": "node16", "lib": ["es2022"],
    "types": [], "outDir": "out"
  },
  "files": ["io.d.ts", "typed.mts", "typed.cts"]
}
EOF
check "strict TypeScript compiles" tsc -p tsconfig.json
check "TypeScript as an ES module renders" node out/typed.mjs "$fixture" typed-esm.wav
check "the TypeScript ES module's bytes" same_as_expected typed-esm.wav
check "TypeScript as CommonJS renders" node out/typed.cjs "$fixture" typed-cjs.wav
check "the TypeScript CommonJS program's bytes" same_as_expected typed-cjs.wav

# A page's code against the DOM's types: the worker, and play() on an AudioContext it infers from.
cat >page.mts <<'EOF'
import { play } from "korvane";
import { KorvaneWorker, type RenderResult } from "korvane/worker";

export async function onClick(bytes: Uint8Array): Promise<number> {
  const worker = new KorvaneWorker();
  const result: RenderResult = await worker.render(bytes);
  worker.terminate();
  const source: AudioBufferSourceNode | null = await play(bytes, new AudioContext());
  source?.stop();
  return result.samples.length;
}
EOF
cat >tsconfig.page.json <<'EOF'
{
  "compilerOptions": {
    "strict": true, "target": "es2022", "module": "node16", "moduleResolution": "node16",
    "lib": ["es2022", "dom"], "types": [], "noEmit": true
  },
  "files": ["page.mts"]
}
EOF
check "a page's strict TypeScript compiles" tsc -p tsconfig.page.json

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
