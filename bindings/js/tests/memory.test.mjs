// The package when the WebAssembly memory runs out, on a build whose memory is
// capped at 64 MB (capped/ in the build): the call that asked for too much
// fails with a RangeError, and every call after it works as before.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { build } from './support.mjs';

// A module of its own for each test (its memory as the test leaves it is no
// other's business).
const capped = (test) => import(pathToFileURL(join(build, 'capped', 'index.js')).href + '?' + test);

function worksAsBefore({ parse, parseExtended, parseMany, format }) {
  assert.equal(parse(' '.repeat(1 << 20) + '5'), 5);
  assert.equal(parse('5'), 5);
  assert.equal(format(2.5, 8, 3), '   2.500');
  assert.deepEqual([...parseMany('1 2 3')], [1, 2, 3]);
  assert.equal(parseExtended('0.1').significand, 0xCCCCCCCCCCCCCCCDn);
}

test('a text too long for the memory fails alone', async () => {
  const vetsi = await capped('fails');
  const { parse, parseExtended, parseMany } = vetsi;
  // A long list first: the buffers that it leaves must not be what a later
  // text is written through once an allocation has failed.
  const list = parseMany(' 7'.repeat(4 << 20));
  assert.equal(list.length, 4 << 20);
  assert.equal(list[list.length - 1], 7);
  for (const call of [() => parse(' '.repeat(80e6) + '5'), () => parseExtended(' '.repeat(80e6)),
                      () => parseMany('1' + '0'.repeat(80e6))]) {
    assert.throws(call, (e) => e instanceof RangeError && /^Out of memory: no room for /.test(e.message));
    worksAsBefore(vetsi);
  }
});

test('a long text leaves no buffer of its size behind', async () => {
  const vetsi = await capped('gives-back');
  const { parse, parseMany } = vetsi;
  // Each of these fits the capped memory only if the last one's buffers were
  // given back: a 40 MB text, then 6 million numbers (a text of 12 MB, which
  // read at once would want 48 MB for its values), then a 50 MB text.
  assert.equal(parse(' '.repeat(40e6) + '1'), 1);
  assert.equal(parseMany(' 2'.repeat(6e6)).length, 6e6);
  assert.equal(parse(' '.repeat(50e6) + '3'), 3);
  worksAsBefore(vetsi);
});
