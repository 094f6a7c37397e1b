// vetsi: real numbers read and written as the legacy program does, with the
// x87 80-bit extended format's exact step-by-step arithmetic, done by the
// conversion library compiled to WebAssembly. The module loads it once, here,
// without waiting (load.js); every call is synchronous.
import { compile, instantiate } from './load.js';
import createVetsiWasm from './vetsi_wasm.mjs';
import binary from './vetsi_wasm_binary.js';

// The program itself, run on an input: program.js.
export { runProgram } from './program.js';

const wasm = instantiate(createVetsiWasm, compile(binary));
const exchangeAddress = wasm._vetsi_js_exchange();

// Views of the WebAssembly memory. Growing the memory replaces its buffer and
// leaves these empty; `views` makes them again after every call that may
// allocate (a bigger buffer, a raised error).
let bytes, exchange64, exchange16, exchange32, exchangeDouble;
let textAddress = 0, textCapacity = 0;
// The longest text a value is written as (VETSI_FORMAT_MAX_LENGTH): the text
// buffer always has that much room.
const MAX_TEXT = wasm._vetsi_js_max_text();
function views() {
  bytes = wasm.HEAPU8;
  const buffer = bytes.buffer;
  exchange64 = new BigUint64Array(buffer, exchangeAddress, 4);
  exchange16 = new Uint16Array(buffer, exchangeAddress, 16);
  exchangeDouble = new Float64Array(buffer, exchangeAddress + 32, 1);
  exchange32 = new Int32Array(buffer, exchangeAddress + 40, 3);
}
// The text buffer with room for `length` units. Where the memory is not to be
// had the module keeps the buffer it had, and so does this side: the call
// fails with a RangeError, and the next works as before.
function reserveText(length) {
  const address = wasm._vetsi_js_text(length);
  views();
  if (address === 0) throw outOfMemory(`a text of ${length} characters`);
  textAddress = address;
  textCapacity = Math.max(length, MAX_TEXT);
}
// A buffer above this many bytes is given back after the call that needed it
// (and parseMany reads a long text in pieces of a quarter of it), so that one
// long text leaves no buffer of its size behind.
const KEPT_BYTES = wasm._vetsi_js_kept_bytes();
const PIECE = KEPT_BYTES / 4;
// How many values formatMany writes in one call.
const FORMAT_PIECE = Math.floor(KEPT_BYTES / MAX_TEXT);
function trim() {
  wasm._vetsi_js_trim();
  textAddress = 0;
  textCapacity = 0;
}
function outOfMemory(what) {
  return new RangeError(`${message(OUT_OF_MEMORY)}: no room for ${what}`);
}
reserveText(0);

// The exchange block (see vetsi_js.cpp): operands a (0) and b (1), 16 bytes
// each, then these 32-bit words.
const POSITION = 0, INDEX = 1, STATUS = 2;
// The outcomes of the calls: the C interface's statuses (vetsi/vetsi.h), each
// with the error it raises here (raise, below); their texts come from the C
// interface too (vetsi_status_message).
// statuses: begin
const INVALID_ARGUMENT = 1;     // ParseError
const RESULT_OUT_OF_RANGE = 2;  // OverflowError
const VALUE_TOO_LARGE = 3;      // (the glue's buffers always have room: never raised)
const INVALID_OPERATION = 4;    // InvalidOperationError
const ZERO_DIVIDE = 5;          // ZeroDivideError
const OVERFLOW = 6;             // OverflowError
const OUT_OF_MEMORY = 7;        // RangeError
const TEXT_TOO_LONG = 8;        // RangeError
// statuses: end

// The errors, each the JavaScript class that fits: a text that is no number is
// a syntax error; the arithmetic's faults are values out of range.
export class ParseError extends SyntaxError {
  constructor(position, index) {
    // The text the program gives a number it cannot read.
    super(parseMessage);
    this.name = 'ParseError';
    this.position = position;
    if (index !== undefined) this.index = index;
  }
}
function message(status) {
  const address = wasm._vetsi_status_message(status);
  return String.fromCharCode(...bytes.subarray(address, bytes.indexOf(0, address)));
}
const parseMessage = message(INVALID_ARGUMENT);
const overflowMessage = message(OVERFLOW);
const zeroDivideMessage = message(ZERO_DIVIDE);
const invalidOpMessage = message(INVALID_OPERATION);
export class OverflowError extends RangeError {
  constructor() {
    super(overflowMessage);
    this.name = 'OverflowError';
  }
}
export class ZeroDivideError extends RangeError {
  constructor() {
    super(zeroDivideMessage);
    this.name = 'ZeroDivideError';
  }
}
export class InvalidOperationError extends RangeError {
  constructor() {
    super(invalidOpMessage);
    this.name = 'InvalidOperationError';
  }
}

