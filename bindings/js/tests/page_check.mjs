// The web page in a real browser: Debian's Chromium, driven by playwright-core
// (never a browser of Playwright's own). A person types a table of inputs into
// the field key by key; the screen must show what the native program writes
// for them, and the details what the native library reads. A pasted column
// must give its table, the rows that differ first, and its CSV. runProgram in
// the browser must match the native program on the dialogue tables and on
// seeded random inputs. With --screenshot FILE it saves the README's picture.
//   node page_check.mjs ORACLE BUILD_DIR PROGRAM [--screenshot FILE]
// (BUILD_DIR: the package's build, its files in BUILD_DIR/package; PROGRAM:
// the native vetsi)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../../web/serve.mjs';
import { dialogueTables, randomInputs } from './program_inputs.mjs';

const [oracle, build, program, option, screenshot] = process.argv.slice(2);
process.env.VETSI_ORACLE = oracle;
process.env.VETSI_JS_BUILD = build;
const { native, hexDouble, source } = await import('./support.mjs');

function nativeRun(bytes) {
  const run = spawnSync(program, [], { input: bytes });
  if (run.status === null) throw new Error(`the native program ended by ${run.signal}`);
  return { stdout: run.stdout.toString('latin1'), stderr: run.stderr.toString('latin1'),
           status: run.status };
}

// The screen as a console shows a run: the prompt, the typed text as the
// console echoes it (^Z and the like for control characters, a line end
// after it where the program answers), then both streams, line ends as lines.
const prompt = 'Zadej 2 cisla: ';
function expectedScreen(typed) {
  const run = nativeRun(Buffer.from(typed, 'utf8'));
  const out = Buffer.from(run.stdout, 'latin1').toString('utf8').split('\r\n').join('\n');
  const err = Buffer.from(run.stderr, 'latin1').toString('utf8').split('\r\n').join('\n');
  assert.ok(out.startsWith(prompt), 'the native program prompts');
  let echo = '';
  for (const c of typed.replace(/\r\n?/g, '\n')) {
    const code = c.charCodeAt(0);
    echo += (code < 0x20 && c !== '\n' && c !== '\t') || code === 0x7f
      ? '^' + String.fromCharCode(code ^ 0x40) : c;
  }
  const rest = out.slice(prompt.length);
  if (echo !== '' && !echo.endsWith('\n') && rest !== '') echo += '\n';
  return { screen: prompt + echo + rest + err, status: run.status };
}

// What the native library reads from a number's text: its double's bits and
// its extended bits, or "rejected N" / "overflow".
function nativeReading(text) {
  const [double, extended] = native(['P ' + text])[0].split('\t');
  return { double, extended };
}

// The inputs typed, each with what the details must say of its numbers:
// [text, [[needle in the details, present?], ...]]. The details' numbers come
// from the native library (nativeReading) where they are values.
const typedCases = [
  ['3 5', [['First number: 3', true], ['Second number: 5', true], ['The same double.', true]]],
  ['12,5', [['breaks at character 3', true], ['Extended bits', false], ['Differs', false]]],
  ['1e400', [['at the store into a double', true], ['Double stored', false], ['Differs', false]]],
  ['1e5000 7', [['in the reading itself', true], ['Extended bits', false], ['Second number', false]]],
  ['\x1a', [['None: the input ended before it', true], ['bits', false]]],
  ['3\n5\n', [['Second number: 5', true]]],
  ['937.9592174 1e37', [['Differs: 1 unit in the last place apart', true],
                        ['rounds at every step', true], ['Scientific: ', true]]],
  ['2.5 -1', [['Fixed, with 3 decimals', true], ['Scientific', false]]],
  ['1 2 3', [['Second number: 2', true], ['Second number: 3', false]]],
  ['abc\n5', [['breaks at character 1', true], ['Second number: 5', true]]],
  ['-0 0', [['First number: -0', true]]],
  ['\u00e9 1', [['breaks at character 1', true]]],
  ['1' + '0'.repeat(70), [['Second number', true]]],
  ['', []],
];

const flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--no-first-run'];
const server = await serve(join(build, 'package'), 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: flags });
const failures = [];
let columnSize = 0;
function check(name, body) {
  try {
    body();
  } catch (error) {
    failures.push(`${name}: ${error.message}`);
  }
}

