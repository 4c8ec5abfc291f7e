'use strict';
// The Test copy's device access and the owner recovery target, as far as a demo can go: the
// Test copy's request moves on by itself once it was sent, and the recovery target names a Live
// host that the demo has no way to reach.

const os = require('node:os');
const path = require('node:path');
const store = require('./store');
const { findCompany } = require('./company');
const { DemoError, quoted } = require('./words');

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const PROFILES = ['user-verification', 'device-possession'];
// After the browser step, how long an owner takes to approve and the server to prepare.
const APPROVE_MS = 8000;
const PREPARE_MS = 8000;

function takes(word, args, count) {
  if (args.length > count) throw new DemoError(`${word} does not take ${quoted(args[count])}.`);
  if (args.length < count) throw new DemoError(`${word} needs a company id.`);
}

// The Test copy's access as the demo keeps it per company; none yet means a request is needed.
function previewOf(c) {
  return c.preview || { state: 'request-required' };
}

// The stored state moved on by the time that has passed since the owner confirmed.
function settled(p, now) {
  if (p.state !== 'requested' || p.confirmedAt === undefined) return p;
  const since = now - p.confirmedAt;
  if (since >= APPROVE_MS + PREPARE_MS) return { state: 'ready', currentProfile: p.draftProfile };
  if (since >= APPROVE_MS) return { ...p, state: 'provisioning' };
  return p;
}

function statusRecord(p) {
  const record = { state: p.state, canDiscover: p.state === 'request-required' };
  if (p.currentProfile) record.currentProfile = p.currentProfile;
  if (p.draftProfile) record.draftProfile = p.draftProfile;
  return record;
}

function previewStatus(now, args) {
  takes('local-preview-status', args, 1);
  const c = findCompany(store.load(now), args[0]);
  return statusRecord(settled(previewOf(c), now));
}

function previewDiscover(now, args) {
  takes('local-preview-discover', args, 1);
  findCompany(store.load(now), args[0]);
  return { enabled: true, credentialProfiles: ['user-verification', 'device-possession'] };
}

function authorizeUrl(c) {
  return `https://test.${c.id}.demo.invalid/device-request`;
}

// Four words stage a new request for the key; two stage the pending one again, which the demo
// takes as the owner's confirmation in the browser.
function previewRequest(now, args) {
  if (args.length === 3) {
    if (!PROFILES.includes(args[1])) throw new DemoError(`The demo engine knows no device profile ${quoted(args[1])}.`);
    if (!UUID.test(args[2])) throw new DemoError('local-preview-request needs the key id as a lower-case UUID.');
  } else if (args.length !== 1) {
    throw new DemoError('local-preview-request needs a company id, and for a new request a profile and a key id.');
  }
  return store.update(now, (state) => {
    const c = findCompany(state, args[0]);
    const p = settled(previewOf(c), now);
    if (args.length === 3) {
      c.preview = { state: 'awaiting_confirmation', draftProfile: args[1], key: args[2] };
    } else {
      if (p.state !== 'awaiting_confirmation' && p.state !== 'restage-required') {
        throw new DemoError(`The Test copy of ${c.name} has no request waiting for the browser.`);
      }
      c.preview = { ...p, state: 'requested', confirmedAt: now };
    }
    return { authorizeUrl: authorizeUrl(c) };
  });
}

// The Live recovery target: well formed, on a host under the reserved ".invalid" name, which no
// resolver answers, so the reset ends at the Live page check.
function ownerRecoveryTarget(now, args) {
  takes('owner-recovery-target', args, 1);
  const c = findCompany(store.load(now), args[0]);
  return {
    company: c.id,
    room: `qv-${c.id}`.slice(0, 32).replace(/-+$/, ''),
    origin: `https://live.${c.id}.demo.invalid`,
    host: `live.${c.id}.demo.invalid`,
    user: 'deploy',
    key: path.join(os.homedir(), '.ssh', 'quorvane', 'master'),
  };
}

module.exports = { previewStatus, previewDiscover, previewRequest, ownerRecoveryTarget, APPROVE_MS, PREPARE_MS };
