'use strict';
// The Test copy's device access and the owner recovery target of the demo engine, run as the
// launcher runs it, in a private home.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const BIN = path.join(__dirname, '..', 'bin.js');
const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-access-'));
test.after(() => fs.rmSync(home, { recursive: true, force: true }));

function call(words) {
  const out = spawnSync(process.execPath, [BIN, ...words], {
    cwd: home, env: { PATH: process.env.PATH || '/usr/bin:/bin', HOME: home }, encoding: 'utf8',
  });
  assert.equal(out.status, 0, out.stderr);
  return JSON.parse(out.stdout);
}

test('the Test copy walks from a request through the browser step to an owner’s approval', () => {
  const clinicAccess = call(['local-status', 'demo-eye-clinic']).state;
  assert.deepEqual(call(['local-preview-status', 'demo-bookshop']), { state: 'request-required', canDiscover: true });
  const offer = call(['local-preview-discover', 'demo-bookshop']);
  assert.ok(offer.enabled);
  assert.ok(offer.credentialProfiles.includes('user-verification'));

  const key = '0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9';
  const staged = call(['local-preview-request', 'demo-bookshop', 'user-verification', key]);
  assert.equal(new URL(staged.authorizeUrl).protocol, 'https:');
  assert.equal(call(['local-preview-status', 'demo-bookshop']).state, 'awaiting_confirmation');
  call(['local-preview-request', 'demo-bookshop']);
  const requested = call(['local-preview-status', 'demo-bookshop']);
  assert.equal(requested.state, 'requested');
  assert.equal(requested.draftProfile, 'user-verification');
  // Live's own access of another company is untouched.
  assert.equal(call(['local-status', 'demo-eye-clinic']).state, clinicAccess);
});

test('bad requests are refused with a sentence', () => {
  for (const words of [
    ['local-preview-request', 'demo-garden', 'retina', '0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9'],
    ['local-preview-request', 'demo-garden', 'user-verification', '0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9'],
    ['local-preview-request', 'demo-garden'],
    ['local-preview-status', 'no-such-company'],
    ['owner-recovery-target'],
  ]) {
    const answer = call(words);
    assert.equal(typeof answer.error, 'string', words.join(' '));
  }
});

test('the owner recovery target is well formed and points at a host no one can reach', () => {
  const target = call(['owner-recovery-target', 'demo-garden']);
  assert.equal(target.company, 'demo-garden');
  assert.match(target.room, /^qv-[a-z0-9]+(?:-[a-z0-9]+)*$/);
  assert.ok(target.room.length <= 32);
  assert.match(target.origin, /^https:\/\/[a-z0-9-]+(?:\.[a-z0-9-]+)+$/);
  assert.match(target.host, /\.invalid$/);
  assert.match(target.user, /^[a-z_][a-z0-9_-]{0,31}$/);
  assert.ok(target.key.startsWith('/'));
});
