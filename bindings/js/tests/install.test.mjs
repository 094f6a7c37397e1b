// The tarball that `make wasm` packs installs offline into a project of its
// own and works there, imported by its name.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { build, source, vetsi } from './support.mjs';

test('npm install --offline of the tarball, then import', () => {
  // The tarball of the version built now: a tree built before a version
  // change still holds the older one.
  const { version } = JSON.parse(readFileSync(join(build, 'package', 'package.json'), 'utf8'));
  const tarball = `vetsi-${version}.tgz`;
  assert.ok(readdirSync(build).includes(tarball), tarball + ' in ' + build);
  const project = mkdtempSync(join(tmpdir(), 'vetsi-install-'));
  try {
    writeFileSync(join(project, 'package.json'), '{"name": "scratch", "private": true}\n');
    // An empty cache of its own: whatever installs came from the tarball alone.
    execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', '--cache',
                         join(project, 'npm-cache'), join(build, tarball)],
                 { cwd: project, stdio: 'pipe' });
    const installed = readdirSync(join(project, 'node_modules', 'vetsi')).sort();
    assert.deepEqual(installed, ['CHANGELOG.md', 'LICENSE', 'README.md', 'index.d.ts', 'index.js',
                                 'load.js', 'package.json', 'program.js', 'vetsi_program.mjs',
                                 'vetsi_program_binary.js', 'vetsi_wasm.mjs',
                                 'vetsi_wasm_binary.js']);
    const script = `import { parse, format, version, runProgram } from 'vetsi';
      const run = runProgram('1 2');
      process.stdout.write(format(parse('-2.5'), 8, 3) + '|' + version + '|' +
                           new TextDecoder().decode(run.stdout) + run.status);`;
    const out = execFileSync(process.execPath, ['--input-type=module', '-e', script],
                             { cwd: project, encoding: 'utf8' });
    assert.equal(out, '  -2.500|' + version + '|Zadej 2 cisla: vetsi je:    2.000\r\n0');
    // The same from CommonJS: require gives the same calls, ready at once.
    const required = execFileSync(process.execPath, ['-e', `const v = require('vetsi');
      const run = v.runProgram('1 2');
      process.stdout.write(v.format(v.parse('-2.5'), 8, 3) + '|' + v.version + '|' +
                           new TextDecoder().decode(run.stdout) + run.status + '|' +
                           Object.keys(v).sort().join(','));`], { cwd: project, encoding: 'utf8' });
    const names = Object.keys(vetsi).sort().join(',');
    assert.equal(required, out + '|' + names);
  } finally {
    rmSync(project, { recursive: true, force: true });
  }
});

test('the package says the version the library says, and package.json the same', () => {
  // The one version number is CMake's project version; the C interface's
  // vetsi_version() gives it inside the module.
  const cmake = readFileSync(join(source, 'CMakeLists.txt'), 'utf8');
  const [, project] = cmake.match(/project\(vetsi VERSION (\d+\.\d+\.\d+)/);
  const { version } = JSON.parse(readFileSync(join(build, 'package', 'package.json'), 'utf8'));
  assert.equal(vetsi.version, project);
  assert.equal(version, project);
});
