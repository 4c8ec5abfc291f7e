'use strict';
// The pages a running company answers with at its app, studio and Live addresses, and the life of
// the process that serves them: only on 127.0.0.1, only while a company runs, never past the state.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const BIN = path.join(__dirname, '..', 'bin.js');
const WAIT_MS = 30000;

const homes = [];
test.after(() => {
  for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
});

function call(home, words, extra = {}) {
  const env = { PATH: process.env.PATH || '/usr/bin:/bin', HOME: home, QUORVANE_DEMO_STEP_MS: '50', ...extra };
  const out = spawnSync(process.execPath, [BIN, ...words], { cwd: home, env, encoding: 'utf8' });
  assert.equal(out.status, 0, `${words.join(' ')}: ${out.stderr}`);
  return JSON.parse(out.stdout);
}

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

async function until(what, ok) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    // eslint-disable-next-line no-await-in-loop
    const value = await what();
    if (ok(value)) return value;
    if (Date.now() > deadline) assert.fail(`timed out; last: ${JSON.stringify(value)}`);
    // eslint-disable-next-line no-await-in-loop
    await sleep(100);
  }
}

function free(port, host = '127.0.0.1') {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.once('error', () => resolve(false));
    s.listen(port, host, () => s.close(() => resolve(true)));
  });
}

// A run of three free ports for each company, so the test stays clear of a demo that runs here.
async function freeBases(count) {
  const bases = [];
  while (bases.length < count) {
    const base = 20000 + 10 * Math.floor(Math.random() * 3000);
    // eslint-disable-next-line no-await-in-loop
    if ((await free(base)) && (await free(base + 1)) && (await free(base + 2))) bases.push(base);
  }
  return bases;
}

async function get(url) {
  try {
    const response = await fetch(url, { signal: AbortSignal.timeout(5000) });
    return { status: response.status, text: await response.text() };
  } catch (err) {
    return { error: String(err.cause ? err.cause.code : err.message) };
  }
}

function stateDir(home) {
  return path.join(home, '.local', 'state', 'quorvane-demo');
}

function sitePid(home) {
  try {
    return Number(fs.readFileSync(path.join(stateDir(home), 'site.pid'), 'utf8'));
  } catch (_) {
    return 0;
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (_) {
    return false;
  }
}

// A home whose demo state holds the seeded companies on free ports; no page is served yet.
async function homeOnFreePorts() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-site-'));
  homes.push(home);
  call(home, ['status'], { QUORVANE_DEMO_SITE: 'off' });
  const file = path.join(stateDir(home), 'state.json');
  const state = JSON.parse(fs.readFileSync(file, 'utf8'));
  const bases = await freeBases(state.companies.length);
  state.companies.forEach((c, i) => { c.ports = { app: bases[i], studio: bases[i] + 1 }; });
  fs.writeFileSync(file, JSON.stringify(state));
  return home;
}

test('a running company answers at its app, studio and Live addresses with a page that names it', async () => {
  const home = await homeOnFreePorts();
  const status = call(home, ['status']);
  const bakery = status.companies.find((c) => c.id === 'demo-bakery');
  assert.equal(bakery.state, 'running');
  const app = call(home, ['open', 'demo-bakery', 'app']).url;
  const studio = call(home, ['open', 'demo-bakery', 'studio']).url;
  const places = call(home, ['places', 'demo-bakery']);
  const live = (places.places || places).find((p) => p.name === 'Live').appUrl;
  for (const [url, place] of [[app, 'App'], [studio, 'Studio'], [live, 'Live']]) {
    // eslint-disable-next-line no-await-in-loop
    const page = await until(() => get(url), (r) => r.status === 200);
    assert.match(page.text, new RegExp(`<title>Demo Bakery · ${place}</title>`), url);
    assert.match(page.text, /simulated company of the Quorvane demo engine/);
  }
  // Only the loopback address answers; a stopped company's addresses do not.
  const port = new URL(app).port;
  assert.ok((await get(`http://127.0.0.2:${port}/`)).error, 'answered on 127.0.0.2');
  const bookshop = status.companies.find((c) => c.id === 'demo-bookshop');
  assert.equal(bookshop.state, 'stopped');
  assert.ok((await get(`http://127.0.0.1:${bookshop.ports.app}/`)).error);
  assert.equal((await fetch(app, { method: 'POST' })).status, 405);

  // Stopping it takes its pages away; once nothing runs or starts, the server ends itself.
  const pid = sitePid(home);
  assert.ok(pid > 0 && alive(pid));
  call(home, ['stop', 'demo-bakery']);
  await until(() => get(app), (r) => r.error !== undefined);
  for (const c of status.companies) call(home, ['stop', c.id]);
  await until(async () => alive(pid), (up) => !up);
  assert.equal(sitePid(home), 0);
});

test('the server ends when the demo state is removed, and one serves however many runs ask', async () => {
  const home = await homeOnFreePorts();
  const runs = [];
  for (let i = 0; i < 4; i += 1) runs.push(call(home, ['status']));
  const app = call(home, ['open', 'demo-bakery', 'app']).url;
  await until(() => get(app), (r) => r.status === 200);
  const pid = sitePid(home);
  const servers = fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try {
      const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
      const env = fs.readFileSync(`/proc/${p}/environ`, 'utf8');
      return cmd.includes('site.js') && env.split('\0').includes(`HOME=${home}`);
    } catch (_) {
      return false;
    }
  });
  assert.deepEqual(servers, [String(pid)]);
  fs.rmSync(stateDir(home), { recursive: true, force: true });
  await until(async () => alive(pid), (up) => !up);
  assert.ok((await get(app)).error);
});

// The launcher's accent of a company: its id's Unicode scalar values summed, among six colours.
function accentIndex(id) {
  return [...id].reduce((sum, ch) => sum + ch.codePointAt(0), 0) % 6;
}

test('the seeded companies all differ in accent', () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-site-'));
  homes.push(home);
  const ids = call(home, ['status'], { QUORVANE_DEMO_SITE: 'off' }).companies.map((c) => c.id);
  const accents = ids.map(accentIndex);
  assert.equal(new Set(accents).size, ids.length, `${ids.join(', ')}: ${accents.join(', ')}`);
});
