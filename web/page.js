// The page: the program itself run on what the person types, as they type it,
// with what it makes of each number it reads, and a table for a pasted
// column. `?x=<text>` fills the field on load, so that a link shows a case.
import {
  OverflowError, ParseError, format, parse, parseExtended, runProgram,
} from './vetsi/index.js';

// The address carries the typed text only up to this many characters once
// encoded: servers refuse addresses of some kilobytes, and a reload would fail.
const ADDRESS_LIMIT = 2000;
// The most numbers a pasted column is compared for.
const MAX_ROWS = 10000;
// The longest number the program reads: more bytes without a blank are the
// next number (console/read_real.h, RealTokenMax).
const TOKEN_BYTES = 64;
const CTRL_Z = 0x1a;

const element = (id) => document.getElementById(id);
const input = element('text');
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The prompt is the program's own: what it writes before it reads, the part
// that a run on no input and a run on a rejected one share.
const prompt = (() => {
  const a = decoder.decode(runProgram('').stdout);
  const b = decoder.decode(runProgram('x').stdout);
  let n = 0;
  while (n < a.length && a[n] === b[n]) n++;
  return a.slice(0, n);
})();

const bits = new DataView(new ArrayBuffer(8));
function hexDouble(x) {
  bits.setFloat64(0, x);
  return bits.getBigUint64(0).toString(16).toUpperCase().padStart(16, '0');
}
const hex = (n, digits) => n.toString(16).toUpperCase().padStart(digits, '0');
const hexExtended = (e) => hex(e.signExponent, 4) + ':' + hex(e.significand, 16);
// How many doubles lie between two finite doubles: their distance in units in
// the last place.
function ordered(x) {
  bits.setFloat64(0, x);
  const b = bits.getBigUint64(0);
  return b >> 63n ? -(b & 0x7fffffffffffffffn) : b;
}
function ulpsApart(a, b) {
  const d = ordered(a) - ordered(b);
  return d < 0n ? -d : d;
}
const SCIENTIFIC_FROM = 2 ** 120;

// ---------------------------------------------------------------------------
// The screen: the prompt, what the person typed as a console echoes it (a
// control character as ^X), then what the program wrote on both streams.
function echo(typed) {
  return typed.replace(/\r\n?/g, '\n')
    .replace(/[\x00-\x08\x0b-\x1f\x7f]/g, (c) => '^' + String.fromCharCode(c.charCodeAt(0) ^ 0x40));
}
function screenText(typed, run) {
  const out = decoder.decode(run.stdout).replace(/\r\n/g, '\n');
  const err = decoder.decode(run.stderr).replace(/\r\n/g, '\n');
  if (!out.startsWith(prompt)) return out + err;
  let shown = echo(typed);
  const rest = out.slice(prompt.length);
  // The line typed ends where the program's answer begins, as Enter ends it.
  if (shown !== '' && !shown.endsWith('\n') && rest !== '') shown += '\n';
  return prompt + shown + rest + err;
}

// ---------------------------------------------------------------------------
// The numbers the program reads from the bytes, as it reads them: blanks and
// line ends (bytes up to 0x20) skipped, then a number up to the next such byte
// or TOKEN_BYTES bytes; nothing after a Ctrl-Z. It reads two, but none after
// one that overflows. null: the input ended first (the program takes 0).
function numbersRead(bytes) {
  const stop = bytes.indexOf(CTRL_Z) < 0 ? bytes.length : bytes.indexOf(CTRL_Z);
  const numbers = [];
  let i = 0;
  while (numbers.length < 2) {
    while (i < stop && bytes[i] <= 0x20) i++;
    if (i === stop) {
      numbers.push(null);
      continue;
    }
    const start = i;
    while (i < stop && bytes[i] > 0x20 && i - start < TOKEN_BYTES) i++;
    const number = reading(decoder.decode(bytes.subarray(start, i)));
    numbers.push(number);
    if (number.overflow) break;
  }
  return numbers;
}

