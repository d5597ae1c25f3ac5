// Types of korvane/worker: rendering on a Worker of the page's.
import type { DocumentInfo, ParameterFileBytes, RenderResult } from "./korvane.js";

export type { DocumentInfo, ParameterFileBytes, RenderResult };

export declare class KorvaneWorker {
  /** Starts a module Worker that holds its own instance of the package. */
  constructor();
  /** Resolves to what render() gives, or rejects with its error. */
  render(krvaBytes: ParameterFileBytes): Promise<RenderResult>;
  /** Resolves to what info() gives, or rejects with its error. */
  info(krvaBytes: ParameterFileBytes): Promise<DocumentInfo>;
  /** Ends the worker; what was still asked of it is rejected. */
  terminate(): void;
}
