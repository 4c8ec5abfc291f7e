'use strict';
// The developer's sources the status names, loading a company onto them, and the log lines a
// running company prints.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { check, Records } = require('./records');
const { logLines, TICK_MS } = require('../lib/pages');

const BIN = path.join(__dirname, '..', 'bin.js');
const ALARM = /error|failed|refuse|in use/i;

const homes = [];
test.after(() => {
  for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
});

function call(home, words) {
  const env = { PATH: process.env.PATH || '/usr/bin:/bin', HOME: home, QUORVANE_DEMO_STEP_MS: '50' };
  const out = spawnSync(process.execPath, [BIN, ...words], { cwd: home, env, encoding: 'utf8' });
  assert.equal(out.status, 0, `${words.join(' ')}: ${out.stderr}`);
  return JSON.parse(out.stdout);
}

function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-test-'));
  homes.push(home);
  return home;
}

test('the status names sources with a version, and developer mode keeps them', () => {
  const home = makeHome();
  const before = call(home, ['status']);
  assert.equal(before.frame, path.join(home, '.local', 'state', 'quorvane-demo', 'sources'));
  assert.match(before.frameVersion, /^\d+\.\d+\.\d+-dev\.\d+$/);
  call(home, ['try-change', '--quick-look', 'on']);
  const after = call(home, ['status']);
  assert.equal(after.quickLookAllowed, true);
  assert.equal(after.frame, before.frame);
  assert.deepEqual(check(after, Records.ControlStatus), []);
  // Some companies can run on the sources; the others cannot be switched to them.
  const able = after.companies.filter((c) => c.canWorkshop).map((c) => c.id);
  assert.ok(able.length >= 1 && able.length < after.companies.length, able.join(', '));
  const other = after.companies.find((c) => !c.canWorkshop);
  assert.match(call(home, ['mode', other.id, 'workshop']).error, /cannot run on the developer’s sources/);
  for (const word of ['claude', 'folder']) assert.match(call(home, ['open-frame', word]).error, /simulated/);
  assert.match(call(home, ['open-frame', 'rm']).error, /claude or folder/);
});

test('a company loaded onto the sources runs there and goes back to its release', async () => {
  const home = makeHome();
  const id = call(home, ['status']).companies.find((c) => c.canWorkshop && c.state === 'stopped').id;
  assert.equal(call(home, ['mode', id, 'workshop']).mode, 'workshop');
  call(home, ['start', id]);
  let c;
  for (let i = 0; i < 200; i += 1) {
    c = call(home, ['status']).companies.find((one) => one.id === id);
    if (c.state === 'running') break;
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
  assert.equal(c.state, 'running');
  assert.equal(c.mode, 'workshop');
  call(home, ['stop', id]);
  assert.equal(call(home, ['mode', id, 'release']).mode, 'release');
  const log = call(home, ['log', id, '--lines', '300']).lines;
  assert.ok(log.some((l) => l.includes('Runs on the developer’s sources.')), log.join('\n'));
  assert.ok(log.some((l) => l.includes('Runs the released version again.')), log.join('\n'));
});

test('a running company’s log grows with the clock and now and then holds an error; a stopped one’s does not', () => {
  const since = Date.UTC(2026, 0, 5, 9, 0, 0);
  const running = () => ({ phase: 'running', since, start: null, log: [{ at: since, text: 'Running.' }] });
  const early = logLines(running(), since + 2 * 60 * 1000, 300);
  const later = logLines(running(), since + 2 * 60 * 1000 + 5 * TICK_MS, 300);
  assert.equal(later.length, early.length + 5);
  assert.deepEqual(later.slice(0, early.length), early);
  const tenMinutes = logLines(running(), since + 10 * 60 * 1000, 300);
  assert.ok(tenMinutes.some((l) => ALARM.test(l)), tenMinutes.join('\n'));
  assert.ok(tenMinutes.some((l) => !ALARM.test(l)));
  // The engine hands out at most the lines asked for, the newest.
  assert.deepEqual(logLines(running(), since + 10 * 60 * 1000, 3), tenMinutes.slice(-3));

  const stopped = { phase: 'stopped', since, start: null, log: [{ at: since, text: 'Stopped.' }] };
  assert.deepEqual(logLines(stopped, since + 60 * 60 * 1000, 300), logLines(stopped, since + 1000, 300));
});