// What the program's reading makes of one number's text, and Number()'s.
function reading(text) {
  const number = { text, number: Number(text) };
  try {
    number.extended = parseExtended(text);
    number.stored = number.extended.toNumber();
  } catch (error) {
    if (error instanceof ParseError) number.rejected = error;
    else if (error instanceof OverflowError) {
      number.overflow = number.extended ? 'store' : 'reading';
      number.error = error;
    } else throw error;
  }
  return number;
}

function why(number) {
  if (number.stored === undefined || Number.isNaN(number.number)) return null;
  if (hexDouble(number.stored) === hexDouble(number.number)) return { same: true };
  const apart = Number.isFinite(number.number) ? ulpsApart(number.stored, number.number) : null;
  return { same: false, apart };
}

// The rows of one number's details: [term, text, class] each.
function detailRows(number) {
  const rows = [];
  if (number.rejected) {
    rows.push(['Not a number', `${number.rejected.message}: the text breaks at character ` +
               `${number.rejected.position}. The program reports it after it has read both.`, 'error']);
    return rows;
  }
  if (number.extended) rows.push(['Extended bits', hexExtended(number.extended), 'mono']);
  if (number.overflow === 'reading') {
    rows.push(['Overflow', `${number.error.message}, in the reading itself: the value is beyond ` +
               'even the 80-bit format\'s range. The program reads no further.', 'error']);
    return rows;
  }
  if (number.overflow === 'store') {
    rows.push(['Overflow', `${number.error.message}, at the store into a double: the reading ` +
               'gave the 80-bit value above, which is beyond the double\'s range ' +
               '(2^1024 − 2^970 and up). The program reads no further.', 'error']);
    return rows;
  }
  rows.push(['Double stored', `${number.stored}  bits ${hexDouble(number.stored)}`, 'mono']);
  if (!Number.isNaN(number.number)) {
    rows.push(['What Number() gives', `${number.number}  bits ${hexDouble(number.number)}`, 'mono']);
    const verdict = why(number);
    if (verdict.same) {
      rows.push(['Compared', 'The same double.', '']);
    } else {
      const apart = verdict.apart === null ? 'Number() gives an infinity'
        : `${verdict.apart} unit${verdict.apart === 1n ? '' : 's'} in the last place apart`;
      rows.push(['Compared', `Differs: ${apart}. The legacy reading rounds at every step of ` +
                 'its decimal arithmetic in the 80-bit format, then once more at the store; ' +
                 'Number() rounds the exact value once.', 'differs']);
    }
  } else {
    rows.push(['What Number() gives', 'NaN: it reads no number in this text.', '']);
  }
  const field = format(number.stored, 8, 3);
  rows.push(['Its field', `"${field}"`, 'mono']);
  rows.push(['Notation', Math.abs(number.stored) >= SCIENTIFIC_FROM
    ? 'Scientific: the program writes a value of 2^120 (about 1.3E+0036) or more in scientific ' +
      'notation, whatever number of decimals it was asked for.'
    : 'Fixed, with 3 decimals, right-aligned in 8 characters (wider where the value needs it).',
  '']);
  return rows;
}

function showNumbers(numbers) {
  const box = element('numbers');
  box.replaceChildren();
  numbers.forEach((number, i) => {
    const section = document.createElement('section');
    section.className = 'number';
    const heading = document.createElement('h3');
    heading.textContent = i === 0 ? 'First number' : 'Second number';
    if (number !== null) {
      const code = document.createElement('code');
      code.textContent = number.text;
      heading.append(': ', code);
    }
    section.append(heading);
    if (number === null) {
      const p = document.createElement('p');
      p.textContent = 'None: the input ended before it, and the program takes 0.';
      section.append(p);
    } else {
      const list = document.createElement('dl');
      for (const [term, text, kind] of detailRows(number)) {
        const dt = document.createElement('dt');
        dt.textContent = term;
        const dd = document.createElement('dd');
        dd.textContent = text;
        if (kind) dd.className = kind;
        list.append(dt, dd);
      }
      section.append(list);
    }
    box.append(section);
  });
}

