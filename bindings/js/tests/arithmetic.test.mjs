// Extended's arithmetic, on values whose exact results are known.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { extendedOf, hexExtended, vetsi } from './support.mjs';

const { Extended, format } = vetsi;
const x = (n) => Extended.fromNumber(n);

test('the operations round once to 64 bits, nearest with ties to even', () => {
  const cases = [
    [x(1).div(x(3)), '3FFD:AAAAAAAAAAAAAAAB'],  // 0.0101... rounds up
    [x(2).div(x(3)), '3FFE:AAAAAAAAAAAAAAAB'],
    [x(0.1).add(x(0.2)), '3FFD:9999999999999C00'],  // exact in 64 bits
    [x(1).sub(x(1)), '0000:0000000000000000'],
    [x(-1).sub(x(-1)), '0000:0000000000000000'],  // +0 in the nearest mode
    [x(2 ** 63 + 2 ** 11).mul(x(3)), '403F:C000000000000C00'],
    // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: even, 1
    [x(1).add(extendedOf('3FBF:8000000000000000')), '3FFF:8000000000000000'],
    [x(1).add(extendedOf('3FBF:8000000000000001')), '3FFF:8000000000000001'],
    [x(-7).neg(), '4001:E000000000000000'],
    [x(2.5).roundToInteger(), '4000:8000000000000000'],
    [x(3.5).roundToInteger(), '4001:8000000000000000'],
    [x(-0.4).roundToInteger(), '8000:0000000000000000'],
    [x(Infinity).roundToInteger(), '7FFF:8000000000000000'],
    [x(2 ** -1074), '3BCD:8000000000000000'],  // the smallest subnormal, normal here
  ];
  for (const [value, expected] of cases) assert.equal(hexExtended(value), expected);
});

test('compare orders as the x87 compare', () => {
  assert.equal(x(1).compare(x(2)), -1);
  assert.equal(x(2).compare(x(1)), 1);
  assert.equal(x(-0).compare(x(0)), 0);
  assert.equal(x(-Infinity).compare(x(-1e308)), -1);
  assert.equal(extendedOf('3FFF:8000000000000001').compare(x(1)), 1);
});

test('fromNumber is exact and toNumber the legacy store', () => {
  for (const n of [0.1, -0, 1e308, 5e-324, -Infinity, 123456789.125]) {
    assert.ok(Object.is(x(n).toNumber(), n), String(n));
  }
  assert.equal(x(1).div(x(3)).toNumber(), 1 / 3);
  assert.ok(Number.isNaN(x(NaN).toNumber()));
  // 1 + 2^-53 + 2^-63: above the tie, so up to 1 + 2^-52
  assert.equal(extendedOf('3FFF:8000000000000401').toNumber(), 1 + 2 ** -52);
  assert.equal(extendedOf('3FFF:8000000000000400').toNumber(), 1);
});

test('bits and text of an Extended', () => {
  const e = Extended.fromBits(0xc000, 0xc000000000000000n);
  assert.equal(e.signExponent, 0xc000);
  assert.equal(e.significand, 0xc000000000000000n);
  assert.equal(e.toNumber(), -3);
  assert.equal(e.toString(), format(e));
  assert.equal(format(e, 8, 3), '  -3.000');
  assert.equal(format(-3, 8, 3), '  -3.000');
});
