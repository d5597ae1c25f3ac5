#!/usr/bin/python3
"""The editor's page in headless Chromium, driven over the DevTools protocol with real input events:
it loads from a local web server, its first frame equals the native editor's (run under Xvfb on a
screen of the same size) pixel for pixel, the title text aside; a palette drag and Enter play a sound;
the exported WAV it downloads equals `korvane render` of the document it saves; unsaved work survives a
reload in its recovery file (localStorage) and Ctrl+Shift+R brings it back. Prints one line per check
and exits 1 when one fails.

  web/tests/browser_check.py --page build-web/page --korvane build/korvane
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

ScreenWidth, ScreenHeight = 1024, 768
ContentX = 40  # the content column's left edge on a 1024 × 768 work area
TitleTextX, TitleRows = 28, (2, 18)  # the title bar's text: "Korvane" and the document's name
AboutButtonFromRight, GapBeforeAbout = 84, 4  # the "auto" mark of play on change ends at the gap


# The longest any one wait may take: far above what an idle machine needs, so the check holds on one
# whose every processor is busy. Every wait is for a condition, never for a fixed time.
ConditionSeconds = 180


def fail(message):
    print(f"browser check: FAILED: {message}")
    sys.exit(1)


def wait_until(condition, what, seconds=ConditionSeconds):
    """Polls the condition until it gives a true value, and returns that; fails after the limit."""
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(0.05)


# [SECTION] The native editor's first frame


def native_first_frame(korvane, scratch):
    """The window's client area as the native editor first shows it: (width, height, RGB bytes)."""
    # The window, its first frame (the title strip's grey), and then two screenshots alike in a row:
    # the frame as it stays.
    script = r"""
set -u
limit=$((SECONDS + %d))
until_true() { until "$@"; do [ $SECONDS -lt $limit ] || return 1; sleep 0.05; done; }
window_shown() { wid=$(xdotool search --all --onlyvisible --pid $pid --name '^Korvane$' 2>/dev/null | tail -1); [ -n "$wid" ]; }
title_shown() { [ "$(import -window root -depth 8 -crop 1x1+700+57 rgb:- | od -An -tx1 | tr -d ' \n')" = "404040" ]; }
settled() { import -window root -depth 8 rgb:screen.rgb; cmp -s screen.rgb before.rgb && return; mv screen.rgb before.rgb; false; }
SDL_AUDIODRIVER=dummy "$KORVANE" > korvane.out 2> korvane.err &
pid=$!
until_true window_shown || { kill $pid 2>/dev/null; exit 10; }
until_true title_shown || { kill $pid; exit 11; }
until_true settled || { kill $pid; exit 12; }
xdotool getwindowgeometry --shell "$wid" > geometry.txt
kill $pid 2>/dev/null
wait $pid 2>/dev/null || true
""" % ConditionSeconds
    with open(os.path.join(scratch, "native.sh"), "w") as file:
        file.write(script)
    # A display of its own: the server picks a free number itself, so checks side by side never race,
    # and does not reset when a poll of the screen, its last client, leaves as the editor connects.
    number_read, number_written = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(number_written), "-noreset", "-screen", "0",
                               f"{ScreenWidth}x{ScreenHeight}x24", "-nolisten", "tcp"],
                              pass_fds=(number_written,), stderr=subprocess.DEVNULL)
    os.close(number_written)
    with os.fdopen(number_read) as number:
        display = number.readline().strip()
    if not display:
        server.kill()
        fail("Xvfb did not start")
    try:
        run = subprocess.run(["bash", "native.sh"], cwd=scratch,
                             env={**os.environ, "KORVANE": korvane, "DISPLAY": f":{display}",
                                  "XDG_STATE_HOME": os.path.join(scratch, "state")},
                             capture_output=True, text=True, timeout=4 * ConditionSeconds)
    finally:
        server.kill()
        server.wait()
    if run.returncode != 0:
        fail(f"the native editor did not show its window (status {run.returncode}): {run.stderr}")
    geometry = dict(line.split("=", 1) for line in open(os.path.join(scratch, "geometry.txt")).read().split())
    x, y, width, height = (int(geometry[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
    screen = open(os.path.join(scratch, "screen.rgb"), "rb").read()
    rows = [screen[3 * ((y + row) * ScreenWidth + x):3 * ((y + row) * ScreenWidth + x + width)] for row in range(height)]
    return width, height, b"".join(rows)


# [SECTION] Chromium over the DevTools protocol


class Page:
    """One page target's session: commands by name, waiting for their answers."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, suppress_origin=True, timeout=ConditionSeconds)
        self.next_id = 0

    def send(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    fail(f"{method}: {message['error']}")
                return message.get("result", {})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            fail(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what):
        wait_until(lambda: self.evaluate(expression), what)

    def mouse(self, kind, x, y, button="left"):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                  buttons=1 if kind != "mouseReleased" and button == "left" else 0, clickCount=1)

    def key(self, code, key, virtual_key, text="", kinds=("keyDown", "keyUp")):
        for kind in kinds:
            self.send("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=virtual_key,
                      **({"text": text} if text and kind == "keyDown" else {}))


def start_chromium(profile):
    arguments = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--remote-debugging-port=0", "--window-size=1200,900", "--autoplay-policy=no-user-gesture-required",
                 "about:blank"]
    if os.geteuid() == 0:
        arguments.insert(1, "--no-sandbox")
    browser = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    try:
        wait_until(lambda: os.path.exists(port_file) and len(open(port_file).read().split()) == 2,
                   "Chromium's DevTools port")
    except SystemExit:
        browser.kill()
        raise
    port, browser_path = open(port_file).read().split()
    return browser, int(port), f"ws://127.0.0.1:{port}{browser_path}"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def canvas_pixels(page):
    """The canvas' pixels as RGB bytes, with its width and height."""
    shown = page.evaluate("""(() => {
      const canvas = document.getElementById('korvane');
      const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      return { width: canvas.width, height: canvas.height, rgb: btoa(text) };
    })()""")
    return shown["width"], shown["height"], base64.b64decode(shown["rgb"])


def differing_pixels(width, height, native, browser):
    """Pixels that differ, outside the title bar's text (its name, and the mark left of "ver")."""
    name_end = width - AboutButtonFromRight - GapBeforeAbout
    differing = []
    for y in range(height):
        for x in range(width):
            if TitleRows[0] <= y < TitleRows[1] and TitleTextX <= x < name_end:
                continue
            at = 3 * (y * width + x)
            if native[at:at + 3] != browser[at:at + 3]:
                differing.append((x, y))
    return differing


def wait_for_download(downloads, name):
    """The downloaded file: Chromium writes it under another name and renames it once it is whole."""
    path = os.path.join(downloads, name)
    wait_until(lambda: os.path.exists(path), f"the download of {name}")
    return path


def playhead_columns(width, height, rgb):
    """The canvas columns drawn light from the canvas' top row to its bottom row: the playhead."""
    light = bytes((0xE0, 0xE0, 0xE0))
    columns = []
    for column in range(800):
        x = ContentX + column
        if all(rgb[3 * (y * width + x):3 * (y * width + x) + 3] == light for y in range(70, 340)):
            columns.append(column)
    return columns


# [SECTION] The checks


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--page", required=True)
    options.add_argument("--korvane", required=True)
    arguments = options.parse_args()
    korvane = os.path.abspath(arguments.korvane)
    scratch = tempfile.mkdtemp(prefix="korvane-browser-")
    downloads = os.path.join(scratch, "downloads")
    os.mkdir(downloads)
    server = serve(os.path.abspath(arguments.page))
    browser = None
    try:
        native_width, native_height, native = native_first_frame(korvane, scratch)
        browser, port, browser_url = start_chromium(os.path.join(scratch, "profile"))
        control = Page(browser_url)
        control.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        target = next(t for t in json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
                      if t["type"] == "page")
        page = Page(target["webSocketDebuggerUrl"])
        page.send("Page.enable")
        page.send("Runtime.enable")
        address = f"http://127.0.0.1:{server.server_address[1]}/index.html?area={ScreenWidth}x{ScreenHeight}"
        page.send("Page.navigate", url=address)
        page.wait_for("window.korvaneShell && window.korvaneShell.started && window.korvaneShell.framesShown > 0",
                      "the page's first frame")
        print(f"browser check: the page loads from {address}")

        width, height, shown = canvas_pixels(page)
        if (width, height) != (native_width, native_height):
            fail(f"the page's frame is {width} x {height}, the native window {native_width} x {native_height}")
        colours = len({native[i:i + 3] for i in range(0, len(native), 3)})
        if colours < 8:
            fail(f"the native frame holds {colours} colours: not the editor's frame")
        differing = differing_pixels(width, height, native, shown)
        if differing:
            fail(f"{len(differing)} pixels of the first frame differ from the native editor's, first at {differing[:5]}")
        print(f"browser check: the first frame equals the native editor's, {width} x {height} ({colours} colours),"
              " title text aside")

        # The canvas' place on the page: client points become page points.
        left, top = page.evaluate("(() => { const r = document.getElementById('korvane').getBoundingClientRect();"
                                  " return [r.left, r.top]; })()")
        at = lambda x, y: (left + x + 0.5, top + y + 0.5)
        # Swing's icon, the first of the palette, carried to canvas point (300, 120) in eight steps.
        page.mouse("mouseMoved", *at(ContentX + 74, 52))
        page.mouse("mousePressed", *at(ContentX + 74, 52))
        for step in range(1, 9):
            page.mouse("mouseMoved", *at(ContentX + 74 + (300 - 74) * step // 8, 52 + (190 - 52) * step // 8))
        page.mouse("mouseReleased", *at(ContentX + 300, 190))
        page.key("Enter", "Enter", 13)
        page.wait_for("window.korvaneShell.soundsPlayed > 0", "the sound of Enter")
        loud = page.evaluate("window.korvaneShell.lastSound.reduce((peak, s) => Math.max(peak, Math.abs(s)), 0)")
        if not loud:
            fail("Enter played silence")
        print(f"browser check: a palette drag and Enter play a sound (peak {loud})")
        # The playhead: a frame shown while the sound plays differs from the one after it in one
        # column of the canvas alone. A frame with the line on it is looked for while the sound plays;
        # should the two seconds end first on a busy machine, Enter plays it again.
        def frame_while_playing():
            if page.evaluate("window.korvaneShell.heardSample()") < 0:
                page.key("Enter", "Enter", 13)
                return None
            frame = canvas_pixels(page)
            return frame if playhead_columns(*frame) else None

        width, height, during = wait_until(frame_while_playing, "a frame with the playhead")
        page.wait_for("window.korvaneShell.heardSample() < 0", "the end of the sound")
        _, _, after = wait_until(lambda: (lambda frame: None if playhead_columns(*frame) else frame)(canvas_pixels(page)),
                                 "the frame after the sound, without the playhead")
        columns = {x for x, _ in differing_pixels(width, height, during, after)}
        if len(columns) != 1:
            fail(f"the frame while playing differs from the one after it in {len(columns)} columns")
        print(f"browser check: the playhead crosses the canvas at column {columns.pop()}")

        page.key("KeyW", "w", 87, "w")  # W exports the WAV
        wav = wait_for_download(downloads, "new.wav")

        # The unsaved work reaches localStorage a moment after the change; a reload finds it, and
        # Ctrl+Shift+R restores it: its export is the same file.
        page.wait_for("Object.keys(localStorage).some(k => /^korvane-state:recovery-.*\\.krva$/.test(k))",
                      "the recovery file in localStorage")
        page.send("Page.reload")
        page.wait_for("window.korvaneShell && window.korvaneShell.started", "the page after its reload")
        modifiers = (("ControlLeft", "Control", 17), ("ShiftLeft", "Shift", 16))
        for code, key, virtual_key in modifiers:
            page.key(code, key, virtual_key, kinds=("keyDown",))
        page.key("KeyR", "R", 82)
        for code, key, virtual_key in reversed(modifiers):
            page.key(code, key, virtual_key, kinds=("keyUp",))
        page.key("Enter", "Enter", 13)  # W exports what played last
        page.key("KeyW", "w", 87, "w")
        # The browser holds back a second download of the same name; the page's own record has it.
        page.wait_for("window.korvaneShell.downloads.some(d => d.name === 'new.wav')", "the restored work's export")
        recovered = base64.b64decode(page.evaluate(
            "btoa(String.fromCharCode(...window.korvaneShell.downloads.find(d => d.name === 'new.wav').bytes))"))
        if recovered != open(wav, "rb").read():
            fail("the work restored after a reload exports another WAV")
        print("browser check: unsaved work survives a reload in localStorage; Ctrl+Shift+R restores it whole")

        page.mouse("mouseMoved", *at(ContentX + 709 + 22, 34 + 15))  # the save button
        page.mouse("mousePressed", *at(ContentX + 709 + 22, 34 + 15))
        page.mouse("mouseReleased", *at(ContentX + 709 + 22, 34 + 15))
        krva = wait_for_download(downloads, "new.krva")
        rendered = os.path.join(scratch, "rendered.wav")
        subprocess.run([korvane, "render", krva, "-o", rendered], check=True)
        if open(wav, "rb").read() != open(rendered, "rb").read():
            fail("the downloaded WAV differs from `korvane render` of the downloaded document")
        played = page.evaluate("Array.from(window.korvaneShell.lastSound)")
        first = next(i for i, sample in enumerate(played) if sample != 0)
        samples = open(wav, "rb").read()[44:]
        exported = [int.from_bytes(samples[i:i + 2], "little", signed=True) for i in range(0, len(samples), 2)]
        if played[first:first + len(exported)] != exported:
            fail("the exported samples are not the ones that played")
        print(f"browser check: the downloaded WAV ({os.path.getsize(wav)} bytes) equals `korvane render` of the"
              " downloaded document, and holds the samples that played")
    finally:
        if browser is not None:
            browser.kill()
            browser.wait()
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
