// The page's server (web/serve.mjs): the methods it answers, what it serves,
// and how it refuses to start.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { build, source } from './support.mjs';
import { serve } from '../../../web/serve.mjs';

const script = join(source, 'web', 'serve.mjs');
const packageDir = join(build, 'package');

// A page folder of its own, with links pointing out of it and within it.
const scratch = mkdtempSync(join(tmpdir(), 'vetsi-serve-'));
const page = join(scratch, 'web');
mkdirSync(join(page, 'sub'), { recursive: true });
writeFileSync(join(page, 'index.html'), '<!doctype html><title>t</title>\n');
writeFileSync(join(page, 'page.js'), 'export {};\n');
writeFileSync(join(scratch, 'secret.js'), 'secret\n');
writeFileSync(join(page, 'sub', 'inner.js'), 'inner\n');
symlinkSync(join(scratch, 'secret.js'), join(page, 'outside.js'));
symlinkSync(join(page, 'page.js'), join(page, 'alias.js'));
symlinkSync(scratch, join(page, 'up'));
symlinkSync(join(page, 'sub'), join(page, 'linked'));
mkdirSync(join(page, 'folder.js'));

let server, base;
before(async () => {
  server = await serve(packageDir, 0, page);
  base = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('GET and HEAD of the files, 404 for what is not one of them', async () => {
  const cases = [
    // [path, status]
    ['/', 200], ['/index.html', 200], ['/page.js', 200], ['/sub/inner.js', 200],
    ['/vetsi/index.js', 200], ['/vetsi/../index.html', 200],
    ['/outside.js', 404], ['/alias.js', 404], ['/up/secret.js', 404], ['/linked/inner.js', 404],
    ['/folder.js', 404], ['/missing.js', 404], ['/%2e%2e/secret.js', 404],
    ['/vetsi/../../secret.js', 404], ['/serve.mjs', 404],
  ];
  for (const [path, status] of cases) {
    const got = await fetch(base + path);
    assert.equal(got.status, status, `GET ${path}`);
    const body = await got.arrayBuffer();
    const head = await fetch(base + path, { method: 'HEAD' });
    assert.equal(head.status, status, `HEAD ${path}`);
    assert.equal((await head.arrayBuffer()).byteLength, 0, `HEAD ${path} has no body`);
    if (status === 200) {
      assert.equal(head.headers.get('content-length'), String(body.byteLength), `HEAD ${path}`);
      assert.equal(head.headers.get('content-type'), got.headers.get('content-type'));
    }
  }
});

test('other methods get 405 with Allow', async () => {
  for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH']) {
    const got = await fetch(base + '/index.html', { method });
    assert.equal(got.status, 405, method);
    assert.equal(got.headers.get('allow'), 'GET, HEAD', method);
  }
});

// The server as a command: its status and what it writes to standard error.
function run(...args) {
  const result = spawnSync(process.execPath, [script, ...args], { encoding: 'utf8', timeout: 20000 });
  return { status: result.status, lines: result.stderr.split('\n').filter((l) => l !== '') };
}

test('a bad port, a busy port or a missing package: one line and a failure', async () => {
  const busy = createServer();
  await new Promise((resolve) => busy.listen(0, '127.0.0.1', resolve));
  try {
    const cases = [
      [[packageDir, 'abc'], /the port must be a number from 0 to 65535, not "abc"/],
      [[packageDir, '70000'], /the port must be a number/],
      [[packageDir, String(busy.address().port)], /port \d+ on 127\.0\.0\.1 is in use/],
      [[join(scratch, 'nothing')], /lacks the package's index\.js.*build it with `make wasm`/],
      [[page], /lacks the package's/],
    ];
    for (const [args, message] of cases) {
      const { status, lines } = run(...args);
      assert.notEqual(status, 0, args.join(' '));
      assert.equal(lines.length, 1, `${args.join(' ')}: ${lines.join(' | ')}`);
      assert.match(lines[0], message);
    }
  } finally {
    busy.close();
  }
});
