// Korvane's renderer for node as an ES module: the CommonJS entry's instance, its functions by name, so a
// program that both imports and requires the package holds one renderer.
import korvane from "./korvane.cjs";

export const { render, info, version, toAudioBuffer, play, SAMPLE_RATE, MAX_FRAMES, PARAMETER_FILE_MAX_BYTES } =
  korvane;
export default korvane;
