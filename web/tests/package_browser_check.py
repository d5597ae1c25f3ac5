#!/usr/bin/python3
"""The npm package in headless Chromium, as a page uses it: its browser entry imported by a module
script renders a fixture on the page's thread, a KorvaneWorker renders it on a Worker, and both give
the bytes `korvane render` writes; the worker rejects a foreign file with the command line's reason and
code, and the page's thread keeps running while the worker renders. Prints one line per check and
exits 1 when one fails.

  web/tests/package_browser_check.py --package build-web/package --korvane build/korvane FIXTURE.krva
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_check import Page, fail, serve, start_chromium  # noqa: E402

PAGE = """<!doctype html>
<meta charset="utf-8">
<title>korvane package</title>
<script type="module">
const toBase64 = (bytes) => { let text = ""; for (const b of bytes) text += String.fromCharCode(b); return btoa(text); };
try {
  const korvane = await import("./package/browser.mjs");
  const { KorvaneWorker } = await import("./package/worker.mjs");
  const bytes = new Uint8Array(await (await fetch("fixture.krva")).arrayBuffer());
  const direct = korvane.render(bytes);
  const worker = new KorvaneWorker();
  let ticks = 0;
  const ticker = setInterval(() => ++ticks, 0);
  const rendered = await worker.render(bytes);
  clearInterval(ticker);
  const described = await worker.info(bytes);
  let refused = null;
  try { await worker.render(new Uint8Array([4, 1, 2])); } catch (error) { refused = { message: error.message, code: error.code }; }
  let notBytes = null;
  try { await worker.render("not bytes"); } catch (error) { notBytes = error.name; }
  worker.terminate();
  window.result = { direct: toBase64(direct.wav), worker: toBase64(rendered.wav), silent: rendered.silent,
    samples: rendered.samples.length, elements: described.elements.length, refused, notBytes, ticks,
    version: korvane.version() };
} catch (error) {
  window.result = { error: String(error && error.stack || error) };
}
</script>
"""


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--package", required=True)
    options.add_argument("--korvane", required=True)
    options.add_argument("fixture")
    arguments = options.parse_args()
    scratch = tempfile.mkdtemp(prefix="korvane-package-browser-")
    site = os.path.join(scratch, "site")
    shutil.copytree(os.path.abspath(arguments.package), os.path.join(site, "package"),
                    ignore=shutil.ignore_patterns("test"))
    shutil.copyfile(arguments.fixture, os.path.join(site, "fixture.krva"))
    with open(os.path.join(site, "index.html"), "w") as page_file:
        page_file.write(PAGE)
    expected_path = os.path.join(scratch, "expected.wav")
    subprocess.run([os.path.abspath(arguments.korvane), "render", arguments.fixture, "-o", expected_path], check=True)
    with open(expected_path, "rb") as expected_file:
        expected = expected_file.read()
    server = serve(site)
    browser = None
    try:
        browser, port, _ = start_chromium(os.path.join(scratch, "profile"))
        target = next(t for t in json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
                      if t["type"] == "page")
        page = Page(target["webSocketDebuggerUrl"])
        page.send("Page.enable")
        page.send("Page.navigate", url=f"http://127.0.0.1:{server.server_address[1]}/index.html")
        page.wait_for("window.result !== undefined", "the page's renders")
        result = page.evaluate("window.result")
        if "error" in result:
            fail(f"the page failed: {result['error']}")
        if base64.b64decode(result["direct"]) != expected:
            fail("the browser entry's WAV differs from `korvane render`")
        print(f"package browser check: the browser entry renders the bytes of `korvane render` ({len(expected)} bytes),"
              f" version {result['version']}")
        if base64.b64decode(result["worker"]) != expected or result["silent"] or result["samples"] != (len(expected) - 44) // 2:
            fail("the worker's render differs from `korvane render`")
        if result["elements"] < 1:
            fail("the worker's info holds no element")
        print("package browser check: a KorvaneWorker renders the same bytes on its Worker")
        if result["refused"] != {"message": "not a parameter file", "code": -5} or result["notBytes"] != "TypeError":
            fail(f"the worker's refusals: {result['refused']}, {result['notBytes']}")
        if result["ticks"] < 1:
            fail("the page's thread stood still while the worker rendered")
        print(f"package browser check: the worker refuses a foreign file with its reason; the page ran on"
              f" ({result['ticks']} timer ticks) while it rendered")
    finally:
        if browser is not None:
            browser.kill()
            browser.wait()
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
