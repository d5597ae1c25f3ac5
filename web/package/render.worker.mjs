// The Worker's side of korvane/worker: renders what the page posts with an instance of the package of its
// own, and posts each result back with its buffers transferred, not copied. The listener is in place
// before the package has compiled its WebAssembly: a message that came earlier would otherwise be lost.
const korvane = import("./browser.mjs");

self.addEventListener("message", async (event) => {
  const { id, what, bytes } = event.data;
  try {
    const { info, render } = await korvane;
    if (what === "render") {
      const result = render(bytes);
      self.postMessage({ id, result }, [result.wav.buffer, result.samples.buffer]);
    } else {
      self.postMessage({ id, result: info(bytes) });
    }
  } catch (error) {
    self.postMessage({ id, error: { name: error.name, message: error.message, code: error.code } });
  }
});