// The error of a status other than 0, raised; for a rejected text its
// position (by default the exchange's), and from a list which item, as
// `.index` whatever the error.
function raise(status, index, position) {
  views();
  throw withIndex(errorOf(status, position ?? exchange32[POSITION]), index);
}
function errorOf(status, position) {
  switch (status) {
    case INVALID_ARGUMENT:
      return new ParseError(position);
    case RESULT_OUT_OF_RANGE:
    case OVERFLOW:
      return new OverflowError();
    case ZERO_DIVIDE:
      return new ZeroDivideError();
    case OUT_OF_MEMORY:
      return outOfMemory('the result');
    case TEXT_TOO_LONG:
      return new RangeError(message(TEXT_TOO_LONG));
    case INVALID_OPERATION:
      return new InvalidOperationError();
    default:  // VALUE_TOO_LARGE, or a status this package does not know
      return new Error(`vetsi: unexpected status ${status} (${message(status) || 'unknown'})`);
  }
}
// The writing refuses an encoding that the unit does not compute with (an
// unnormal, a pseudo-NaN, a pseudo-infinity) as an invalid argument; here, as
// for the arithmetic on such a value, it is an invalid operation.
function writingStatus(status) {
  return status === INVALID_ARGUMENT ? INVALID_OPERATION : status;
}
function withIndex(error, index) {
  if (index !== undefined) error.index = index;
  return error;
}

// Puts the text into the buffer, one byte per UTF-16 unit, and returns its
// length. A unit of 0x80 or more becomes 0xFF: neither is ever part of a
// number, and positions then count the string's units. For the short texts
// of single numbers a loop over the units costs less than
// TextEncoder.encodeInto (docs/performance.md).
function putText(text, start = 0, end = text.length) {
  if (typeof text !== 'string') throw new TypeError('the text must be a string');
  const length = end - start;
  if (length > textCapacity || textAddress === 0) reserveText(length);
  putUnits(text, start, end, textAddress);
  return length;
}
function putUnits(text, start, end, address) {
  const b = bytes;
  const at = address - start;
  for (let i = start; i < end; i++) {
    const unit = text.charCodeAt(i);
    b[at + i] = unit < 0x80 ? unit : 0xff;
  }
}
// The buffers of a bulk call: the text buffer with room for `units`, and
// room for `count` values and `count + 1` offsets. Their addresses.
function reserveList(units, count) {
  if (units > textCapacity || textAddress === 0) reserveText(units);
  const values = wasm._vetsi_js_values(Math.max(count, 1));
  const offsets = wasm._vetsi_js_offsets(count + 1);
  views();
  if (values === 0 || offsets === 0) throw outOfMemory(`a list of ${count}`);
  return { values, offsets };
}

// The text the library wrote into the buffer, `length` bytes of ASCII. Eight
// characters a call of String.fromCharCode with as many arguments: the 8.3
// field in one, and a few times faster than a character at a time, apply or
// a TextDecoder (docs/performance.md).
function takeText(length, from = textAddress) {
  const b = bytes;
  let at = from;
  const end = at + length;
  let text = '';
  for (; at + 8 <= end; at += 8) {
    text += String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3], b[at + 4], b[at + 5],
                                b[at + 6], b[at + 7]);
  }
  for (; at < end; at++) text += String.fromCharCode(b[at]);
  return text;
}

function checkInteger(value, name) {
  if ((value | 0) !== value) throw new TypeError(name + ' must be a 32-bit integer');
}

/** The whole text, read as ParseRealTextToDouble reads it. */
export function parse(text) {
  const length = putText(text);
  const value = wasm._vetsi_js_parse(length);
  if (length > KEPT_BYTES) trim();
  // No text reads as NaN: NaN is the sign of an error.
  if (value === value) return value;
  views();
  return raise(exchange32[STATUS]);
}

/**
 * Each number written as format writes it, into an array of texts; an error
 * carries `.index`, which value failed.
 */
export function formatMany(values, width = 0, decimals = -1) {
  checkInteger(width, 'width');
  checkInteger(decimals, 'decimals');
  if (values === null || typeof values !== 'object' || typeof values.length !== 'number') {
    throw new TypeError('formatMany takes an array of numbers');
  }
  const texts = new Array(values.length);
  for (let first = 0; first < values.length; first += FORMAT_PIECE) {
    const count = Math.min(FORMAT_PIECE, values.length - first);
    const room = count * MAX_TEXT;
    const buffers = reserveList(room, count);
    const into = new Float64Array(bytes.buffer, buffers.values, count);
    for (let i = 0; i < count; i++) {
      const value = values[first + i];
      if (typeof value !== 'number') throw withIndex(new TypeError('each value must be a number'), first + i);
      into[i] = value;
    }
    const done = wasm._vetsi_js_format_many(count, width, decimals, room);
    views();
    if (done < 0) raise(writingStatus(exchange32[STATUS]), first + exchange32[INDEX]);
    const offset = new Uint32Array(bytes.buffer, buffers.offsets, count + 1);
    for (let i = 0; i < count; i++) {
      texts[first + i] = takeText(offset[i + 1] - offset[i], textAddress + offset[i]);
    }
  }
  return texts;
}

