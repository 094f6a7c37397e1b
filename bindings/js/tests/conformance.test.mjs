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
