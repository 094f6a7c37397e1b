// Serves the page (this folder) and the package it imports (under /vetsi/)
// at http://127.0.0.1:PORT/ until stopped; nothing else, and to this machine
// alone.
//   node web/serve.mjs PACKAGE_DIR [PORT]     (`make web` runs it)
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const page = dirname(fileURLToPath(import.meta.url));
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
};

// The file a path names: the page's own files (not this server, an .mjs), and
// the package's; null for anything else, a path that climbs out of its folder
// among them.
function fileOf(path, packageDir) {
  const inPackage = path.startsWith('/vetsi/');
  const [root, rest] = inPackage ? [packageDir, path.slice(7)]
                                 : [page, path === '/' ? 'index.html' : path.slice(1)];
  const file = normalize(join(root, rest));
  const served = types[extname(file)] && (inPackage || extname(file) !== '.mjs');
  return file.startsWith(normalize(root) + sep) && served ? file : null;
}

export function serve(packageDir, port) {
  const server = createServer(async (request, response) => {
    const file = request.method === 'GET' ? fileOf(new URL(request.url, 'http://x').pathname, packageDir)
                                          : null;
    try {
      if (file === null) throw new Error('not served');
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)], 'Cache-Control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [packageDir, port = '8000'] = process.argv.slice(2);
  if (!packageDir) {
    console.error('usage: node web/serve.mjs PACKAGE_DIR [PORT]');
    process.exit(2);
  }
  const server = await serve(packageDir, Number(port));
  console.log(`serving http://127.0.0.1:${server.address().port}/ until stopped (Ctrl-C)`);
}
