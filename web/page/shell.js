// Korvane's shell in the browser: the editor (WebAssembly) draws into its own memory; this shows its
// frames on the canvas, hands it pointer, key and drop events, plays its sound through Web Audio,
// offers what it writes (save, export) as downloads, keeps its recovery files in localStorage and
// wakes it for its timers. Nothing is fetched from anywhere else.
//   index.html?area=1024x768   lay the editor out for that work area (default: the page's viewport)
//   index.html?open=NAME       open a built-in preset, as `korvane NAME` does
import createKorvaneEditor from "./korvane_editor_page.mjs";
import { virtualKeyOf } from "./keys.js";

const WorkDirectory = "/korvane";  // the editor's files: dropped ones, and what it saves and exports
const StateDirectory = "/state/korvane";  // the recovery files, mirrored to localStorage
const StoragePrefix = "korvane-state:";
const SampleRate = 44100;
const TextFont = '12px "DejaVu Sans Mono", monospace';

const canvas = document.getElementById("korvane");
const status = document.getElementById("status");
const screen = canvas.getContext("2d");

// What the page has done, for whoever drives it (the browser checks read it).
const shell = { framesShown: 0, soundsPlayed: 0, lastSound: null, downloads: [], closed: false };
window.korvaneShell = shell;
shell.heardSample = () => page.heardSample();

let editor = null;
let heldFrame = null;  // the surface the editor presented last: { pixels, width, height }
let audio = null;
let playing = null;
let playingCount = 0;  // samples of the block playing
let playingSince = 0;  // the audio clock when it started, in seconds
let pointer = { x: 0, y: 0 };
let clipboardText = "";  // what was copied here, or pasted from the system's clipboard
let timer = null;

// [SECTION] What the editor asks of the page

const textCanvas = document.createElement("canvas");
const text = textCanvas.getContext("2d", { willReadFrequently: true });

const page = {
  // The surface stays alive and holds the latest frame: it is copied when the browser paints next.
  showFrame(pixels, width, height) {
    if (heldFrame === null) requestAnimationFrame(paintHeldFrame);
    heldFrame = { pixels, width, height };
  },

  play(samplesAddress, count) {
    page.stop();
    if (audio === null) audio = new AudioContext();
    const samples = editor.HEAP16.subarray(samplesAddress >> 1, (samplesAddress >> 1) + count);
    const buffer = audio.createBuffer(1, count, SampleRate);
    const floats = buffer.getChannelData(0);
    for (let i = 0; i < count; ++i) floats[i] = samples[i] / 32768;
    playing = audio.createBufferSource();
    playing.buffer = buffer;
    playing.connect(audio.destination);
    playing.start();
    playingCount = count;
    playingSince = audio.currentTime;
    shell.soundsPlayed += 1;
    shell.lastSound = Int16Array.from(samples);
  },

  stop() {
    if (playing !== null) playing.stop();
    playing = null;
  },

  // The sample being heard now, for the playhead: −1 when nothing plays or the block has ended.
  heardSample() {
    if (playing === null || audio === null) return -1;
    const latency = audio.outputLatency || audio.baseLatency || 0;
    const heard = Math.floor((audio.currentTime - playingSince - latency) * SampleRate);
    if (heard >= playingCount) return -1;
    return Math.max(0, heard);
  },

  capturePointer() {},  // the canvas holds the pointer from every press to its release

  // The system's clipboard is written when the browser allows it; pasting reads it through the
  // paste event that Ctrl+V brings.
  setClipboard(textToCopy) {
    clipboardText = textToCopy;
    if (navigator.clipboard) navigator.clipboard.writeText(textToCopy).catch(() => {});
  },
  clipboard() {
    return clipboardText;
  },

  textCoverage(line, coverageAddress, width, height) {
    if (textCanvas.width < width) textCanvas.width = width;
    if (textCanvas.height < height) textCanvas.height = height;
    text.clearRect(0, 0, textCanvas.width, textCanvas.height);
    text.font = TextFont;
    text.textBaseline = "top";
    text.fillStyle = "#ffffff";
    text.fillText(line, 0, 0);
    const drawn = Math.min(width, Math.ceil(text.measureText(line).width));
    if (drawn <= 0) return 0;
    const rgba = text.getImageData(0, 0, width, height).data;
    const coverage = editor.HEAPU8.subarray(coverageAddress, coverageAddress + width * height);
    for (let i = 0; i < width * height; ++i) coverage[i] = rgba[4 * i + 3];
    return drawn;
  },
};

