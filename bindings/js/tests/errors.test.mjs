// Every error the package raises: its class, the built-in class it extends,
// its message and what it carries.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { extendedOf, vetsi } from './support.mjs';

const { parse, parseExtended, parseMany, format, formatMany, Extended } = vetsi;
const { ParseError, OverflowError, ZeroDivideError, InvalidOperationError } = vetsi;
const one = Extended.fromNumber(1);
const largest = extendedOf('7FFE:FFFFFFFFFFFFFFFF');
const signallingNaN = extendedOf('7FFF:8000000000000001');
const unnormal = extendedOf('7FFE:000003D038704000');  // the integer bit clear

const parseErrors = [
  // [call, position, index]
  [() => parse('1,5'), 2],
  [() => parse(''), 1],
  [() => parse('5 '), 2],
  [() => parse('1e'), 3],
  [() => parse('\u00e95'), 1],  // a character beyond ASCII is one position
  [() => parse('12\u{1F600}'), 3],
  [() => parse('1e400x'), 6],  // rejected before it could overflow
  [() => parseExtended('--1'), 2],
  // From one text, the position counts from the text's start; from a list,
  // from the start of the failing item.
  [() => parseMany('1 2\n\tx3 4'), 6, 2],
  [() => parseMany('1 2.5.5'), 6, 1],
  [() => parseMany(['1', '2.5.5']), 4, 1],
  [() => parseMany(['1\n', '2\r\n', '3\n\n']), 2, 2],
  [() => parseMany(['1', '']), 1, 1],
  [() => parseMany('1 '.repeat(300000) + 'x'), 600001, 300000],  // read in pieces
];

test('a rejected text raises ParseError, a SyntaxError with its position', () => {
  for (const [call, position, index] of parseErrors) {
    assert.throws(call, (e) => {
      assert.ok(e instanceof ParseError && e instanceof SyntaxError, String(call));
      assert.equal(e.name, 'ParseError');
      assert.equal(e.message, 'Invalid numeric input');
      assert.equal(e.position, position, String(call));
      assert.equal(e.index, index, String(call));
      return true;
    }, String(call));
  }
});

const rangeErrors = [
  [() => parse('1e400'), OverflowError, 'Floating point overflow'],
  [() => parse('1.7976931348623159e308'), OverflowError, 'Floating point overflow'],
  [() => parseExtended('1e4933'), OverflowError, 'Floating point overflow'],
  [() => parseMany('1 2 -1e309'), OverflowError, 'Floating point overflow'],
  [() => largest.toNumber(), OverflowError, 'Floating point overflow'],
  [() => largest.mul(largest), OverflowError, 'Floating point overflow'],
  [() => largest.add(largest), OverflowError, 'Floating point overflow'],
  [() => one.div(Extended.fromNumber(0)), ZeroDivideError, 'Floating point division by zero'],
  [() => one.div(Extended.fromNumber(-0)), ZeroDivideError, 'Floating point division by zero'],
  [() => one.compare(Extended.fromNumber(NaN)), InvalidOperationError,
   'Invalid floating point operation'],
  [() => signallingNaN.add(one), InvalidOperationError, 'Invalid floating point operation'],
  [() => signallingNaN.toNumber(), InvalidOperationError, 'Invalid floating point operation'],
  [() => unnormal.sub(one), InvalidOperationError, 'Invalid floating point operation'],
  [() => format(unnormal, 8, 3), InvalidOperationError, 'Invalid floating point operation'],
  [() => unnormal.roundToInteger(), InvalidOperationError, 'Invalid floating point operation'],
  [() => Extended.fromNumber(0).div(Extended.fromNumber(0)), InvalidOperationError,
   'Invalid floating point operation'],
];

test('the arithmetic faults raise RangeErrors with the library messages', () => {
  for (const [call, kind, message] of rangeErrors) {
    assert.throws(call, (e) => {
      assert.ok(e instanceof kind && e instanceof RangeError, String(call));
      assert.equal(e.name, kind.name);
      assert.equal(e.message, message);
      return true;
    }, String(call));
  }
});

