// The JavaScript package's speed in Node against JavaScript's own
// conversions, on the published speed sets of bench/ (sets.mjs): parse
// against Number(text), parseMany against split('\n').map(Number), and
// format(x, 8, 3) against x.toFixed(3).padStart(8). Then the ways of passing
// a text into WebAssembly and one back, measured on the module itself.
//   node bench/js/bench.mjs [BUILD_DIR] [ROUNDS]    (BUILD_DIR: build-wasm)
// Each row is timed as whole passes over a set; the rows take turns round by
// round, so that a load from elsewhere falls on all of them alike, and each
// keeps its best round, the one that load disturbed least.
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { kinds, speedSet } from './sets.mjs';

const build = resolve(process.argv[2] ?? 'build-wasm');
const rounds = Number(process.argv[3] ?? 15);
const packageDir = join(build, 'package');
const vetsi = await import(pathToFileURL(join(packageDir, 'index.js')).href);
const { default: createVetsiWasm } = await import(pathToFileURL(join(packageDir, 'vetsi_wasm.mjs')).href);
const { default: binary } = await import(pathToFileURL(join(packageDir, 'vetsi_wasm_binary.js')).href);
const { compile, instantiate } = await import(pathToFileURL(join(packageDir, 'load.js')).href);

let sink = 0;  // what the passes compute, kept so that none is optimized away
function consume(result) {
  sink += typeof result === 'number' ? result : result.length;
}

// rows: { name: () => one pass }; returns { name: best nanoseconds per value }.
function measure(rows, count) {
  const best = {};
  for (const [name, pass] of Object.entries(rows)) {
    pass();  // warm up, and compile
    best[name] = Infinity;
  }
  for (let round = 0; round < rounds; round++) {
    for (const [name, pass] of Object.entries(rows)) {
      const start = process.hrtime.bigint();
      pass();
      const ns = Number(process.hrtime.bigint() - start) / count;
      if (ns < best[name]) best[name] = ns;
    }
  }
  return best;
}

// The ways of passing a text in and out, on a module of their own.
const wasm = instantiate(createVetsiWasm, compile(binary));
const textAddress = wasm._vetsi_js_text(1 << 20);
const heap = wasm.HEAPU8;
const textView = heap.subarray(textAddress, textAddress + (1 << 20));
const encoder = new TextEncoder();
const decoder = new TextDecoder();
function putByLoop(text) {
  const length = text.length;
  for (let i = 0; i < length; i++) {
    const unit = text.charCodeAt(i);
    heap[textAddress + i] = unit < 0x80 ? unit : 0xff;
  }
  return length;
}
function putByEncodeInto(text) {
  const { written } = encoder.encodeInto(text, textView);
  return written;  // the same as the loop's for ASCII, which the sets are
}
function takeByConcat(length) {
  let text = '';
  for (let i = 0; i < length; i++) text += String.fromCharCode(heap[textAddress + i]);
  return text;
}
function takeByEights(length) {
  let at = textAddress;
  const end = at + length;
  let text = '';
  for (; at + 8 <= end; at += 8) {
    text += String.fromCharCode(heap[at], heap[at + 1], heap[at + 2], heap[at + 3], heap[at + 4],
                                heap[at + 5], heap[at + 6], heap[at + 7]);
  }
  for (; at < end; at++) text += String.fromCharCode(heap[at]);
  return text;
}
function takeByApply(length) {
  return String.fromCharCode.apply(null, heap.subarray(textAddress, textAddress + length));
}
function takeByDecoder(length) {
  return decoder.decode(heap.subarray(textAddress, textAddress + length));
}

const results = [];
for (const kind of kinds) {
  const { values, texts } = speedSet(kind);
  const joined = texts.join('\n');
  const n = texts.length;
  const api = measure({
    parse: () => { for (const t of texts) consume(vetsi.parse(t)); },
    'Number(text)': () => { for (const t of texts) consume(Number(t)); },
    parseMany: () => consume(vetsi.parseMany(joined)),
    "split('\\n').map(Number)": () => consume(joined.split('\n').map(Number)),
    'format(x, 8, 3)': () => { for (const x of values) consume(vetsi.format(x, 8, 3)); },
    'x.toFixed(3).padStart(8)': () => { for (const x of values) consume(x.toFixed(3).padStart(8)); },
  }, n);
  const passing = measure({
    'in: byte loop': () => { for (const t of texts) consume(wasm._vetsi_js_parse(putByLoop(t))); },
    'in: encodeInto': () => { for (const t of texts) consume(wasm._vetsi_js_parse(putByEncodeInto(t))); },
    'out: concatenation': () => { for (const x of values) consume(takeByConcat(wasm._vetsi_js_format(x, 8, 3, 1 << 20))); },
    'out: fromCharCode by eights': () => { for (const x of values) consume(takeByEights(wasm._vetsi_js_format(x, 8, 3, 1 << 20))); },
    'out: fromCharCode.apply': () => { for (const x of values) consume(takeByApply(wasm._vetsi_js_format(x, 8, 3, 1 << 20))); },
    'out: TextDecoder': () => { for (const x of values) consume(takeByDecoder(wasm._vetsi_js_format(x, 8, 3, 1 << 20))); },
  }, n);
  results.push({ kind, api, passing });
}

const fmt = (ns) => ns.toFixed(1);
console.log(`Node ${process.version}, best of ${rounds} rounds, nanoseconds per value\n`);
console.log('| set | parse / Number(text) | parseMany / split.map(Number) | format(x, 8, 3) / toFixed(3).padStart(8) |');
console.log('|---|---|---|---|');
for (const { kind, api: a } of results) {
  const cell = (ours, theirs) => `${(a[ours] / a[theirs]).toFixed(2)} (${fmt(a[ours])} / ${fmt(a[theirs])})`;
  console.log(`| ${kind} | ${cell('parse', 'Number(text)')} | ${cell('parseMany', "split('\\n').map(Number)")} |` +
              ` ${cell('format(x, 8, 3)', 'x.toFixed(3).padStart(8)')} |`);
}
console.log('\n| set | ' + Object.keys(results[0].passing).join(' | ') + ' |');
console.log('|---|' + '---|'.repeat(Object.keys(results[0].passing).length));
for (const { kind, passing } of results) {
  console.log(`| ${kind} | ` + Object.values(passing).map(fmt).join(' | ') + ' |');
}
if (sink === 0.5) console.log('');  // sink is read, never printed
