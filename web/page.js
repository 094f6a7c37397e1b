// The page: what the legacy program makes of the typed text, shown as it is
// typed. `?x=<text>` fills the field on load, so that a link shows a value.
import { OverflowError, ParseError, format, parseExtended } from './vetsi/index.js';

const input = document.getElementById('text');
const ADDRESS_LIMIT = 2000;
const element = (id) => document.getElementById(id);

const bits = new DataView(new ArrayBuffer(8));
function hexDouble(x) {
  bits.setFloat64(0, x);
  return bits.getBigUint64(0).toString(16).toUpperCase().padStart(16, '0');
}
const hex = (n, digits) => n.toString(16).toUpperCase().padStart(digits, '0');

// The program's report of an error, as it writes it: the kind and its message.
function report(error) {
  if (error instanceof ParseError) {
    return ['EInOutError: ' + error.message, `(the number breaks at character ${error.position})`];
  }
  if (error instanceof OverflowError) return ['EOverflow: ' + error.message, ''];
  throw error;
}

// What the legacy reading gives for the text: each shown element's text.
function results(text) {
  const shown = { field: '', scientific: '', extended: '', 'double-value': '', double: '',
                  error: '', position: '' };
  if (text === '') return shown;
  try {
    const value = parseExtended(text);
    shown.extended = hex(value.signExponent, 4) + ':' + hex(value.significand, 16);
    const stored = value.toNumber();  // the store can overflow where the reading did not
    shown.field = format(stored, 8, 3);
    shown.scientific = format(stored, 26);
    shown['double-value'] = String(stored);
    shown.double = hexDouble(stored);
  } catch (error) {
    [shown.error, shown.position] = report(error);
  }
  return shown;
}

function show() {
  const text = input.value;
  const shown = results(text);
  for (const [id, value] of Object.entries(shown)) element(id).textContent = value;
  const number = Number(text);
  element('number-value').textContent = text === '' ? '' : String(number);
  element('number').textContent = text === '' ? '' : hexDouble(number);
  element('differs').hidden = text === '' || shown.double === hexDouble(number);
  // The address carries the text, so that it can be shared as it stands; a
  // text longer than ADDRESS_LIMIT characters once encoded is not carried
  // (servers refuse addresses of some kilobytes, and reloading would fail).
  const address = new URL(location.href);
  const encoded = encodeURIComponent(text);
  if (encoded.length <= ADDRESS_LIMIT) address.searchParams.set('x', text);
  else address.searchParams.delete('x');
  history.replaceState(null, '', address);
}

input.value = new URLSearchParams(location.search).get('x') ?? '';
input.addEventListener('input', show);
element('form').addEventListener('submit', (event) => event.preventDefault());
show();
