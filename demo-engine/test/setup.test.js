'use strict';
// First-run setup in the demo engine: checks, a clone, the preparation of its folder, and the new
// company in the status, run as the launcher runs it (one process per command, private home).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { check, Records } = require('./records');

const BIN = path.join(__dirname, '..', 'bin.js');
const STEP_MS = 60;

const homes = [];
function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-setup-'));
  homes.push(home);
  return home;
}
test.after(() => {
  for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
});

function call(home, words, extra = {}) {
  const env = { PATH: process.env.PATH || '/usr/bin:/bin', HOME: home, QUORVANE_DEMO_STEP_MS: String(STEP_MS), ...extra };
  const out = spawnSync(process.execPath, [BIN, ...words], { cwd: home, env, encoding: 'utf8' });
  assert.equal(out.status, 0, `${words.join(' ')} exited with ${out.status}: ${out.stderr}`);
  return JSON.parse(out.stdout);
}

function decodes(value, record) {
  assert.deepEqual(check(value, Records[record]), [], record);
}

function listed(home, id) {
  return call(home, ['status']).companies.find((c) => c.id === id);
}

const stateDir = (home) => path.join(home, '.local', 'state', 'quorvane-demo');

test('the checks name a failing one with its fix until install-node', () => {
  const home = makeHome();
  const before = call(home, ['setup']);
  decodes(before, 'SetupChecks');
  const failing = before.filter((c) => !c.ok);
  assert.deepEqual(failing.map((c) => [c.id, c.fix]), [['node', 'node']]);
  decodes(call(home, ['install-node']), 'InstallNode');
  assert.ok(call(home, ['setup']).every((c) => c.ok && c.fix === undefined));
});

test('a clone makes a stopped company in the demo’s state that prepares on the second try, then runs and opens', async () => {
  const home = makeHome();
  const cloned = call(home, ['clone', 'https://github.com/acme/corner-cafe.git']);
  decodes(cloned, 'ClonedFolder');
  assert.equal(cloned.dir, path.join(stateDir(home), 'clones', 'corner-cafe'));
  assert.ok(fs.statSync(cloned.dir).isDirectory());

  const fresh = listed(home, 'corner-cafe');
  assert.equal(fresh.state, 'stopped');
  assert.equal(fresh.dir, cloned.dir);
  assert.equal(fresh.name, 'Corner Cafe');
  assert.match(call(home, ['start', 'corner-cafe']).error, /not prepared yet/);

  const first = call(home, ['setup', '--folder', cloned.dir, '--resume']);
  decodes(first, 'CompanySetupResult');
  assert.equal(first.company, 'corner-cafe');
  assert.equal(first.prepared, false);
  assert.deepEqual(first.steps.map((s) => s.state), ['done', 'failed', 'waiting', 'waiting']);
  assert.deepEqual(first.next.action.args.slice(0, 2), ['log', 'corner-cafe']);
  // The log the next step names can be read, and tells of the stop.
  const log = call(home, first.next.action.args);
  decodes(log, 'LogLines');
  assert.ok(log.lines.some((l) => l.includes('stopped on purpose')), log.lines.join('\n'));

  const second = call(home, ['setup', '--folder', cloned.dir, '--resume']);
  assert.equal(second.prepared, true);
  assert.equal(second.localReady, true);
  assert.ok(second.steps.every((s) => s.state === 'done'));
  assert.equal(second.next.action, undefined);

  call(home, ['start', 'corner-cafe']);
  let running;
  for (let i = 0; i < 300 && !running; i += 1) {
    const c = listed(home, 'corner-cafe');
    if (c.state === 'running') running = c;
    else await new Promise((resolve) => { setTimeout(resolve, STEP_MS); });
  }
  assert.ok(running, 'the new company runs');
  const opened = call(home, ['open', 'corner-cafe', 'studio', '--hand-back']);
  assert.equal(opened.url, `http://127.0.0.1:${running.ports.studio}/`);
  // Its ports are its own.
  const others = call(home, ['status']).companies.filter((c) => c.id !== 'corner-cafe');
  assert.ok(others.every((c) => c.ports.app !== running.ports.app && c.ports.studio !== running.ports.studio));
});

test('clone refuses what is not a company address, and a second clone of the same company', () => {
  const home = makeHome();
  for (const address of ['', '   ', 'corner-cafe', 'https://example.com/acme/corner-cafe', 'https://github.com/acme', '--help']) {
    const answer = call(home, ['clone', address]);
    decodes(answer, 'EngineError');
  }
  assert.equal(fs.existsSync(path.join(stateDir(home), 'clones')), false);
  // Spaces around a pasted address are not part of it.
  assert.ok(call(home, ['clone', '  https://github.com/acme/corner-cafe  ']).dir);
  assert.match(call(home, ['clone', 'https://github.com/acme/corner-cafe']).error, /already/);
  assert.equal(call(home, ['status']).companies.filter((c) => c.id === 'corner-cafe').length, 1);
});

test('a folder of this computer is prepared in one go, and its files are left as they are', () => {
  const home = makeHome();
  const folder = path.join(home, 'My Shop');
  fs.mkdirSync(folder);
  const answer = call(home, ['setup', '--folder', folder, '--resume']);
  decodes(answer, 'CompanySetupResult');
  assert.equal(answer.prepared, true);
  assert.equal(answer.company, 'my-shop');
  assert.equal(listed(home, 'my-shop').dir, folder);
  assert.deepEqual(fs.readdirSync(folder), []);
  // A seeded company's folder is that company, ready at once.
  const bakery = listed(home, 'demo-bakery');
  assert.equal(call(home, ['setup', '--folder', bakery.dir, '--resume']).company, 'demo-bakery');
  for (const words of [['setup', '--folder', path.join(home, 'nowhere'), '--resume'], ['setup', '--folder', 'relative'],
    ['setup', '--folder'], ['setup', '--folder', folder, '--again']]) {
    decodes(call(home, words), 'EngineError');
  }
});

test('a new user starts with no companies, and the clone is the only one', () => {
  const home = makeHome();
  const newUser = { QUORVANE_DEMO_NEW_USER: '1' };
  assert.deepEqual(call(home, ['status'], newUser).companies, []);
  const cloned = call(home, ['clone', 'https://github.com/acme/corner-cafe'], newUser);
  call(home, ['setup', '--folder', cloned.dir, '--resume']);
  assert.deepEqual(call(home, ['status']).companies.map((c) => [c.id, c.state]), [['corner-cafe', 'stopped']]);
});
