'use strict';
// The long commands that report their steps as JSON lines: publishing, updating, taking back
// and getting Live. The change lands in the state only when the last step is over, so a run
// that is stopped part-way changes nothing.

const { setTimeout: sleep } = require('node:timers/promises');
const { DemoError, iso, sayTime, quoted } = require('./words');
const { findCompany, note } = require('./company');
const { stepMs } = require('./seed');

const DAY = 24 * 3600 * 1000;

function emit(line) {
  process.stdout.write(`${JSON.stringify(line)}\n`);
}

// Emits the steps one after another; a failing step turns red and ends the walk with false.
async function walk(steps) {
  const pause = Math.max(1, Math.round(stepMs() / 2));
  for (const s of steps) {
    if (s.fails) {
      emit({ kind: 'step', step: s.id, state: 'running', line: s.line });
      await sleep(pause);
      emit({ kind: 'step', step: s.id, state: 'red', line: s.fails });
      return false;
    }
    if (s.skipped) {
      emit({ kind: 'step', step: s.id, state: 'skipped', line: s.line });
      continue;
    }
    if (s.upload) {
      emit({ kind: 'step', step: s.id, state: 'running', line: s.line, upload: 'progress' });
      await sleep(pause);
      emit({ kind: 'step', step: s.id, state: 'running', line: s.verified, upload: 'verified' });
    } else {
      emit({ kind: 'step', step: s.id, state: 'running', line: s.line });
    }
    await sleep(pause);
    emit({ kind: 'step', step: s.id, state: 'done', line: s.done || s.line });
  }
  return true;
}

function wayBackOpen(c, now) {
  return c.wayBack && c.wayBack.until > now ? c.wayBack : null;
}

function publishRefusal(c) {
  const r = c.changes.relation;
  if (r === 'behind' || r === 'both') {
    return { reason: 'Live is newer. Get Live’s state first, then publish yours.', offer: 'get-live' };
  }
  if (r !== 'ahead') return { reason: 'This computer holds no work that Live lacks.' };
  return null;
}

function committed(c) {
  if (!c.git.changed) return undefined;
  return { ref: 'demo0001', files: c.git.changed, message: c.commitMessage || `Demo: open work of ${c.name}` };
}

function publishDry(store, now, id) {
  const c = findCompany(store.load(now), id);
  const refusal = publishRefusal(c);
  if (refusal) {
    emit({ kind: 'result', ok: false, dryRun: true, ...refusal });
    return;
  }
  const n = c.changes.here ? c.changes.here.processes : 0;
  emit({ kind: 'plan', where: 'live', line: `Live gets ${n === 1 ? '1 process' : `${n} processes`} from this computer.` });
  emit({ kind: 'result', ok: true, dryRun: true, committed: committed(c), from: { version: c.live.version }, to: { version: c.live.version } });
}

async function publish(store, now, id) {
  const c = findCompany(store.load(now), id);
  const refusal = publishRefusal(c);
  if (refusal) {
    emit({ kind: 'result', ok: false, ...refusal });
    return;
  }
  const saved = committed(c);
  await walk([
    { id: 'check', line: 'Checks on this computer' },
    { id: 'commit', line: 'Saving the open work as one step', skipped: !saved },
    { id: 'push', line: 'A copy at your Git provider (simulated)' },
    { id: 'backup', line: 'A backup of Live' },
    { id: 'live', line: 'Live switches to the new build', done: 'Live runs the new build' },
  ]);
  const end = Date.now();
  const out = store.update(end, (state) => {
    const co = findCompany(state, id);
    const until = end + 3 * DAY;
    co.wayBack = { kind: 'publish', to: co.live.version, until, changes: co.changes, git: { ...co.git } };
    co.changes = { relation: 'same' };
    co.git = { ...co.git, changed: 0, ahead: 0 };
    co.live.verifiedAt = end;
    note(co, end, `Published to Live (simulated); Live stays on ${co.live.version}.`);
    return { version: co.live.version, until };
  });
  emit({
    kind: 'result',
    ok: true,
    from: { version: out.version },
    to: { version: out.version },
    committed: saved,
    wayBack: { until: iso(out.until), sentence: `Live can take this publish back until ${sayTime(out.until)}.` },
    push: { remote: 'demo', branch: 'main', pushed: true, note: 'The copy went to the demo’s pretend Git provider; nothing left this computer.' },
  });
}

