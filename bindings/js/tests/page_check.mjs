// The web page in a real browser: headless Chromium loads it for each text
// of a table (through `?x=`) and each element's text must be the native
// library's answer. With --screenshot FILE it also saves a PNG of the page.
//   node page_check.mjs ORACLE BUILD_DIR [--screenshot FILE]
// (BUILD_DIR: the package's build, its files in BUILD_DIR/package)
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { serve } from '../../../web/serve.mjs';

const [oracle, build, option, screenshot] = process.argv.slice(2);
process.env.VETSI_ORACLE = oracle;
process.env.VETSI_JS_BUILD = build;
const { native } = await import('./support.mjs');

// Short and long, exact and rounded, signs, the syntax's edges, texts the
// reading rejects, values beyond the double and beyond the extended range, and
// one where Number() gives another double (the screenshot shows it).
const texts = ['2.5', '-0.0005', '0.1', '1e23', '123456.7895', ' +.5e1', '-0', '.', '5.',
               '1,5', 'abc', '1e', '2e126 x', '1.7976931348623158e308', '1e400', '1e5000',
               '4.9e-324', '99999999999999999999', '1e-4950', '\u00e9', '937.9592174'];

// The elements' texts the native answers give: the reading's extended bits,
// the stored double's bits, the 8.3 field and the scientific text of that
// double, or the program's error report.
function expected() {
  const readings = native(texts.map((t) => 'P ' + t)).map((line) => line.split('\t'));
  const stored = readings.map(([double]) => /^[0-9A-F]{16}$/.test(double) ? double : null);
  const accepted = stored.filter((d) => d !== null);
  const fields = native(accepted.map((d) => `F 8 3 ${d}`));
  const scientific = native(accepted.map((d) => `F 26 -1 ${d}`));
  return readings.map(([double, extended], i) => {
    if (double.startsWith('rejected')) {
      return { field: '', scientific: '', extended: '', double: '',
               error: 'EInOutError: Invalid numeric input' };
    }
    if (stored[i] === null) {
      return { field: '', scientific: '', extended: extended === 'overflow' ? '' : extended,
               double: '', error: 'EOverflow: Floating point overflow' };
    }
    const k = accepted.indexOf(stored[i]);
    return { field: fields[k], scientific: scientific[k], extended, double: stored[i], error: '' };
  });
}

const chromiumFlags = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                       '--disable-background-networking', '--disable-component-update',
                       '--disable-sync', '--virtual-time-budget=10000'];
async function chromium(args) {
  const profile = mkdtempSync(join(tmpdir(), 'vetsi-chromium-'));
  try {
    const { stdout } = await promisify(execFile)(
      'chromium', [...chromiumFlags, `--user-data-dir=${profile}`, ...args],
      { maxBuffer: 1 << 24, timeout: 120000 });
    return stdout;
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

// The text of each element with an id, from the DOM Chromium dumps.
function elementTexts(dom) {
  const unescape = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'").replace(/&nbsp;/g, '\u00a0').replace(/&amp;/g, '&');
  const texts = {};
  for (const [, id, text] of dom.matchAll(/<output id="([a-z-]+)"[^>]*>([^<]*)<\/output>/g)) {
    texts[id] = unescape(text);
  }
  return texts;
}

const server = await serve(join(build, 'package'), 0);
const base = `http://127.0.0.1:${server.address().port}/`;

// The elements' texts of the page for one text. Chromium dumps the DOM when
// its virtual time runs out, and that time does not wait for the WebAssembly
// module to compile on another thread: on a loaded machine the dump can come
// before the page's script has run. The script always fills "number-value"
// (Number()'s reading of the text, every text here being non-empty), so a
// dump without it is a page not yet loaded, and is loaded again, twice at
// most; what the loaded page shows is checked in full.
let reloads = 0;
async function pageTexts(text) {
  for (let attempt = 1; ; attempt++) {
    const address = base + '?x=' + encodeURIComponent(text);
    const shown = elementTexts(await chromium(['--dump-dom', address]));
    if (shown['number-value'] || attempt === 3) return shown;
    reloads++;
  }
}

let failures = 0;
try {
  const answers = expected();
  // Two browsers at a time: the machine has two cores.
  for (let i = 0; i < texts.length; i += 2) {
    const pair = texts.slice(i, i + 2);
    const pages = await Promise.all(pair.map(pageTexts));
    pages.forEach((shown, j) => {
      for (const [id, want] of Object.entries(answers[i + j])) {
        if (shown[id] !== want) {
          failures++;
          console.log(`x=${JSON.stringify(pair[j])}: #${id} shows ${JSON.stringify(shown[id])},` +
                      ` the native build ${JSON.stringify(want)}`);
        }
      }
    });
  }
  if (option === '--screenshot') {
    await chromium([`--screenshot=${screenshot}`, '--window-size=900,640', '--hide-scrollbars',
                    base + '?x=' + encodeURIComponent('937.9592174')]);
  }
} finally {
  server.close();
}
console.log(`page: ${texts.length} texts in Chromium (${reloads} loaded again), ` +
            `${failures} differences from the native build`);
process.exit(failures === 0 ? 0 : 1);
