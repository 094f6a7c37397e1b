// The conformance vectors of the C++ tests, made on the x87 unit: the
// package must give their bits and texts exactly.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { extendedOf, hexDouble, hexExtended, outcome, vectorLines, vetsi } from './support.mjs';

// `P text position extended double`: a rejected text (position other than 0)
// raises ParseError whatever the accumulator held; "overflow" raises
// OverflowError.
const readings = vectorLines('P').map((line) => {
  const [, text, position, extended, stored] = line.split(' ');
  const rejected = position !== '0' ? 'rejected ' + position : null;
  return { text, extended: rejected ?? extended, stored: rejected ?? stored };
});

test('reading gives the vectors bits', () => {
  assert.ok(readings.length >= 1000);
  for (const { text, extended, stored } of readings) {
    assert.equal(outcome(() => vetsi.parse(text), hexDouble), stored, text);
    assert.equal(outcome(() => vetsi.parseExtended(text), hexExtended), extended, text);
  }
});

test('parseMany reads the accepted vectors in one text as parse reads each', () => {
  const accepted = readings.filter((r) => /^[0-9A-F]{16}$/.test(r.stored));
  const separators = [' ', '\n', '\r\n', '\t', ' \x01 '];
  const text = accepted.map((r, i) => r.text + separators[i % separators.length]).join('');
  assert.deepEqual([...vetsi.parseMany(text)].map(hexDouble), accepted.map((r) => r.stored));
});

// `F width decimals extended "text"`.
test('writing gives the vectors texts', () => {
  const lines = vectorLines('F');
  assert.ok(lines.length >= 1000);
  for (const line of lines) {
    const [, width, decimals, hex] = line.split(' ');
    const expected = line.slice(line.indexOf('"') + 1, line.lastIndexOf('"'));
    assert.equal(vetsi.format(extendedOf(hex), Number(width), Number(decimals)), expected, line);
  }
});

test('parseMany reads an array of the vectors, each as parse reads it', () => {
  // Every reading, rejected or not: each list stops at its first failure,
  // whose index and error must be the vector's.
  const lineEnds = ['', '\n', '\r\n'];
  const texts = readings.map((r, i) => r.text + lineEnds[i % 3]);
  let from = 0;
  while (from < texts.length) {
    const failing = readings.findIndex((r, i) => i >= from && !/^[0-9A-F]{16}$/.test(r.stored));
    const end = failing < 0 ? texts.length : failing;
    if (failing < 0) {
      const values = vetsi.parseMany(texts.slice(from));
      assert.deepEqual([...values].map(hexDouble), readings.slice(from).map((r) => r.stored));
      break;
    }
    assert.throws(() => vetsi.parseMany(texts.slice(from)), (e) => {
      assert.equal(e.index, end - from, readings[end].text);
      assert.equal(outcome(() => { throw e; }, String), readings[end].stored, readings[end].text);
      return true;
    });
    from = end + 1;
  }
});

test('formatMany writes the vectors doubles as format writes each', () => {
  const doubles = readings.filter((r) => /^[0-9A-F]{16}$/.test(r.stored))
    .map((r) => new Float64Array(new BigUint64Array([BigInt('0x' + r.stored)]).buffer)[0]);
  for (const [width, decimals] of [[8, 3], [0, -1], [26, -1], [40, 12]]) {
    assert.deepEqual(vetsi.formatMany(doubles, width, decimals),
                     doubles.map((x) => vetsi.format(x, width, decimals)), `${width} ${decimals}`);
  }
  // More values than one call of the module writes.
  const many = Float64Array.from({ length: 10000 }, (_, i) => i / 7);
  assert.deepEqual(vetsi.formatMany(many, 8, 3), [...many].map((x) => vetsi.format(x, 8, 3)));
});
