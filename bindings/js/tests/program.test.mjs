// runProgram against the native program (build/vetsi) with its standard input
// a pipe: the same bytes on standard output and standard error, and the same
// exit status, for the dialogue tests' tables and for seeded random inputs
// (VETSI_JS_SEED repeats a run). Each call is a fresh run, whatever the last
// one did.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { dialogueTables, randomInputs } from './program_inputs.mjs';
import { source, vetsi } from './support.mjs';

const { runProgram } = vetsi;
const program = process.env.VETSI_PROGRAM;

function native(input) {
  const run = spawnSync(program, [], { input, maxBuffer: 1 << 26 });
  if (run.error) throw run.error;
  if (run.status === null) throw new Error(`the native program ended by ${run.signal}`);
  return { stdout: new Uint8Array(run.stdout), stderr: new Uint8Array(run.stderr), status: run.status };
}

const show = (bytes) => JSON.stringify(Buffer.from(bytes).toString('latin1'));
// The one difference that cannot agree (docs/endings.md): the address in the
// texts that name one, which in WebAssembly is a place in another code. Only
// those 8 digits are left out; the rest of the text is compared.
const addresses = /( in module vetsi at |Runtime error \d+ at )[0-9A-F]{8}/g;
const comparable = (bytes) => show(bytes).replace(addresses, '$1AAAAAAAA');
function assertSameRun(input, name) {
  const want = native(input);
  const got = runProgram(input);
  const what = `${name}: input ${show(typeof input === 'string' ? Buffer.from(input) : input)}`;
  assert.equal(comparable(got.stdout), comparable(want.stdout), `${what}: standard output`);
  assert.equal(comparable(got.stderr), comparable(want.stderr), `${what}: standard error`);
  assert.equal(got.status, want.status, `${what}: status`);
}

test('the dialogue tests\' tables: the same bytes and status as the native program', () => {
  const cases = dialogueTables(source);
  // The tables as they stand: enough of them were found to be the tables.
  assert.ok(cases.length >= 30, `${cases.length} cases found`);
  assert.ok(cases.some(([, input]) => input.includes('\x1a')), 'Ctrl-Z among them');
  for (const [name, input] of cases) assertSameRun(Buffer.from(input, 'latin1'), name);
});

test('random inputs: the same bytes and status as the native program', () => {
  const seed = Number(process.env.VETSI_JS_SEED ?? Math.floor(Math.random() * 2 ** 31));
  const inputs = randomInputs(2000, seed);
  for (let i = 0; i < inputs.length; i++) assertSameRun(inputs[i], `seed ${seed}, input ${i}`);
});

test('a string is its UTF-8 bytes; each call is a fresh run', () => {
  const five = runProgram('3 5\n\n');
  assert.equal(new TextDecoder().decode(five.stdout), 'Zadej 2 cisla: vetsi je:    5.000\r\n');
  // After an error, an overflow and an input with no end, the same again.
  for (const input of ['abc\n', '1e400 1\n', '9'.repeat(100000), '\u00e9 \u00e9\n', '3 5\n\n']) {
    assertSameRun(input, 'in turn');
    const again = runProgram('3 5\n\n');
    assert.deepEqual(again, five);
  }
  assert.deepEqual(runProgram(new TextEncoder().encode('\u00e9 1\n')), runProgram('\u00e9 1\n'));
  assert.throws(() => runProgram(5), TypeError);
  assert.throws(() => runProgram([51, 32, 53]), TypeError);
});
