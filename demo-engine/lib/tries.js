'use strict';
// Trying a change before it is released: Demo Bakery's work folders, the quick look on this
// computer, the shared test room's requests (which move on with the clock) and the company's own
// Test room. Other companies have no work folders.

const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const { setTimeout: sleep } = require('node:timers/promises');
const { DemoError, iso, quoted } = require('./words');
const { findCompany } = require('./company');
const { stepMs } = require('./seed');
const streams = require('./streams');

const TRYING = 'demo-bakery';
const MIN = 60 * 1000;
const CANDIDATE = '1.5.0-rc.1';
const SHARED = { room: 'qv-compose-test', address: 'https://shared-test.demo.invalid' };

// The folders beside the bakery, made on first use so the folder chooser finds them.
function workDir(stateDir) {
  return path.join(stateDir, 'work');
}

function folderList(stateDir, createdAt) {
  const dir = workDir(stateDir);
  const at = (minutes) => iso(createdAt - minutes * MIN);
  return [
    {
      dir: path.join(dir, 'bakery'), name: 'bakery', branch: 'main', main: true, changes: 0, ready: true, changedAt: at(5),
    },
    {
      dir: path.join(dir, 'winter-hours'),
      name: 'winter-hours',
      branch: 'chg/winter-hours',
      main: false,
      changes: 0,
      ready: true,
      commits: 2,
      changedAt: at(40),
      title: 'Winter opening hours',
      titleFrom: 'note',
      note: { title: 'Winter opening hours', by: 'Ana (demo)', state: 'ready', look: 'the opening hours on the shop page' },
      base: { added: [], changed: [], missing: [] },
    },
    {
      dir: path.join(dir, 'price-list'),
      name: 'price-list',
      branch: 'chg/price-list',
      main: false,
      changes: 2,
      ready: true,
      commits: 1,
      changedAt: at(190),
      title: 'New price list',
      titleFrom: 'note',
      note: { title: 'New price list', by: 'You', state: 'work' },
      base: { added: [], changed: ['menu.db'], missing: [] },
    },
    {
      dir: path.join(dir, 'receipt-logo'),
      name: 'receipt-logo',
      branch: 'topic/receipt-logo',
      main: false,
      changes: 0,
      ready: true,
      commits: 3,
      changedAt: at(26 * 60),
      title: 'Logo on the receipt',
      titleFrom: 'commit',
      base: { added: ['logos.db'], changed: [], missing: [] },
    },
  ];
}

function ensureFolders(stateDir, list) {
  for (const f of list) fs.mkdirSync(f.dir, { recursive: true, mode: 0o700 });
}

// A request as it stands now: merged after three steps, in the test room after six; an answer
// ends it three steps later.
function requestNow(r, now) {
  const step = Math.max(1, r.stepMs);
  const out = {
    branch: r.branch, commit: r.commit, folder: r.folder, title: r.title, by: r.by, company: r.company,
    askedAt: iso(r.askedAt), stage: 'asked',
  };
  if (now >= r.askedAt + 3 * step) out.stage = 'merged';
  if (now >= r.askedAt + 6 * step) {
    out.stage = 'test-room';
    out.testRoom = { version: CANDIDATE, at: iso(r.askedAt + 6 * step) };
  }
  if (r.answer) {
    out.answer = { word: r.answer.word, at: iso(r.answer.at) };
    if (now >= r.answer.at + 3 * step) {
      const released = r.answer.word === 'release';
      out.stage = released ? 'released' : 'taken-back';
      out.ended = { how: released ? 'released' : 'taken-back', version: CANDIDATE, at: iso(r.answer.at + 3 * step) };
    }
  }
  return out;
}

function liveFolders(store, now, id) {
  const state = store.load(now);
  const c = findCompany(state, id);
  const requests = (state.requests || []).map((r) => requestNow(r, now));
  if (c.id !== TRYING) return { folders: [], live: { company: c.id, version: c.live.version, fresh: true, reason: `${c.name} has no work folders in the demo.` }, requests };
  const list = folderList(store.stateDir(), state.createdAt);
  ensureFolders(store.stateDir(), list);
  return {
    folders: list,
    live: { company: c.id, room: 'qv-demo-bakery', version: c.live.version, commit: 'demo1420', fresh: true, verifiedAt: iso(c.live.verifiedAt) },
    requests,
    testRoom: SHARED,
    companyTest: true,
  };
}

function ownFolders(store, now) {
  const state = store.load(now);
  const list = folderList(store.stateDir(), state.createdAt);
  ensureFolders(store.stateDir(), list);
  // This computer's folders carry no comparison with Live.
  return { folders: list.map(({ commits, ...f }) => ({ ...f, base: { added: [], changed: [], missing: [] } })) };
}

function trialOf(state, c) {
  const t = (state.tries || {})[c.id];
  const base = { allowed: state.quickLook };
  if (c.id === TRYING) Object.assign(base, { testCopy: true, testDataPane: false });
  if (!t) return { ...base, active: false, running: false };
  return {
    ...base,
    active: true,
    running: true,
    folder: t.folder,
    name: t.name,
    branch: t.branch,
    way: 'quick',
    since: iso(t.since),
    data: t.data,
    openFiles: 0,
    steps: [
      { kind: 'step', step: 'code', state: 'done', line: 'The folder’s code runs on this computer' },
      { kind: 'step', step: 'data', state: 'done', line: t.data === 'test' ? 'On the Test copy' : 'On Live’s data' },
    ],
  };
}

function status(store, now, id) {
  const state = store.load(now);
  return trialOf(state, findCompany(state, id));
}

