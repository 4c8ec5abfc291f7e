'use strict';
// The settings window's commands: checking a Cloudflare token from standard input, forgetting a
// company and choosing the developer sources folder, run as the launcher runs them.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { check, Records } = require('./records');

const BIN = path.join(__dirname, '..', 'bin.js');

const homes = [];
function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-settings-'));
  homes.push(home);
  return home;
}
test.after(() => {
  for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
});

function call(home, words, input) {
  const out = spawnSync(process.execPath, [BIN, ...words], {
    cwd: home,
    env: { PATH: process.env.PATH || '/usr/bin:/bin', HOME: home, QUORVANE_DEMO_STEP_MS: '400' },
    encoding: 'utf8',
    input: input === undefined ? '' : input,
  });
  assert.equal(out.status, 0, `${words.join(' ')} exited with ${out.status}: ${out.stderr}`);
  return JSON.parse(out.stdout);
}

const Named = { id: 'text', name: 'text' };
const CloudflareCheck = {
  ok: 'bool',
  status: 'text',
  expires: { optional: 'text' },
  accounts: { array: Named },
  zones: { array: Named },
  problem: { optional: 'text' },
  checkedAt: { optional: 'text' },
};

test('cloudflare-verify takes its own token from standard input and refuses others', () => {
  const home = makeHome();
  const works = call(home, ['cloudflare-verify'], JSON.stringify({ token: 'demo-cloudflare-token', accountId: 'abc' }));
  assert.deepEqual(check(works, CloudflareCheck), []);
  assert.equal(works.ok, true);
  assert.match(works.expires, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  assert.deepEqual(works.accounts.map((a) => a.id), ['abc']);
  assert.ok(works.zones.length > 0);

  const noAccount = call(home, ['cloudflare-verify'], JSON.stringify({ token: 'demo-cloudflare-token' }));
  assert.equal(noAccount.ok, true);
  assert.equal(noAccount.accounts.length, 1);

  for (const token of ['another-token', '', ' demo-cloudflare-token']) {
    const refused = call(home, ['cloudflare-verify'], JSON.stringify({ token }));
    assert.deepEqual(check(refused, CloudflareCheck), []);
    assert.equal(refused.ok, false, JSON.stringify(token));
    assert.ok(refused.problem.length > 0);
  }
});

test('cloudflare-verify answers an error for input that is no token object, and for a token as a word', () => {
  const home = makeHome();
  for (const input of ['', 'not json', '[]', '{}', '{"token": 7}', '{"token": "x", "accountId": 5}']) {
    const answer = call(home, ['cloudflare-verify'], input);
    assert.deepEqual(check(answer, Records.EngineError), [], JSON.stringify(input));
  }
  const asWord = call(home, ['cloudflare-verify', 'demo-cloudflare-token'], JSON.stringify({ token: 'x' }));
  assert.ok(asWord.error.includes('standard input'), asWord.error);
});

test('remove forgets a stopped company and refuses a live one', () => {
  const home = makeHome();
  const before = call(home, ['status']).companies;
  const stopped = before.find((c) => c.state === 'stopped');
  const running = before.find((c) => c.state === 'running');
  assert.ok(stopped && running);

  assert.deepEqual(call(home, ['remove', stopped.id]), { removed: true });
  const after = call(home, ['status']).companies.map((c) => c.id);
  assert.ok(!after.includes(stopped.id));
  assert.equal(after.length, before.length - 1);

  const refused = call(home, ['remove', running.id]);
  assert.match(refused.error, /Stop it/);
  assert.ok(call(home, ['status']).companies.some((c) => c.id === running.id));

  assert.ok(call(home, ['remove', 'no-such-company']).error);
  assert.ok(call(home, ['remove']).error);
});

test('frame sets the sources folder the status then reports, with its version, and none clears it', () => {
  const home = makeHome();
  const sources = path.join(home, 'sources');
  fs.mkdirSync(sources);
  assert.deepEqual(call(home, ['frame', sources]), { frame: sources });
  let status = call(home, ['status']);
  assert.equal(status.frame, sources);
  assert.equal(status.frameVersion, undefined);

  fs.writeFileSync(path.join(sources, 'package.json'), JSON.stringify({ version: '2.3.0' }));
  status = call(home, ['status']);
  assert.equal(status.frameVersion, '2.3.0');

  assert.deepEqual(call(home, ['frame', 'none']), { frame: null });
  status = call(home, ['status']);
  assert.equal(status.frame, undefined);
  assert.equal(status.frameVersion, undefined);

  for (const bad of ['relative/folder', path.join(home, 'missing'), path.join(sources, 'package.json')]) {
    assert.ok(call(home, ['frame', bad]).error, bad);
  }
  assert.equal(call(home, ['status']).frame, undefined);
});
