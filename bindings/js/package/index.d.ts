// The types of vetsi: real numbers read and written as the legacy program
// does, with the x87 80-bit extended format's exact step-by-step arithmetic.

/** The whole text, read as ParseRealTextToDouble reads it. */
export function parse(text: string): number;
/** The same reading, to the extended value before the store into a double. */
export function parseExtended(text: string): Extended;
/**
 * FormatReal: the text of the value right-aligned in `width` characters (at
 * most 255 are used), with `decimals` digits after the point, or scientific
 * where decimals < 0. Defaults 0 and -1.
 */
export function format(value: number | Extended, width?: number, decimals?: number): string;
/**
 * Many numbers at once: every number of one text, split at runs of
 * characters up to U+0020 as the program reads them; or each text of an
 * array (or other iterable), read as parse reads a whole text but for one line
 * end at its end. Every error it throws carries `index`, the failing number's.
 */
export function parseMany(texts: string | Iterable<string>): Float64Array;
/** Each value written as format writes it; an error carries `index`. */
export function formatMany(values: ArrayLike<number>, width?: number, decimals?: number): string[];

/** An 80-bit x87 extended value. */
export class Extended {
  private constructor();
  static fromBits(signExponent: number, significand: bigint): Extended;
  /** Exact. */
  static fromNumber(x: number): Extended;
  readonly signExponent: number;
  readonly significand: bigint;
  /** The legacy store into a double. */
  toNumber(): number;
  add(b: Extended): Extended;
  sub(b: Extended): Extended;
  mul(b: Extended): Extended;
  div(b: Extended): Extended;
  neg(): Extended;
  compare(b: Extended): -1 | 0 | 1;
  roundToInteger(): Extended;
  toString(): string;
}

/** A text that is no number ("Invalid numeric input"). */
export class ParseError extends SyntaxError {
  /** 1-based: the character that breaks the number (the end of the text counts as one past the last). */
  readonly position: number;
  /** parseMany: which number failed, from 0. */
  readonly index?: number;
}
/** EOverflow: "Floating point overflow". */
export class OverflowError extends RangeError {
  /** parseMany: which number failed, from 0. */
  readonly index?: number;
}
/** EZeroDivide: "Floating point division by zero". */
export class ZeroDivideError extends RangeError {}
/** EInvalidOp: "Invalid floating point operation". */
export class InvalidOperationError extends RangeError {
  /** formatMany: which value failed, from 0. */
  readonly index?: number;
}

/** The version of the conversion library inside, such as "1.0.0". */
export const version: string;

/** What one run of the program gave: its two output streams and its exit status. */
export interface ProgramRun {
  stdout: Uint8Array;
  stderr: Uint8Array;
  status: number;
}
/**
 * One run of the legacy program itself (the dialogue, compiled to
 * WebAssembly) with `input` as its standard input, a pipe: a string is taken
 * as its UTF-8 bytes. Synchronous; each call is a fresh run.
 */
export function runProgram(input: string | Uint8Array): ProgramRun;
