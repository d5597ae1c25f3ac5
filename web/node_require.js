// The module's loader asks for require and __dirname when it runs in node, where an ES module has
// neither; a browser never takes this branch.
const require = typeof process === "object" && process.versions && process.versions.node
  ? (await import("node:module")).createRequire(import.meta.url)
  : undefined;
const __dirname = "";
