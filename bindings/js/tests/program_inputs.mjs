// Inputs for the program: the dialogue tests' own tables, read from their C++
// sources, and seeded random ones. Shared by the Node test of runProgram and
// the browser test.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// A C++ string literal's bytes (the escapes the tables use).
function unescapeCpp(body) {
  return body.replace(/\\(x[0-9A-Fa-f]+|[0-7]{1,3}|.)/g, (_, e) => {
    if (e[0] === 'x') return String.fromCharCode(parseInt(e.slice(1), 16));
    if (/^[0-7]/.test(e)) return String.fromCharCode(parseInt(e, 8));
    return { n: '\n', r: '\r', t: '\t', a: '\x07', b: '\b', f: '\f', v: '\v' }[e] ?? e;
  });
}
const literal = String.raw`"(?:[^"\\]|\\.)*"`;
// An expression of literals and std::string(N, 'c') joined by +, as bytes.
function bytesOf(expression) {
  let text = '';
  for (const [, str, count, char] of expression.matchAll(
    new RegExp(String.raw`(${literal})|std::string\((\d+),\s*'(.)'\)`, 'g'))) {
    text += str !== undefined ? unescapeCpp(str.slice(1, -1)) : char.repeat(Number(count));
  }
  return text;
}

// Each case's name and its input: process_test.cpp's runs (the whole input),
// and dialogue_test.cpp's cases (their reads' bytes, one after another; a
// case with a refused read is the platform's business, not an input's).
export function dialogueTables(source) {
  const read = (name) => readFileSync(join(source, 'tests', 'dialogue', name), 'utf8');
  const cases = [];
  const runs = new RegExp(String.raw`\{(${literal}),\s*((?:(?:${literal}|std::string\(\d+,\s*'.'\))\s*\+?\s*)+),\s*In::`, 'g');
  for (const [, name, input] of read('process_test.cpp').matchAll(runs)) {
    cases.push([bytesOf(name), bytesOf(input)]);
  }
  const reads = new RegExp(String.raw`\{(${literal}),\s*\{((?:\{${literal}(?:,\s*\d+)?\}(?:,\s*)?)*)\},\s*DeviceType::`, 'g');
  for (const [, name, answers] of read('dialogue_test.cpp').matchAll(reads)) {
    if (/\{"[^"]*",\s*\d+\}/.test(answers)) continue;
    cases.push([bytesOf(name), bytesOf(answers)]);
  }
  return cases;
}

// A seeded generator (mulberry32), so that a failing run can be repeated.
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Random inputs of the kinds that matter to the dialogue: numbers of every
// shape, blanks and tabs, line ends of each kind, Ctrl-Z, long tokens, values
// that overflow the double or the extended range, texts that are no number,
// bytes beyond ASCII, and more than two numbers or fewer. Each a Uint8Array.
export function randomInputs(count, seed) {
  const next = random(seed);
  const pick = (items) => items[Math.floor(next() * items.length)];
  const digits = (n) => Array.from({ length: n }, () => String(Math.floor(next() * 10))).join('');
  const number = () => {
    let t = pick(['', '', '', '-', '+']) + digits(1 + Math.floor(next() * 6));
    if (next() < 0.5) t += '.' + digits(Math.floor(next() * 8));
    if (next() < 0.3) t += pick(['e', 'E']) + pick(['', '-', '+']) + digits(1 + Math.floor(next() * 4));
    return t;
  };
  const token = () => pick([
    number, number, number, number,
    () => digits(100 + Math.floor(next() * 400)),               // a long token
    () => '0.' + '0'.repeat(300) + digits(30),
    () => pick(['1e400', '-1e400', '1.8e308', '1e4933', '-1e5000', '1e-400', '4.9e-324']),
    () => pick(['1,5', 'abc', '--1', '1e', '.', '+', '1.2.3', 'e5', '0x10', '5x', 'inf', 'NaN']),
    () => pick(['\u00e9', '\u00a0', '\ufffd', '5\u00b2', '\u0001', '\x7f']),
  ])();
  const separator = () => pick([' ', ' ', '  ', '\t', '\r\n', '\n', '\r', '\r\n\r\n', '\x1a',
                                ' \x1a ', '\x0c', '\x00']);
  const encoder = new TextEncoder();
  const inputs = [];
  for (let i = 0; i < count; i++) {
    const tokens = Math.floor(next() * 5);
    let text = next() < 0.2 ? separator() : '';
    for (let k = 0; k < tokens; k++) text += token() + separator();
    if (next() < 0.7) text += pick(['\r\n', '\n', '\r\n\r\n', '']);
    const bytes = encoder.encode(text);
    // Now and then a byte that is no UTF-8 at all.
    if (next() < 0.05 && bytes.length > 0) bytes[Math.floor(next() * bytes.length)] = 0x80 + Math.floor(next() * 128);
    inputs.push(bytes);
  }
  return inputs;
}
