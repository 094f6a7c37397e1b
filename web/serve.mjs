// Serves the page (this folder) and the package it imports (under /vetsi/)
// at http://127.0.0.1:PORT/ until stopped; nothing else, and to this machine
// alone.
//   node web/serve.mjs PACKAGE_DIR [PORT]     (`make web` runs it)
// GET and HEAD of the regular files in either folder, reached without a
// symbolic link; 405 for other methods, 404 for anything else.
import { constants, existsSync, realpathSync } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};
// The package's files that the page imports; without them it cannot work.
const packageFiles = ['index.js', 'load.js', 'program.js', 'vetsi_wasm.mjs', 'vetsi_wasm_binary.js',
                      'vetsi_program.mjs', 'vetsi_program_binary.js'];

// The file a path names: the page's own files (not this server, an .mjs), and
// the package's; null for anything else, a path that climbs out of its folder
// among them.
function fileOf(path, roots) {
  const inPackage = path.startsWith('/vetsi/');
  const [root, rest] = inPackage ? [roots.package, path.slice(7)]
                                 : [roots.page, path === '/' ? 'index.html' : path.slice(1)];
  const file = normalize(join(root, rest));
  const served = types[extname(file)] && (inPackage || extname(file) !== '.mjs');
  return file.startsWith(root + sep) && served ? file : null;
}

// The file's bytes, if it is a regular file whose path has no symbolic link
// in it: its real path is the path itself, and its last part is opened
// without following a link, so that a link put in place between the two
// checks is refused as well. Null otherwise.
async function regularFile(file) {
  let handle;
  try {
    if (await realpath(file) !== file) return null;
    handle = await open(file, constants.O_RDONLY | constants.O_NOFOLLOW);
    if (!(await handle.stat()).isFile()) return null;
    return await handle.readFile();
  } catch {
    return null;
  } finally {
    await handle?.close();
  }
}

// Why the package folder cannot serve the page, or null where it can.
export function packageProblem(packageDir) {
  const missing = packageFiles.filter((name) => !existsSync(join(packageDir, name)));
  return missing.length === 0 ? null
    : `${packageDir} lacks the package's ${missing.join(', ')}: build it with \`make wasm\``;
}

// pageDir is this folder but for tests, which serve one of their own.
export function serve(packageDir, port, pageDir = here) {
  const roots = { package: realpathSync(packageDir), page: realpathSync(pageDir) };
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { 'Allow': 'GET, HEAD', 'Content-Type': 'text/plain' });
      response.end('method not allowed\n');
      return;
    }
    const file = fileOf(new URL(request.url, 'http://x').pathname, roots);
    const body = file === null ? null : await regularFile(file);
    if (body === null) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)], 'Cache-Control': 'no-store',
                              'Content-Length': body.length });
    // HEAD: the same headers, no body.
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  // Every failure is one line and a non-zero status.
  const fail = (text, status = 1) => {
    console.error(`serve.mjs: ${text}`);
    process.exit(status);
  };
  const [packageDir, portText = '8000'] = process.argv.slice(2);
  if (!packageDir) fail('usage: node web/serve.mjs PACKAGE_DIR [PORT]', 2);
  if (!/^[0-9]{1,5}$/.test(portText) || Number(portText) > 65535) {
    fail(`the port must be a number from 0 to 65535, not "${portText}"`, 2);
  }
  const problem = packageProblem(packageDir);
  if (problem) fail(problem);
  try {
    const server = await serve(packageDir, Number(portText));
    console.log(`serving http://127.0.0.1:${server.address().port}/ until stopped (Ctrl-C)`);
  } catch (error) {
    const reason = error.code === 'EADDRINUSE' ? 'is in use'
                 : error.code === 'EACCES' ? 'is not open to this user' : `fails: ${error.message}`;
    fail(`port ${portText} on 127.0.0.1 ${reason}`);
  }
}