test('arguments of the wrong kind raise TypeError or RangeError', () => {
  assert.throws(() => parse(5), TypeError);
  assert.throws(() => parseMany(null), TypeError);
  assert.throws(() => format('5'), TypeError);
  assert.throws(() => format(1, 8.5), TypeError);
  assert.throws(() => format(1, 8, 2 ** 31), TypeError);
  assert.throws(() => one.add(1), TypeError);
  assert.throws(() => Extended.fromBits(0x10000, 0n), RangeError);
  assert.throws(() => Extended.fromBits(0, 1n << 64n), RangeError);
  assert.throws(() => Extended.fromBits(0, 1), TypeError);
  assert.throws(() => Extended.fromBits('1', 0n), TypeError);
  assert.throws(() => Extended.fromBits(1.5, 0n), TypeError);
  assert.throws(() => Extended.fromBits(-1, 0n), RangeError);
  assert.throws(() => Extended.fromBits(0, -1n), RangeError);
  assert.throws(() => new Extended(0, 0n), TypeError);
});

test('every error of the bulk calls carries the failing item\'s index', () => {
  const cases = [
    // [call, error class, index]
    [() => parseMany('1 2 -1e309 4'), OverflowError, 2],
    [() => parseMany(['1', '1e400']), OverflowError, 1],
    [() => parseMany(['1', 2]), TypeError, 1],
    [() => parseMany(['1', '2', 'x']), ParseError, 2],
    [() => parseMany(['0'.repeat(300000), '1 2']), ParseError, 1],  // in the second piece
    [() => parseMany('1 '.repeat(300000) + 'x'), ParseError, 300000],
    [() => formatMany([1, 2, '3']), TypeError, 2],
    [() => formatMany([1, unnormal]), TypeError, 1],
  ];
  for (const [call, kind, index] of cases) {
    assert.throws(call, (e) => {
      assert.ok(e instanceof kind, `${call}: ${e}`);
      assert.equal(e.index, index, String(call));
      return true;
    }, String(call));
  }
});

test('parseMany takes a string, an array or another iterable of strings', () => {
  assert.deepEqual([...parseMany(['1\n', '2', '3\r\n'])], [1, 2, 3]);
  assert.deepEqual([...parseMany(new Set(['1', '2.5']))], [1, 2.5]);
  assert.deepEqual([...parseMany([])], []);
  assert.throws(() => parseMany(['1\n\n']), ParseError);  // one line end only
  assert.throws(() => parseMany(['2 ']), ParseError);        // a whole text: no blank after it
  assert.throws(() => parseMany(5), TypeError);
  assert.deepEqual(formatMany([2.5, -1], 8, 3), ['   2.500', '  -1.000']);
  assert.deepEqual(formatMany(new Float64Array([1e300])), [format(1e300)]);
  assert.throws(() => formatMany(null), TypeError);
  assert.throws(() => formatMany([1], 8.5), TypeError);
});

test('an error leaves the package working', () => {
  assert.throws(() => parseMany('x'.repeat(1 << 20)), ParseError);
  assert.equal(parse('2.5'), 2.5);
  assert.deepEqual([...parseMany(' 1  2 ')], [1, 2]);
  assert.deepEqual([...parseMany(' \n ')], []);
});

test('util.inspect of an Extended shows its value and its bits', async () => {
  const { inspect } = await import('node:util');
  // The value as format writes it (the conformance vectors hold format to the
  // library), the bits as the encoding has them.
  const x = Extended.fromNumber(2.5);
  assert.equal(inspect(x), `Extended { ${format(x).trim()}, bits 4000:A000000000000000 }`);
  assert.match(inspect(x), /2\.5/);
  assert.equal(inspect([Extended.fromNumber(-1)]),
               `[ Extended { ${format(-1).trim()}, bits BFFF:8000000000000000 } ]`);
  assert.match(inspect(unnormal), /^Extended \{ unsupported encoding, bits 7FFE:000003D038704000 \}$/);
});