// The editor's pixels are 0x00RRGGBB words.
function paintHeldFrame() {
  const frame = heldFrame;
  heldFrame = null;
  if (frame === null) return;
  const image = screen.createImageData(frame.width, frame.height);
  const words = editor.HEAPU32.subarray(frame.pixels >> 2, (frame.pixels >> 2) + frame.width * frame.height);
  const rgba = image.data;
  for (let i = 0; i < words.length; ++i) {
    const word = words[i];
    rgba[4 * i] = (word >> 16) & 0xff;
    rgba[4 * i + 1] = (word >> 8) & 0xff;
    rgba[4 * i + 2] = word & 0xff;
    rgba[4 * i + 3] = 0xff;
  }
  screen.putImageData(image, 0, 0);
  shell.framesShown += 1;
}

// [SECTION] Files

const known = new Map();  // path → the modification time last seen, for files not to offer again

function noteFiles() {
  for (const name of editor.FS.readdir(WorkDirectory)) {
    const path = `${WorkDirectory}/${name}`;
    const node = editor.FS.stat(path);
    if (editor.FS.isFile(node.mode)) known.set(path, node.mtime.getTime());
  }
}

// Whatever the editor wrote since the last look (its save and its export) becomes a download.
function offerWrittenFiles() {
  for (const name of editor.FS.readdir(WorkDirectory)) {
    const path = `${WorkDirectory}/${name}`;
    const node = editor.FS.stat(path);
    if (!editor.FS.isFile(node.mode) || known.get(path) === node.mtime.getTime()) continue;
    known.set(path, node.mtime.getTime());
    const bytes = editor.FS.readFile(path);
    shell.downloads.push({ name, bytes });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }
}

// The recovery files' directory lives in localStorage between visits: each file under its name, as
// base64, with its modification time (the newest work is offered first).
function restoreState() {
  editor.FS.mkdirTree(StateDirectory);
  editor.FS.chmod("/state", 0o700);
  editor.FS.chmod(StateDirectory, 0o700);
  for (let i = 0; i < storage().length; ++i) {
    const key = storage().key(i);
    if (!key.startsWith(StoragePrefix)) continue;
    const { modified, base64 } = JSON.parse(storage().getItem(key));
    const path = `${StateDirectory}/${key.slice(StoragePrefix.length)}`;
    editor.FS.writeFile(path, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    editor.FS.utime(path, modified, modified);
  }
}

const stored = new Map();  // name → modification time written to localStorage

function mirrorState() {
  const present = new Set();
  for (const name of editor.FS.readdir(StateDirectory)) {
    const path = `${StateDirectory}/${name}`;
    const node = editor.FS.stat(path);
    if (!editor.FS.isFile(node.mode)) continue;
    present.add(name);
    const modified = node.mtime.getTime();
    if (stored.get(name) === modified) continue;
    const bytes = editor.FS.readFile(path);
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    try {
      storage().setItem(StoragePrefix + name, JSON.stringify({ modified, base64: btoa(text) }));
      stored.set(name, modified);
    } catch {
      // Storage full or refused: the work stays in this page only.
    }
  }
  for (const name of [...stored.keys()]) {
    if (present.has(name)) continue;
    storage().removeItem(StoragePrefix + name);
    stored.delete(name);
  }
}

// localStorage, or a store that keeps nothing where the browser refuses it.
function storage() {
  try {
    return window.localStorage;
  } catch {
    return { length: 0, key: () => null, getItem: () => null, setItem: () => {}, removeItem: () => {} };
  }
}

// A dropped file is written under its own name (no folders) and opened as the desktop opens a drop.
async function dropFile(file, x, y) {
  const name = file.name.replace(/[\/\\]/g, "_").replace(/^\.+/, "_") || "dropped";
  const path = `${WorkDirectory}/${name}`;
  editor.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
  noteFiles();
  dispatch(() => editor.ccall("korvane_page_drop", null, ["string", "number", "number"], [path, x, y]));
}

// [SECTION] Events

// Every event is handled whole; then the page looks for written files, keeps the recovery files,
// sets the editor's next timer and notices a closed editor.
function dispatch(handle) {
  if (shell.closed) return;
  handle();
  offerWrittenFiles();
  if (editor._korvane_page_running() === 0) {
    shell.closed = true;
    page.stop();
    editor._korvane_page_quit();
    mirrorState();
    status.textContent = "Korvane was closed. Reload the page to start it again.";
    return;
  }
  mirrorState();
  scheduleTimer();
}

function scheduleTimer() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  const wait = editor._korvane_page_next_timer();
  if (wait >= 0) timer = setTimeout(() => { timer = null; dispatch(() => editor._korvane_page_run_timers()); }, wait);
}

function clientPoint(event) {
  const bounds = canvas.getBoundingClientRect();
  return {
    x: Math.floor(((event.clientX - bounds.left) * canvas.width) / bounds.width),
    y: Math.floor(((event.clientY - bounds.top) * canvas.height) / bounds.height),
  };
}