function stop(store, now, id) {
  return store.update(now, (state) => {
    const c = findCompany(state, id);
    if (state.tries) delete state.tries[c.id];
    return trialOf(state, c);
  });
}

// The quick look: its steps, then the trial recorded.
async function quickLook(store, now, id, opts) {
  const state = store.load(now);
  const c = findCompany(state, id);
  const folder = opts['--folder'];
  if (opts['--way'] !== 'quick') throw new DemoError('The demo engine tries a change only as a quick look.');
  if (opts['--data'] !== undefined && opts['--data'] !== 'test' && opts['--data'] !== 'live') {
    throw new DemoError(`try-change --data takes test or live, not ${quoted(opts['--data'])}.`);
  }
  if (!state.quickLook) {
    streams.emit({ kind: 'result', ok: false, reason: 'Quick look is switched off on this computer.' });
    return;
  }
  const known = c.id === TRYING ? folderList(store.stateDir(), state.createdAt).find((f) => f.dir === folder) : undefined;
  const pause = Math.max(1, Math.round(stepMs() / 2));
  const steps = [
    { id: 'check', line: 'Checking the work folder' },
    { id: 'build', line: 'Building the folder’s code (simulated)' },
    { id: 'run', line: `${c.name} runs the folder’s code` },
  ];
  for (const s of steps) {
    streams.emit({ kind: 'step', step: s.id, state: 'running', line: s.line });
    await sleep(pause);
    if (s.id === 'check' && (!known || known.main)) {
      streams.emit({ kind: 'step', step: s.id, state: 'failed', line: s.line });
      streams.emit({ kind: 'result', ok: false, reason: `${folder} is no work folder of ${c.name} in the demo.` });
      return;
    }
    streams.emit({ kind: 'step', step: s.id, state: 'done', line: s.line });
  }
  const end = Date.now();
  store.update(end, (st) => {
    st.tries = st.tries || {};
    st.tries[c.id] = { folder, name: known.title || known.name, branch: known.branch, since: end, data: opts['--data'] || 'live' };
  });
  streams.emit({ kind: 'result', ok: true });
}

function findRequest(state, branch) {
  return (state.requests || []).find((r) => r.branch === branch);
}

function ask(store, now, id, dir) {
  return store.update(now, (state) => {
    const c = findCompany(state, id);
    const folder = c.id === TRYING ? folderList(store.stateDir(), state.createdAt).find((f) => f.dir === dir) : undefined;
    if (!folder) throw new DemoError(`${dir} is no work folder of ${c.name} in the demo.`);
    if (!folder.branch.startsWith('chg/')) throw new DemoError('Only a change branch goes to the test room.');
    const old = findRequest(state, folder.branch);
    if (old && !requestNow(old, now).ended) throw new DemoError('This change already waits for the test room.');
    const request = {
      branch: folder.branch, commit: 'demo0042', folder: folder.dir, title: folder.title, by: 'You', company: c.id,
      askedAt: now, stepMs: stepMs() * 4,
    };
    state.requests = (state.requests || []).filter((r) => r.branch !== folder.branch).concat([request]);
    return { request: requestNow(request, now) };
  });
}

function withdraw(store, now, branch) {
  return store.update(now, (state) => {
    const r = findRequest(state, branch);
    if (!r) throw new DemoError(`No request waits for ${quoted(branch)}.`);
    const shown = requestNow(r, now);
    if (shown.stage === 'test-room' || shown.ended) throw new DemoError('The test room runs this change already; answer it instead.');
    state.requests = state.requests.filter((x) => x.branch !== branch);
    return { withdrawn: branch };
  });
}

function answer(store, now, branch, word) {
  if (word !== 'release' && word !== 'back') throw new DemoError('try-request --word takes release or back.');
  return store.update(now, (state) => {
    const r = findRequest(state, branch);
    if (!r) throw new DemoError(`No request waits for ${quoted(branch)}.`);
    const shown = requestNow(r, now);
    if (shown.stage !== 'test-room' || shown.answer) throw new DemoError('This request takes no answer now.');
    r.answer = { word, at: now };
    return { request: requestNow(r, now) };
  });
}

function tryRequest(store, now, args) {
  if (args[1] === '--ask') {
    if (args.length !== 3) throw new DemoError('try-request needs a company id, --ask and a folder.');
    return ask(store, now, args[0], args[2]);
  }
  if (args[0] === '--withdraw') {
    if (args.length !== 2) throw new DemoError('try-request --withdraw needs a branch.');
    return withdraw(store, now, args[1]);
  }
  if (args[0] === '--answer') {
    if (args.length !== 4 || args[2] !== '--word') throw new DemoError('try-request --answer needs a branch, --word and a word.');
    return answer(store, now, args[1], args[3]);
  }
  throw new DemoError('try-request takes --ask, --withdraw or --answer.');
}

// The company's own Test room: an address nothing answers, so the check shows its failure.
function companyTest(store, now, id) {
  const c = findCompany(store.load(now), id);
  const slug = c.id.replace(/^demo-/, '');
  const binding = crypto.createHash('sha256').update(`quorvane-demo-test-room:${c.id}`).digest('hex');
  return { company: c.id, origin: `https://test.${slug}.demo.invalid`, binding };
}

function recoveryTarget() {
  return {
    company: 'compose-probe',
    room: SHARED.room,
    origin: SHARED.address,
    host: 'shared-test.demo.invalid',
    user: 'demo',
    key: '/nonexistent/quorvane-demo/test-room-key',
  };
}

module.exports = { liveFolders, ownFolders, status, stop, quickLook, tryRequest, companyTest, recoveryTarget };
