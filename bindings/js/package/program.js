// runProgram: the legacy program itself, compiled to WebAssembly with a
// platform of its own (src/platform/wasm), run on the bytes given as its
// standard input, a pipe. Its module is compiled once, here; each run is a
// new instance of it in a memory cleared to zeros, which the instance fills
// with its data as a new one does: nothing of one run (its memory, an error,
// a trap) reaches the next. The memory is kept from run to run (a browser
// reclaims the memories of dropped instances too late for a run at every key
// press), up to MEMORY_KEPT bytes; a run that grew it beyond gets a new one.
import { compile, instantiate } from './load.js';
import createVetsiProgram from './vetsi_program.mjs';
import binary from './vetsi_program_binary.js';

const compiled = compile(binary);
const encoder = new TextEncoder();
const INITIAL_PAGES = 32;  // 2 MB, as the module is linked (INITIAL_MEMORY)
const MEMORY_KEPT = 64 << 20;
let memory = null;
function clearedMemory() {
  if (memory === null || memory.buffer.byteLength > MEMORY_KEPT) {
    memory = new WebAssembly.Memory({ initial: INITIAL_PAGES, maximum: 32768 });
  } else {
    new Uint8Array(memory.buffer).fill(0);
  }
  return memory;
}

// The status of a run that a trap ended: the program never ends so (no input
// makes it fault), and a process killed by a signal has no status of its own.
const TRAPPED = 255;

/** One run of the program on `input`, a string (its UTF-8 bytes) or bytes. */
export function runProgram(input) {
  let bytes;
  if (typeof input === 'string') bytes = encoder.encode(input);
  else if (input instanceof Uint8Array) bytes = input;
  else throw new TypeError('the input must be a string or a Uint8Array');

  const module = instantiate(createVetsiProgram, compiled, {
    wasmMemory: clearedMemory(),
    // The runtime's own messages (an abort's) are no part of the program's output.
    print() {},
    printErr() {},
  });

  const address = module._vetsi_run_input(bytes.length);
  if (address === 0) throw new RangeError(`Out of memory: no room for an input of ${bytes.length} bytes`);
  module.HEAPU8.set(bytes, address);
  let status;
  try {
    status = module._main(0, 0);
  } catch (end) {
    if (end === null || typeof end !== 'object' || !('vetsiExitStatus' in end)) {
      if (!(end instanceof WebAssembly.RuntimeError)) throw end;
      status = TRAPPED;
    } else {
      status = end.vetsiExitStatus;
    }
  }
  const output = (stream) => {
    const at = module._vetsi_run_output(stream);
    return module.HEAPU8.slice(at, at + module._vetsi_run_output_size(stream));
  };
  return { stdout: output(1), stderr: output(2), status };
}