// Only the left and right buttons reach the editor, as on the desktop.
const routedButton = (event) => event.button === 0 || event.button === 2;

function listen() {
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  canvas.addEventListener("pointerdown", (event) => {
    canvas.focus();
    if (!routedButton(event)) return;
    event.preventDefault();
    canvas.setPointerCapture(event.pointerId);
    pointer = clientPoint(event);
    dispatch(() => editor._korvane_page_press(pointer.x, pointer.y, event.button));
  });
  canvas.addEventListener("pointermove", (event) => {
    pointer = clientPoint(event);
    dispatch(() => editor._korvane_page_move(pointer.x, pointer.y));
  });
  canvas.addEventListener("pointerup", (event) => {
    if (!routedButton(event)) return;
    pointer = clientPoint(event);
    dispatch(() => editor._korvane_page_release(pointer.x, pointer.y, event.button));
  });

  // Keys take the pointer's position as it is now. The browser's own use of them (Ctrl+S saving the
  // page, Alt opening a menu) gives way to the editor's, except reloading and the developer tools.
  const keepForBrowser = new Set(["F5", "F11", "F12"]);
  let pendingPaste = null;
  const keyDown = (key) => dispatch(() => editor._korvane_page_key_down(key, pointer.x, pointer.y));
  window.addEventListener("keydown", (event) => {
    const key = virtualKeyOf(event.code);
    if (key === 0 || keepForBrowser.has(event.code)) return;
    if (event.ctrlKey && event.code === "KeyV" && !event.repeat) {
      // The browser's paste event carries the system's clipboard: the key waits for it a moment.
      pendingPaste = setTimeout(() => { pendingPaste = null; keyDown(key); }, 100);
      return;
    }
    event.preventDefault();
    keyDown(key);
    // A printable key also types its character: a name in the editor's Open and Save As lists.
    if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey)
      dispatch(() => editor.ccall("korvane_page_text", null, ["string"], [event.key]));
  });
  window.addEventListener("paste", (event) => {
    if (pendingPaste === null) return;
    event.preventDefault();
    clearTimeout(pendingPaste);
    pendingPaste = null;
    const pasted = event.clipboardData && event.clipboardData.getData("text/plain");
    if (pasted) clipboardText = pasted;
    keyDown(virtualKeyOf("KeyV"));
  });
  window.addEventListener("keyup", (event) => {
    const key = virtualKeyOf(event.code);
    if (key === 0 || keepForBrowser.has(event.code)) return;
    event.preventDefault();
    dispatch(() => editor._korvane_page_key_up(key, pointer.x, pointer.y));
  });
  window.addEventListener("blur", () => dispatch(() => editor._korvane_page_focus_lost()));
  // Leaving the page is quitting: unsaved work stays in its recovery file for the next visit.
  window.addEventListener("pagehide", () => {
    if (shell.closed) return;
    editor._korvane_page_quit();
    mirrorState();
  });

  canvas.addEventListener("dragover", (event) => {
    event.preventDefault();
    canvas.classList.add("dropping");
  });
  canvas.addEventListener("dragleave", () => canvas.classList.remove("dropping"));
  canvas.addEventListener("drop", (event) => {
    event.preventDefault();
    canvas.classList.remove("dropping");
    const file = event.dataTransfer.files[0];
    if (file) dropFile(file, clientPoint(event).x, clientPoint(event).y);
  });
}

// [SECTION] Start-up

function workArea() {
  const asked = /^([0-9]+)x([0-9]+)$/.exec(new URLSearchParams(location.search).get("area") || "");
  if (asked) return { width: Number(asked[1]), height: Number(asked[2]) };
  return { width: window.innerWidth, height: window.innerHeight };
}

async function start() {
  editor = await createKorvaneEditor({ korvanePage: page, print: console.log, printErr: console.warn });
  editor.korvanePage = page;
  editor.FS.mkdir(WorkDirectory);
  editor.FS.chdir(WorkDirectory);
  restoreState();
  const area = workArea();
  if (editor._korvane_page_start(area.width, area.height) !== 0) {
    status.textContent = "Korvane cannot start: its artwork cannot be read.";
    return;
  }
  canvas.width = editor._korvane_page_width();
  canvas.height = editor._korvane_page_height();
  const preset = new URLSearchParams(location.search).get("open");
  if (preset) editor.ccall("korvane_page_open", null, ["string"], [preset]);
  noteFiles();
  mirrorState();
  scheduleTimer();
  listen();
  canvas.focus();
  status.textContent = "";
  shell.started = true;
}

start().catch((failure) => {
  status.textContent = `Korvane cannot start: ${failure}`;
  console.error(failure);
});
