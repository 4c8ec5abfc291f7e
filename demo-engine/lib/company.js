'use strict';
// One simulated company: how a start moves on with the clock, and its status record.

const { DemoError, iso, quoted } = require('./words');
const { START_STEPS, DEVICE_STEPS, startRecord } = require('./seed');
const { companyDir } = require('./store');

const LOG_KEEP = 200;

function note(c, at, text) {
  c.log.push({ at, text });
  if (c.log.length > LOG_KEEP) c.log.splice(0, c.log.length - LOG_KEEP);
}

// Step k (from 1) runs during [(k-1)·d, k·d) after the start was asked.
function stepUnderWay(start, now) {
  return Math.floor(Math.max(0, now - start.askedAt) / start.stepMs) + 1;
}

// Brings a starting company up to the clock: logs the steps begun and ends the start when its
// last step (or the step it fails at) is over. Changes only the object it is given.
function settle(c, now) {
  const s = c.start;
  if (c.phase !== 'starting' || !s) return c;
  const of = s.lines.length;
  const end = s.failAt ? s.failAt : of;
  const reached = Math.min(stepUnderWay(s, now), end + 1);
  for (let k = s.logged + 1; k <= Math.min(reached, end); k += 1) {
    note(c, s.askedAt + (k - 1) * s.stepMs, `Step ${k} of ${of}: ${s.lines[k - 1]}`);
  }
  s.logged = Math.max(s.logged, Math.min(reached, end));
  if (reached <= end) return c;
  const at = s.askedAt + end * s.stepMs;
  c.start = null;
  c.since = at;
  if (s.failAt) {
    c.phase = 'problem';
    c.problem = `The demo engine failed this start on purpose at “${s.lines[s.failAt - 1]}”, `
      + 'so you can see a failed start. Try again: the next start works.';
    note(c, at, `Start failed at step ${s.failAt}: the demo engine fails every other start of ${c.name}.`);
  } else {
    c.phase = 'running';
    c.problem = null;
    note(c, at, `Running. App on 127.0.0.1:${c.ports.app}, studio on 127.0.0.1:${c.ports.studio} (simulated).`);
  }
  return c;
}

function findCompany(state, id) {
  if (typeof id !== 'string' || id === '') throw new DemoError('Name a company: its id comes after the command.');
  const c = state.companies.find((one) => one.id === id);
  if (!c) throw new DemoError(`The demo engine has no company ${quoted(id)}.`);
  return c;
}

function versionsRecord(c) {
  const dir = companyDir(c.id);
  return {
    newer: [],
    earlier: c.earlier.map((e) => ({ version: e.version, dir: `${dir}/releases/${e.version}`, createdAt: iso(e.at) })),
  };
}

function companyRecord(c, now) {
  settle(c, now);
  const record = {
    id: c.id,
    name: c.name,
    dir: c.dir || companyDir(c.id),
    kind: c.kind,
    apps: c.apps.slice(),
    installed: c.installed,
    mode: c.mode,
    canWorkshop: c.canWorkshop,
    state: c.phase,
    since: iso(c.since),
    startedBy: c.startedBy,
    ports: { app: c.ports.app, studio: c.ports.studio },
    versions: versionsRecord(c),
    testData: { here: false, kept: 0 },
    git: { ...c.git },
    news: [],
  };
  if (c.problem && c.phase === 'problem') record.problem = c.problem;
  if (c.deviceAccess) record.companyDataOnly = true;
  record.localReleaseTest = false;
  record.localPreview = false;
  if (c.local) record.local = true;
  if (c.phase === 'starting' && c.start) {
    const of = c.start.lines.length;
    const step = Math.min(stepUnderWay(c.start, now), of);
    record.start = { step, of, line: c.start.lines[step - 1] };
  }
  return record;
}

function beginStart(c, now, fresh) {
  const lines = c.deviceAccess ? DEVICE_STEPS : START_STEPS;
  const failAt = c.flaky && c.failNext ? 3 : 0;
  if (c.flaky) c.failNext = !c.failNext;
  c.phase = 'starting';
  c.since = now;
  c.problem = null;
  c.start = startRecord(now, lines, failAt);
  note(c, now, fresh ? 'Start asked, with a fresh database.' : 'Start asked.');
  settle(c, now);
}

function start(c, now, fresh) {
  settle(c, now);
  // A start begins again from a failed one by itself: a login start sends no dismiss first.
  if (c.phase === 'stopped' || c.phase === 'problem') beginStart(c, now, fresh);
}

function localStart(c, now) {
  if (!c.deviceAccess) {
    throw new DemoError(`${c.name} does not run with this computer’s access to Live; start it with start.`);
  }
  settle(c, now);
  // A start through the device access begins again from a failed one by itself.
  if (c.phase === 'stopped' || c.phase === 'problem') beginStart(c, now, false);
}

function stop(c, now) {
  settle(c, now);
  if (c.phase === 'stopped') return;
  const was = c.phase;
  c.phase = 'stopped';
  c.since = now;
  c.start = null;
  c.problem = null;
  note(c, now, was === 'starting' ? 'Start cancelled; stopped.' : 'Stopped.');
}

function dismiss(c, now) {
  settle(c, now);
  if (c.phase !== 'problem') return;
  c.phase = 'stopped';
  c.since = now;
  c.problem = null;
  note(c, now, 'The failed start was dismissed.');
}

function setMode(c, now, mode) {
  if (mode === 'release') {
    if (c.mode !== 'release') note(c, now, 'Runs the released version again.');
    c.mode = 'release';
    return;
  }
  if (mode === 'workshop') {
    if (!c.canWorkshop) throw new DemoError(`${c.name} cannot run on the developer’s sources.`);
    if (c.mode !== 'workshop') note(c, now, 'Runs on the developer’s sources.');
    c.mode = 'workshop';
    return;
  }
  throw new DemoError(`The demo engine knows the modes release and workshop, not ${quoted(mode)}.`);
}

module.exports = {
  settle, findCompany, companyRecord, start, localStart, stop, dismiss, setMode, note,
};
