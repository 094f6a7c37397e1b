// A randomized round against the native build (tests/js/oracle.cpp): texts
// near and off the number syntax, writing in every width and number of
// decimals, and the arithmetic on boundary and random encodings; each answer
// must be the native one, byte for byte. VETSI_JS_SEED repeats a round.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { extendedOf, hexDouble, hexExtended, native, outcome, vetsi } from './support.mjs';

const seed = Number(process.env.VETSI_JS_SEED ?? Date.now() % 1e9);
const COUNT = 20000;

// xorshift32: a round repeats from its seed.
let state = seed >>> 0 || 1;
function random(n) {
  state ^= state << 13;
  state ^= state >>> 17;
  state ^= state << 5;
  return (state >>> 0) % n;
}
const pick = (items) => items[random(items.length)];
function digits(most) {
  let text = '';
  for (let n = random(most + 1); n > 0; n--) text += String(random(10));
  return text;
}

function randomText() {
  let text = pick(['', '', ' ', '  ']) + pick(['', '', '+', '-']) + digits(25);
  if (random(3)) text += '.' + digits(25);
  if (random(2)) text += pick(['e', 'E']) + pick(['', '+', '-']) + digits(5);
  if (random(12) === 0) {  // something the syntax does not admit, somewhere
    const at = random(text.length + 1);
    text = text.slice(0, at) + pick(['x', ',', '.', 'e', ' ', '\t', '-', '\u00e9']) + text.slice(at);
  }
  return text;
}

function randomExtended() {
  const exponent = pick([0, 1, 0x3fff, 0x7ffe, 0x7fff, 0x3fc0 + random(0x80), random(0x8000)]);
  const significand = pick([0n, 1n << 63n, (1n << 64n) - 1n, (1n << 63n) + 1n]) ^
    (random(2) ? BigInt(random(2 ** 31)) << BigInt(random(33)) : 0n);
  return vetsi.Extended.fromBits(exponent | (random(2) << 15), significand);
}

test(`random texts read as natively (seed ${seed})`, () => {
  const texts = Array.from({ length: COUNT }, randomText);
  const expected = native(texts.map((t) => 'P ' + t));
  texts.forEach((text, i) => {
    const ours = outcome(() => vetsi.parse(text), hexDouble) + '\t' +
      outcome(() => vetsi.parseExtended(text), hexExtended);
    assert.equal(ours, expected[i], JSON.stringify(text));
  });
});

test(`random values written as natively (seed ${seed})`, () => {
  const cases = Array.from({ length: COUNT }, () => {
    const value = randomExtended();
    return [value, random(300) - 20, random(240) - 10];
  });
  const expected = native(cases.map(([v, w, d]) => `X ${w} ${d} ${hexExtended(v)}`));
  cases.forEach(([value, width, decimals], i) => {
    assert.equal(outcome(() => vetsi.format(value, width, decimals), String), expected[i],
                 hexExtended(value));
  });
  const doubles = cases.map(([v]) => new Float64Array(new BigUint64Array([v.significand]).buffer)[0]);
  const doubleExpected = native(doubles.map((x) => `F 8 3 ${hexDouble(x)}`));
  doubles.forEach((x, i) => assert.equal(vetsi.format(x, 8, 3), doubleExpected[i], hexDouble(x)));
});

test(`random arithmetic as natively (seed ${seed})`, () => {
  const operations = {
    '+': (a, b) => a.add(b), '-': (a, b) => a.sub(b), '*': (a, b) => a.mul(b),
    '/': (a, b) => a.div(b), r: (a) => a.roundToInteger(), c: (a, b) => a.compare(b),
    s: (a) => a.toNumber(),
  };
  const show = { c: String, s: hexDouble };
  const cases = Array.from({ length: COUNT }, () => [pick(Object.keys(operations)),
                                                    randomExtended(), randomExtended()]);
  const expected = native(cases.map(([op, a, b]) => `A ${op} ${hexExtended(a)} ${hexExtended(b)}`));
  cases.forEach(([op, a, b], i) => {
    const ours = outcome(() => operations[op](a, b), show[op] ?? hexExtended);
    assert.equal(ours, expected[i], `${hexExtended(a)} ${op} ${hexExtended(b)}`);
  });
});