async function update(store, now, id, version) {
  const c = findCompany(store.load(now), id);
  const offered = c.offers.find((o) => o.version === version);
  if (!offered) {
    throw new DemoError(`${c.name} is not offered version ${quoted(version)}.`);
  }
  if (offered.fails) {
    await walk([
      { id: 'check', line: 'Checks on this computer' },
      { id: 'commit', line: 'No open work to save', skipped: true },
      { id: 'trial', line: `Installing ${version} next to ${c.live.version}`, fails: `${version} did not pass its checks next to ${c.live.version} (the demo fails it on purpose)` },
    ]);
    emit({ kind: 'result', ok: false, reason: `The update stopped before Live switched. Live still runs ${c.live.version}; nothing changed.` });
    return;
  }
  await walk([
    { id: 'check', line: 'Checks on this computer' },
    { id: 'commit', line: 'No open work to save', skipped: true },
    { id: 'trial', line: `Sending ${version} to Live`, upload: true, verified: `${version} arrived on Live and passed its checks`, done: `${version} runs next to ${c.live.version}` },
    { id: 'live', line: 'A backup of Live, then Live switches', done: `Live runs ${version}` },
    { id: 'mac', line: 'This computer follows', done: `This computer runs ${version}` },
  ]);
  const end = Date.now();
  const out = store.update(end, (state) => {
    const co = findCompany(state, id);
    const old = co.live.version;
    const offer = co.offers.find((o) => o.version === version);
    co.offers = co.offers.filter((o) => o.version !== version);
    co.wayBack = { kind: 'update', to: old, until: end + 7 * DAY, offer };
    co.earlier = [{ version: old, at: end }, ...co.earlier];
    co.live.version = version;
    co.live.verifiedAt = end;
    co.installed = version;
    note(co, end, `Live and this computer updated from ${old} to ${version} (simulated).`);
    return { old, until: co.wayBack.until };
  });
  emit({
    kind: 'result',
    ok: true,
    from: { version: out.old },
    to: { version },
    wayBack: { until: iso(out.until), sentence: `Live can go back to ${out.old} until ${sayTime(out.until)}.` },
  });
}

function revertDry(store, now, id) {
  const c = findCompany(store.load(now), id);
  const back = wayBackOpen(c, now);
  if (!back) {
    emit({ kind: 'result', ok: false, dryRun: true, reason: 'Live has no way back right now.' });
    return;
  }
  if (back.kind === 'publish') {
    emit({ kind: 'plan', where: 'live', line: 'Live takes back the last publish and stays on its version.' });
    emit({ kind: 'plan', where: 'mac', line: 'The published work comes back to this computer as open work.' });
  } else {
    emit({ kind: 'plan', where: 'live', line: `Live goes back to ${back.to}; data written since the update is lost.` });
  }
  emit({ kind: 'result', ok: true, dryRun: true, from: { version: c.live.version }, to: { version: back.to }, until: iso(back.until) });
}

async function revert(store, now, id) {
  const c = findCompany(store.load(now), id);
  if (!wayBackOpen(c, now)) throw new DemoError('Live has no way back right now.');
  await walk([
    { id: 'check', line: 'Checks on this computer' },
    { id: 'backup', line: 'A backup of Live' },
    { id: 'live', line: 'Live goes back' },
    { id: 'mac', line: 'This computer follows' },
  ]);
  const end = Date.now();
  const out = store.update(end, (state) => {
    const co = findCompany(state, id);
    const back = wayBackOpen(co, end);
    if (!back) throw new DemoError('Live has no way back right now.');
    const from = co.live.version;
    if (back.kind === 'publish') {
      co.changes = back.changes;
      co.git = back.git;
    } else {
      co.live.version = back.to;
      co.installed = back.to;
      co.earlier = co.earlier.filter((e) => e.version !== back.to);
      if (back.offer) co.offers = [back.offer, ...co.offers];
    }
    co.wayBack = null;
    co.live.verifiedAt = end;
    note(co, end, `Live went back to ${back.to} (simulated).`);
    return { from, to: back.to };
  });
  emit({ kind: 'result', ok: true, from: { version: out.from }, to: { version: out.to } });
}

async function getLive(store, now, id) {
  findCompany(store.load(now), id);
  await walk([
    { id: 'check', line: 'Reading Live’s state' },
    { id: 'fetch', line: 'Fetching what Live has' },
    { id: 'mac', line: 'This computer takes it over' },
  ]);
  const end = Date.now();
  store.update(end, (state) => {
    const co = findCompany(state, id);
    const r = co.changes.relation;
    if (r === 'behind') co.changes = { relation: 'same' };
    if (r === 'both') co.changes = { relation: 'ahead', here: co.changes.here };
    co.git = { ...co.git, behind: 0 };
    note(co, end, 'This computer took over Live’s state (simulated).');
  });
  emit({ kind: 'result', ok: true });
}

module.exports = { publishDry, publish, update, revertDry, revert, getLive, emit };
