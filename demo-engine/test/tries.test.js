'use strict';
// Trying a change with the demo engine: the bakery's work folders, the quick look, the shared
// test room's requests over time and the company's own Test room, read as the launcher's records.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { check, Records } = require('./records');

const BIN = path.join(__dirname, '..', 'bin.js');
const STEP_MS = 100;

const opt = (shape) => ({ optional: shape });
const arr = (shape) => ({ array: shape });
const TryRequest = {
  branch: 'text',
  commit: 'text',
  folder: 'text',
  title: 'text',
  by: opt('text'),
  company: 'text',
  askedAt: 'text',
  answer: opt({ word: 'text', at: 'text' }),
  testRoom: opt({ version: 'text', at: 'text' }),
  ended: opt({ how: 'text', version: 'text', at: 'text' }),
  stage: 'text',
  head: opt('text'),
};
const FrameFolders = {
  folders: arr({ dir: 'text', name: 'text', main: 'bool', changes: 'int', ready: 'bool', base: { added: arr('text'), changed: arr('text'), missing: arr('text') } }),
};

const homes = [];
test.after(() => {
  for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
});

function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-try-'));
  homes.push(home);
  return home;
}

function run(home, words) {
  const env = { PATH: process.env.PATH || '/usr/bin:/bin', HOME: home, QUORVANE_DEMO_STEP_MS: String(STEP_MS) };
  const out = spawnSync(process.execPath, [BIN, ...words], { cwd: home, env, encoding: 'utf8' });
  assert.equal(out.status, 0, `${words.join(' ')}: ${out.stderr}`);
  return out.stdout;
}

const call = (home, words) => JSON.parse(run(home, words));
const lines = (home, words) => run(home, words).split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });
const decodes = (value, shape, what) => assert.deepEqual(check(value, shape), [], what);

test('the bakery holds its work folders against Live and offers both test rooms', () => {
  const home = makeHome();
  const answer = call(home, ['frame-folders', 'demo-bakery']);
  decodes(answer, Records.LiveFolders, 'frame-folders demo-bakery');
  assert.ok(answer.live.commit && answer.live.version);
  assert.equal(answer.companyTest, true);
  assert.deepEqual(answer.requests, []);
  assert.ok(answer.folders.some((f) => f.main));
  for (const f of answer.folders) assert.ok(fs.statSync(f.dir).isDirectory(), f.dir);
  decodes(call(home, ['frame-folders']), FrameFolders, 'frame-folders');
  const other = call(home, ['frame-folders', 'demo-bookshop']);
  decodes(other, Records.LiveFolders, 'frame-folders demo-bookshop');
  assert.deepEqual(other.folders, []);
  assert.ok(other.live.reason);
});

test('a quick look streams its steps, then the status reports it until it is stopped', () => {
  const home = makeHome();
  const folder = call(home, ['frame-folders', 'demo-bakery']).folders.find((f) => f.name === 'winter-hours').dir;
  const off = lines(home, ['try-change', 'demo-bakery', '--folder', folder, '--way', 'quick', '--data', 'test']);
  assert.deepEqual(off.at(-1), { kind: 'result', ok: false, reason: 'Quick look is switched off on this computer.' });
  call(home, ['try-change', '--quick-look', 'on']);
  const out = lines(home, ['try-change', 'demo-bakery', '--folder', folder, '--way', 'quick', '--data', 'test']);
  for (const l of out) decodes(l, Records.StreamLine, 'a quick look line');
  assert.ok(out.some((l) => l.kind === 'step' && l.state === 'running'));
  assert.deepEqual(out.at(-1), { kind: 'result', ok: true });
  const trial = call(home, ['try-change', 'demo-bakery', '--status']);
  decodes(trial, Records.TrialStatus, 'try-change --status');
  assert.equal(trial.active, true);
  assert.equal(trial.folder, folder);
  assert.equal(trial.data, 'test');
  const stopped = call(home, ['try-change', 'demo-bakery', '--stop']);
  assert.equal(stopped.active, false);
  const bad = lines(home, ['try-change', 'demo-bakery', '--folder', '/nowhere', '--way', 'quick']);
  assert.equal(bad.at(-1).ok, false);
});

test('a test-room request moves on with the clock and is answered, withdrawn or refused', async () => {
  const home = makeHome();
  const folders = call(home, ['frame-folders', 'demo-bakery']).folders;
  const ready = folders.find((f) => f.name === 'winter-hours');
  const topic = folders.find((f) => f.name === 'receipt-logo');
  assert.match(call(home, ['try-request', 'demo-bakery', '--ask', topic.dir]).error, /change branch/);

  const asked = call(home, ['try-request', 'demo-bakery', '--ask', ready.dir]);
  decodes(asked.request, TryRequest, 'ask');
  assert.equal(asked.request.stage, 'asked');
  assert.match(call(home, ['try-request', 'demo-bakery', '--ask', ready.dir]).error, /already/);
  assert.match(call(home, ['try-request', '--answer', ready.branch, '--word', 'release']).error, /no answer/);
  assert.deepEqual(call(home, ['try-request', '--withdraw', ready.branch]), { withdrawn: ready.branch });
  assert.deepEqual(call(home, ['frame-folders', 'demo-bakery']).requests, []);

  call(home, ['try-request', 'demo-bakery', '--ask', ready.dir]);
  // One request step is four demo steps: merged after three, in the test room after six.
  await sleep(STEP_MS * 4 * 6 + 200);
  const inRoom = call(home, ['frame-folders', 'demo-bakery']).requests[0];
  decodes(inRoom, TryRequest, 'in the test room');
  assert.equal(inRoom.stage, 'test-room');
  assert.ok(inRoom.testRoom.version);
  assert.match(call(home, ['try-request', '--withdraw', ready.branch]).error, /answer it/);
  const answered = call(home, ['try-request', '--answer', ready.branch, '--word', 'release']);
  decodes(answered.request, TryRequest, 'answer');
  assert.equal(answered.request.answer.word, 'release');
  await sleep(STEP_MS * 4 * 3 + 200);
  const ended = call(home, ['frame-folders', 'demo-bakery']).requests[0];
  assert.equal(ended.ended.how, 'released');
});

test('the company test room and the test room sign-in name checked shapes', () => {
  const home = makeHome();
  const answer = call(home, ['company-test-try', 'demo-bakery']);
  assert.equal(answer.company, 'demo-bakery');
  assert.match(answer.origin, /^https:\/\/[a-z0-9-]+(?:\.[a-z0-9-]+)+$/);
  assert.match(answer.binding, /^[a-f0-9]{64}$/);
  const target = call(home, ['test-room-recovery-target']);
  assert.equal(target.company, 'compose-probe');
  assert.equal(target.room, 'qv-compose-test');
  assert.ok(target.key.startsWith('/'));
});
