// What the package's tests share: the package as built, the one vectors file
// of the C++ tests, and the native library's answers (tests/js/oracle.cpp).
// check.sh names the build and the native program in the environment.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const source = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const build = resolve(process.env.VETSI_JS_BUILD ?? join(source, 'build-wasm'));
export const vetsi = await import(pathToFileURL(join(build, 'package', 'index.js')).href);

export function vectorLines(kind) {
  const text = readFileSync(join(source, 'tests', 'conformance', 'vectors.txt'), 'latin1');
  return text.split('\n').filter((line) => line.startsWith(kind + ' '));
}

// The native answers to the requests, one line each.
export function native(requests) {
  const oracle = process.env.VETSI_ORACLE;
  if (!oracle) throw new Error('VETSI_ORACLE names no native program (run check.sh)');
  const output = execFileSync(oracle, { input: requests.join('\n') + '\n', encoding: 'latin1',
                                        maxBuffer: 1 << 28 });
  const answers = output.split('\n');
  answers.pop();
  if (answers.length !== requests.length) throw new Error('the native program answered too few');
  return answers;
}

// A double's bits and an Extended's, as the vectors file writes them.
const bits = new DataView(new ArrayBuffer(8));
export function hexDouble(x) {
  bits.setFloat64(0, x);
  return bits.getBigUint64(0).toString(16).toUpperCase().padStart(16, '0');
}
export function hexExtended(x) {
  return x.signExponent.toString(16).toUpperCase().padStart(4, '0') + ':' +
         x.significand.toString(16).toUpperCase().padStart(16, '0');
}
export function extendedOf(hex) {
  return vetsi.Extended.fromBits(parseInt(hex.slice(0, 4), 16), BigInt('0x' + hex.slice(5)));
}

// What a call gives, in the native program's words: its result, or its
// error as "rejected N", "overflow" or the library's kind name.
export function outcome(call, show) {
  try {
    return show(call());
  } catch (e) {
    if (e instanceof vetsi.ParseError) return 'rejected ' + e.position;
    if (e instanceof vetsi.OverflowError) return 'overflow';
    if (e instanceof vetsi.ZeroDivideError) return 'EZeroDivide';
    if (e instanceof vetsi.InvalidOperationError) return 'EInvalidOp';
    throw e;
  }
}