function show() {
  const typed = input.value;
  const bytes = encoder.encode(typed);
  const run = runProgram(bytes);
  element('screen').textContent = screenText(typed, run);
  element('status').textContent = `The program ended with exit status ${run.status}.`;
  showNumbers(typed === '' ? [] : numbersRead(bytes));
  const address = new URL(location.href);
  if (encodeURIComponent(typed).length <= ADDRESS_LIMIT) address.searchParams.set('x', typed);
  else address.searchParams.delete('x');
  history.replaceState(null, '', address);
}

// ---------------------------------------------------------------------------
// A pasted column: each line, blanks around it aside, read as the program
// reads a number and by Number(); the rows that differ first.
function row(line, text) {
  const r = { line, text, number: Number(text) };
  try {
    r.stored = parse(text);
  } catch (error) {
    if (error instanceof ParseError) r.program = `rejected at ${error.position}`;
    else if (error instanceof OverflowError) r.program = 'overflow';
    else throw error;
  }
  if (r.stored === undefined || Number.isNaN(r.number)) {
    r.same = r.stored === undefined ? 'no value from the program' : 'no value from Number()';
    r.order = 1;
  } else if (hexDouble(r.stored) === hexDouble(r.number)) {
    r.same = 'same';
    r.order = 2;
  } else {
    r.same = 'differs';
    r.order = 0;
    if (Number.isFinite(r.number)) r.apart = ulpsApart(r.stored, r.number);
  }
  return r;
}

let csvAddress = null;
function showTable() {
  const lines = element('column').value.split(/\r\n|\n|\r/);
  const rows = [];
  let skipped = 0;
  lines.forEach((line, i) => {
    const text = line.trim();
    if (text === '') return;
    if (rows.length < MAX_ROWS) rows.push(row(i + 1, text));
    else skipped++;
  });
  rows.sort((a, b) => a.order - b.order || a.line - b.line);
  const body = element('table').tBodies[0];
  const fragment = document.createDocumentFragment();
  for (const r of rows) {
    const tr = document.createElement('tr');
    if (r.order === 0) tr.className = 'differs';
    const cells = [String(r.line), r.text, r.program ?? String(r.stored),
                   Number.isNaN(r.number) ? 'NaN' : String(r.number),
                   r.apart === undefined ? '' : String(r.apart), r.same];
    for (const text of cells) {
      const td = document.createElement('td');
      td.textContent = text;
      tr.append(td);
    }
    fragment.append(tr);
  }
  body.replaceChildren(fragment);
  element('table').hidden = rows.length === 0;
  const differ = rows.filter((r) => r.order === 0).length;
  element('table-summary').textContent = rows.length === 0 ? ''
    : `${rows.length} numbers, ${differ} of them differ from Number()` +
      (skipped > 0 ? `; ${skipped} more lines left out (at most ${MAX_ROWS})` : '') + '.';
  if (csvAddress) URL.revokeObjectURL(csvAddress);
  csvAddress = null;
  const link = element('csv');
  link.hidden = rows.length === 0;
  if (rows.length > 0) {
    csvAddress = URL.createObjectURL(new Blob([csv(rows)], { type: 'text/csv' }));
    link.href = csvAddress;
  }
}

function csv(rows) {
  const quote = (s) => /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
  const lines = ['line,text,program,program_bits,number,number_bits,ulps_apart,same'];
  for (const r of rows) {
    lines.push([r.line, quote(r.text), r.program ?? String(r.stored),
                r.stored === undefined ? '' : hexDouble(r.stored),
                String(r.number), Number.isNaN(r.number) ? '' : hexDouble(r.number),
                r.apart ?? '', r.same].join(','));
  }
  return lines.join('\r\n') + '\r\n';
}

input.value = new URLSearchParams(location.search).get('x') ?? '';
input.addEventListener('input', show);
element('column').addEventListener('input', showTable);
for (const form of ['form', 'paste-form']) {
  element(form).addEventListener('submit', (event) => event.preventDefault());
}
show();
document.body.dataset.ready = 'true';