/** The same reading, to the extended value before the store into a double. */
export function parseExtended(text) {
  const length = putText(text);
  const status = wasm._vetsi_js_parse_extended(length);
  if (length > KEPT_BYTES) trim();
  if (status !== 0) raise(status);
  return takeExtended();
}

/**
 * Many numbers at once: from one text, every number in it, split at runs of
 * characters up to U+0020 (spaces, tabs, line ends) as the program reads
 * them; or from an array (or other iterable) of texts, each read as parse
 * reads a whole text, but for one line end ("\n" or "\r\n") at its end. Every
 * error it raises carries `.index`, which number failed (from 0); a
 * ParseError's position counts from the start of the text, or of that item.
 */
export function parseMany(texts) {
  if (typeof texts === 'string') return parseSplit(texts);
  if (texts === null || typeof texts !== 'object' || typeof texts[Symbol.iterator] !== 'function') {
    throw new TypeError('parseMany takes a string or an array of strings');
  }
  return parseTexts(Array.isArray(texts) ? texts : Array.from(texts));
}

// One text, piece by piece, each cut after a separator: a number is never
// split, and the module's buffers stay small however long the text.
function parseSplit(text) {
  const pieces = [];
  let total = 0;
  for (let start = 0; start < text.length;) {
    let end = Math.min(start + PIECE, text.length);
    if (end < text.length) {
      let cut = end;
      while (cut > start && text.charCodeAt(cut - 1) > 0x20) cut--;
      if (cut > start) {
        end = cut;
      } else {  // one number longer than a piece: it is a piece of its own
        while (end < text.length && text.charCodeAt(end) > 0x20) end++;
      }
    }
    const length = end - start;
    const { values } = reserveList(length, (length + 1) >> 1);
    putUnits(text, start, end, textAddress);
    const count = wasm._vetsi_js_parse_split(length);
    views();  // a number read the long way may have raised and caught an error
    const read = count < 0 ? null : new Float64Array(bytes.buffer.slice(values, values + count * 8));
    if (length > KEPT_BYTES) trim();
    if (count < 0) {
      const position = exchange32[STATUS] === INVALID_ARGUMENT ? start + exchange32[POSITION] : 0;
      raise(exchange32[STATUS], total + exchange32[INDEX], position);
    }
    pieces.push(read);
    total += read.length;
    start = end;
  }
  return concatenated(pieces, total);
}

// An array of texts, a piece of them at a time: as many as PIECE units hold
// (one at least), packed one after another with their offsets.
function parseTexts(texts) {
  const result = new Float64Array(texts.length);
  for (let first = 0; first < texts.length;) {
    let end = first;
    let units = 0;
    do {
      const text = texts[end];
      if (typeof text !== 'string') throw withIndex(new TypeError('each text must be a string'), end);
      units += text.length;
      end++;
    } while (end < texts.length && typeof texts[end] === 'string' &&
             units + texts[end].length <= PIECE);
    const count = end - first;
    const { values, offsets } = reserveList(units, count);
    const offset = new Uint32Array(bytes.buffer, offsets, count + 1);
    let at = 0;
    for (let i = 0; i < count; i++) {
      const text = texts[first + i];
      offset[i] = at;
      putUnits(text, 0, text.length, textAddress + at);
      at += text.length;
    }
    offset[count] = at;
    const done = wasm._vetsi_js_parse_texts(count);
    views();
    if (done >= 0) result.set(new Float64Array(bytes.buffer, values, count), first);
    if (units > KEPT_BYTES) trim();
    if (done < 0) raise(exchange32[STATUS], first + exchange32[INDEX]);
    first = end;
  }
  return result;
}

function concatenated(pieces, total) {
  if (pieces.length === 1) return pieces[0];
  const all = new Float64Array(total);
  let at = 0;
  for (const values of pieces) {
    all.set(values, at);
    at += values.length;
  }
  return all;
}

/**
 * FormatReal: the text of the value right-aligned in `width` characters, with
 * `decimals` digits after the point, or scientific where decimals < 0.
 */