try {
  const page = await browser.newPage({ viewport: { width: 960, height: 900 } });
  page.on('pageerror', (error) => failures.push(`the page raised ${error.message}`));
  await page.goto(base);
  await page.waitForSelector('body[data-ready]');
  const labelled = await page.evaluate(() => ['text', 'column'].map(
    (id) => document.getElementById(id).labels.length));
  check('labels', () => assert.deepEqual(labelled, [1, 1]));

  // Typed key by key, as a person does; Enter is a new line.
  for (const [typed, needles] of typedCases) {
    await page.fill('#text', '');
    for (const c of typed) {
      if (c === '\n') await page.keyboard.press('Enter');
      else if (c.charCodeAt(0) < 0x20) await page.keyboard.insertText(c);
      else await page.keyboard.type(c);
    }
    const screen = await page.textContent('#screen');
    const status = await page.textContent('#status');
    const details = await page.innerText('#numbers');
    const want = expectedScreen(typed);
    const name = `typed ${JSON.stringify(typed)}`;
    check(name, () => assert.equal(screen, want.screen));
    check(name, () => assert.match(status, new RegExp(`exit status ${want.status}\\.`)));
    for (const [needle, present] of needles) {
      check(`${name}: ${JSON.stringify(needle)}`, () => assert.equal(details.includes(needle), present));
    }
    // Every number's bits as the native library reads it.
    for (const text of typed.split(/[\x00-\x20]+/).filter((t) => t !== '').slice(0, 2)) {
      if (text.length > 64) continue;
      const { double, extended } = nativeReading(text);
      if (/^[0-9A-F]{4}:/.test(extended)) {
        check(`${name}: extended bits of ${text}`, () => assert.ok(details.includes(extended)));
      }
      if (double === 'overflow') break;  // the program reads no further
      if (/^[0-9A-F]{16}$/.test(double)) {
        check(`${name}: double bits of ${text}`, () => assert.ok(details.includes('bits ' + double)));
        const number = hexDouble(Number(text));
        if (number !== double && !Number.isNaN(Number(text))) {
          const apart = BigInt('0x' + double) - BigInt('0x' + number);
          const ulps = apart < 0n ? -apart : apart;
          check(`${name}: distance`, () => assert.ok(details.includes(`Differs: ${ulps} unit`)));
        }
      }
    }
    const search = new URLSearchParams(await page.evaluate(() => location.search));
    check(`${name}: the address`, () => assert.equal(search.get('x') ?? '', typed));
  }

  // A link shows its case; a text too long for the address leaves none.
  await page.goto(base + '?x=' + encodeURIComponent('12,5'));
  await page.waitForSelector('body[data-ready]');
  const linked = await page.textContent('#screen');
  check('?x=12,5', () => assert.equal(linked, expectedScreen('12,5').screen));
  await page.fill('#text', '1 '.repeat(3000));
  const longSearch = new URLSearchParams(await page.evaluate(() => location.search));
  check('a long text', () => assert.equal(longSearch.has('x'), false));

  // A pasted column: each row as the native library reads its text, the rows
  // that differ from Number() first, and the same rows in the CSV.
  const texts = ['0.1', '937.9592174', 'abc', '1e400', '2.5', '1,5', '123456.7895', '4.9e-324',
                 '1.7976931348623158e308', '99999999999999999999', '0.3', '-1e-300', '1e23'];
  for (let i = 0; i < 300; i++) texts.push((i * 7919 % 100003 / 997).toPrecision(1 + i % 17));
  columnSize = texts.length;
  await page.click('#column');
  await page.keyboard.insertText(texts.join('\n'));
  const rows = await page.$$eval('#table tbody tr', (trs) => trs.map(
    (tr) => [...tr.cells].map((td) => td.textContent)));
  check('the table', () => assert.equal(rows.length, texts.length));
  const readings = native(texts.map((t) => 'P ' + t)).map((line) => line.split('\t')[0]);
  let seenSame = false;
  for (const [line, text, programText, , , same] of rows) {
    const reading = readings[Number(line) - 1];
    check(`row ${line}`, () => assert.equal(text, texts[Number(line) - 1]));
    const number = Number(text);
    if (/^[0-9A-F]{16}$/.test(reading)) {
      check(`row ${line}: the program's value`,
            () => assert.equal(hexDouble(Number(programText)), reading));
      if (!Number.isNaN(number)) {
        check(`row ${line}: same`, () => assert.equal(same, hexDouble(number) === reading ? 'same' : 'differs'));
      }
    } else {
      check(`row ${line}: no value`, () => assert.equal(same, 'no value from the program'));
    }
    if (same !== 'differs') seenSame = true;
    else check(`row ${line}: the rows that differ come first`, () => assert.equal(seenSame, false));
  }
  // The CSV as a person gets it: a click on the link, a download.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#csv')]);
  const csv = readFileSync(await download.path(), 'utf8');
  check('the CSV', () => assert.equal(download.suggestedFilename(), 'vetsi.csv'));
  const csvLines = csv.trimEnd().split('\r\n');
  check('the CSV', () => assert.equal(csvLines.length, texts.length + 1));
  check('the CSV', () => assert.equal(csvLines[1].split(',')[0], rows[0][0]));

  // runProgram in the browser, against the native program.
  const inputs = dialogueTables(source).map(([, input]) => Buffer.from(input, 'latin1'));
  inputs.push(...randomInputs(300, Number(process.env.VETSI_JS_SEED ?? 1)));
  const runs = await page.evaluate(async (all) => {
    const { runProgram } = await import('/vetsi/index.js');
    const latin1 = (bytes) => String.fromCharCode(...bytes);
    return all.map((bytes) => {
      const run = runProgram(new Uint8Array(bytes));
      return { stdout: latin1(run.stdout), stderr: latin1(run.stderr), status: run.status };
    });
  }, inputs.map((bytes) => [...bytes]));
  const addresses = /( in module vetsi at |Runtime error \d+ at )[0-9A-F]{8}/g;
  const masked = (run) => ({ stdout: run.stdout.replace(addresses, '$1AAAAAAAA'),
                             stderr: run.stderr.replace(addresses, '$1AAAAAAAA'), status: run.status });
  inputs.forEach((bytes, i) => {
    check(`runProgram in Chromium, input ${JSON.stringify(bytes.toString('latin1'))}`,
          () => assert.deepEqual(masked(runs[i]), masked(nativeRun(bytes))));
  });

  if (option === '--screenshot') {
    await page.goto(base + '?x=' + encodeURIComponent('937.9592174 1e37'));
    await page.waitForSelector('body[data-ready]');
    await page.screenshot({ path: screenshot, fullPage: true });
  }
} finally {
  await browser.close();
  server.close();
}
for (const failure of failures) console.log(failure);
console.log(`page: ${typedCases.length} typed inputs, a column of ${columnSize} numbers and runProgram ` +
            `in Chromium: ${failures.length} differences from the native build`);
process.exit(failures.length === 0 ? 0 : 1);