export function format(value, width = 0, decimals = -1) {
  checkInteger(width, 'width');
  checkInteger(decimals, 'decimals');
  if (textAddress === 0) reserveText(0);
  let length;
  if (typeof value === 'number') {
    length = wasm._vetsi_js_format(value, width, decimals, textCapacity);
  } else {
    if (!(value instanceof Extended)) throw new TypeError('the value must be a number or an Extended');
    putOperand(value, 0);
    length = wasm._vetsi_js_format_extended(width, decimals, textCapacity);
  }
  // A length below 0 is a status: writing fails only for an encoding that the
  // unit does not compute with.
  if (length < 0) raise(writingStatus(-length));
  return takeText(length);
}

// Extended values cross in the exchange block: operands a (0) and b (1), the
// result in a.
function putOperand(x, which) {
  exchange64[2 * which] = x.significand;
  exchange16[8 * which + 4] = x.signExponent;
}
function takeExtended() {
  return new Extended(exchange16[4], exchange64[0], token);
}
function operate(a, b, operation) {
  if (!(b instanceof Extended)) throw new TypeError('the operand must be an Extended');
  putOperand(a, 0);
  putOperand(b, 1);
  const status = operation();
  if (status !== 0) raise(status);
  return takeExtended();
}

// Only this module makes an Extended from fields it has checked.
const token = Symbol('Extended');
const SIGNIFICAND_LIMIT = 1n << 64n;

/** An 80-bit x87 extended value: sign, 15-bit exponent, 64-bit significand. */
export class Extended {
  #signExponent;
  #significand;

  constructor(signExponent, significand, key) {
    if (key !== token) throw new TypeError('use Extended.fromBits or Extended.fromNumber');
    this.#signExponent = signExponent;
    this.#significand = significand;
  }

  /** The value of an encoding: the 16-bit sign and exponent word and the significand. */
  static fromBits(signExponent, significand) {
    // A value of the wrong type is a TypeError, one out of range a RangeError.
    if (!Number.isInteger(signExponent)) throw new TypeError('signExponent must be an integer');
    if (signExponent < 0 || signExponent > 0xffff) {
      throw new RangeError('signExponent must be from 0 to 65535');
    }
    if (typeof significand !== 'bigint') throw new TypeError('significand must be a bigint');
    if (significand < 0n || significand >= SIGNIFICAND_LIMIT) {
      throw new RangeError('significand must be from 0 to 2^64 - 1');
    }
    return new Extended(signExponent, significand, token);
  }

  /** The number widened exactly. */
  static fromNumber(x) {
    if (typeof x !== 'number') throw new TypeError('the value must be a number');
    wasm._vetsi_js_from_double(x);
    return takeExtended();
  }

  get signExponent() {
    return this.#signExponent;
  }
  get significand() {
    return this.#significand;
  }

  /** The legacy store into a double: nearest-even, EOverflow from 2^1024 - 2^970 up. */
  toNumber() {
    putOperand(this, 0);
    const status = wasm._vetsi_js_to_double();
    if (status !== 0) raise(status);
    return exchangeDouble[0];
  }

  add(b) {
    return operate(this, b, wasm._vetsi_js_add);
  }
  sub(b) {
    return operate(this, b, wasm._vetsi_js_sub);
  }
  mul(b) {
    return operate(this, b, wasm._vetsi_js_mul);
  }
  div(b) {
    return operate(this, b, wasm._vetsi_js_div);
  }
  neg() {
    return new Extended(this.#signExponent ^ 0x8000, this.#significand, token);
  }

  /** -1, 0 or 1 as the x87 compare orders them; a NaN raises InvalidOperationError. */
  compare(b) {
    if (!(b instanceof Extended)) throw new TypeError('the operand must be an Extended');
    putOperand(this, 0);
    putOperand(b, 1);
    const order = wasm._vetsi_js_compare();
    if (order === 2) raise(INVALID_OPERATION);
    return order;
  }

  /** The nearest integral value, ties to even. */
  roundToInteger() {
    putOperand(this, 0);
    const status = wasm._vetsi_js_round();
    if (status !== 0) raise(status);
    return takeExtended();
  }

  /** FormatReal with its defaults: the scientific text. */
  toString() {
    return format(this);
  }

  // What console.log and util.inspect show in Node: the value and its bits.
  [Symbol.for('nodejs.util.inspect.custom')]() {
    let value;
    try {
      value = format(this).trim();
    } catch {
      value = 'unsupported encoding';
    }
    const bits = this.#signExponent.toString(16).toUpperCase().padStart(4, '0') + ':' +
                 this.#significand.toString(16).toUpperCase().padStart(16, '0');
    return `Extended { ${value}, bits ${bits} }`;
  }
}

function versionText(number) {
  return [Math.floor(number / 10000), Math.floor(number / 100) % 100, number % 100].join('.');
}
/** The version of the conversion library inside, such as "1.0.0". */
export const version = versionText(wasm._vetsi_version());
