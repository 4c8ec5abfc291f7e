'use strict';
// First-run setup: the checks of this computer, a clone of a company's repository (a new
// simulated company whose folder lies in the demo's own state), and the preparation of a
// company's folder in steps. Nothing is cloned, installed or written outside the demo's state.

const fs = require('node:fs');
const path = require('node:path');
const { setTimeout: sleep } = require('node:timers/promises');
const store = require('./store');
const company = require('./company');
const { stepMs } = require('./seed');
const { DemoError, quoted } = require('./words');

const PREPARE_STEPS = [
  ['read', 'Reading the company', 'The company’s settings and apps were read.'],
  ['packages', 'Installing its packages', 'The packages its apps need are installed.'],
  ['database', 'Preparing the database', 'A database with the company’s test data is ready.'],
  ['check', 'Checking it runs here', 'The company can run on this computer.'],
];
// The first preparation of a clone stops at this step, so a preparation that needs another try
// can be seen; the next one finishes.
const STOPS_AT = 1;
const FIRST_PORT = 47141;

// https://github.com/owner/name, with or without ".git" or a trailing slash.
const GITHUB = /^https:\/\/github\.com\/([A-Za-z0-9][A-Za-z0-9-]{0,38})\/([A-Za-z0-9._-]{1,100}?)(?:\.git)?\/?$/;

function checks(state) {
  const node = Boolean(state.setup && state.setup.nodeInstalled);
  return [
    { id: 'devtools', label: 'Developer tools', ok: true, detail: 'git and the compiler tools are installed.' },
    node
      ? { id: 'node', label: 'Node.js', ok: true, detail: 'Node.js 20 is installed (simulated).' }
      : { id: 'node', label: 'Node.js', ok: false, detail: 'Node.js 20 is missing (simulated).', fix: 'node' },
    { id: 'claude', label: 'Claude', ok: true, detail: 'Claude is installed (simulated).' },
    { id: 'signin', label: 'Signed in to Claude', ok: true, detail: 'Signed in (simulated).' },
  ];
}

function slugOf(name) {
  return name.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '').slice(0, 48).replace(/-+$/, '');
}

function titleOf(slug) {
  return slug.split('-').map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join(' ');
}

function freePorts(state) {
  const used = new Set(state.companies.flatMap((c) => [c.ports.app, c.ports.studio]));
  let port = FIRST_PORT;
  while (used.has(port) || used.has(port + 1)) port += 10;
  return { app: port, studio: port + 1 };
}

// A stopped company of the demo, not yet prepared, with its own folder.
function newCompany(state, now, id, dir, cloned) {
  const c = {
    id,
    name: titleOf(id),
    kind: 'company',
    apps: ['app'],
    installed: '1.4.2',
    mode: 'release',
    canWorkshop: false,
    startedBy: 'demo',
    deviceAccess: false,
    local: false,
    flaky: false,
    failNext: false,
    phase: 'stopped',
    since: now,
    problem: null,
    start: null,
    ports: freePorts(state),
    git: { branch: 'main', changed: 0, ahead: 0, behind: 0, remote: 'origin' },
    live: { version: '1.4.2', host: `${id}.demo.invalid`, verifiedAt: now },
    changes: { relation: 'same' },
    offers: [],
    wayBack: null,
    earlier: [],
    log: [],
    dir,
    prepared: false,
    preparations: 0,
    cloned,
  };
  company.note(c, now, cloned ? `Cloned into ${dir} (simulated).` : `Set up from the folder ${dir}.`);
  state.companies.push(c);
  return c;
}

async function clone(now, args) {
  if (args.length !== 1) throw new DemoError('clone needs the company’s address, and nothing after it.');
  const address = String(args[0]).trim();
  if (address === '') throw new DemoError('Paste the company’s address from your invitation.');
  const match = GITHUB.exec(address);
  if (!match) {
    throw new DemoError(`${quoted(address)} is not a company address. Paste the address from your invitation, `
      + 'like https://github.com/your-team/your-company.');
  }
  const id = slugOf(match[2]);
  if (!id) throw new DemoError(`${quoted(address)} names no company.`);
  // A clone takes a while.
  await sleep(stepMs());
  const end = Date.now();
  return store.update(end, (state) => {
    if (state.companies.some((c) => c.id === id)) {
      throw new DemoError(`${titleOf(id)} is on this computer already. Choose its folder with Use a Folder instead.`);
    }
    const dir = path.join(store.stateDir(), 'clones', id);
    fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
    fs.writeFileSync(path.join(dir, 'README.txt'), `${titleOf(id)} was cloned from ${address} by the Quorvane demo `
      + 'engine. Nothing in this folder is real.\n');
    newCompany(state, end, id, dir, true);
    return { dir };
  });
}

function companyOfFolder(state, folder) {
  return state.companies.find((c) => (c.dir || store.companyDir(c.id)) === folder);
}

const NOT_DONE = { failed: 'Stopped on purpose by the demo engine.', waiting: 'Waits for the step before it.' };

function stepRecord([id, label, detail], state) {
  return { id, label, state, kind: 'prepare', detail: state === 'done' ? detail : NOT_DONE[state] };
}

function result(c) {
  const steps = PREPARE_STEPS.map((s, i) => {
    if (c.prepared !== false) return stepRecord(s, 'done');
    return stepRecord(s, i < STOPS_AT ? 'done' : i === STOPS_AT ? 'failed' : 'waiting');
  });
  const dir = c.dir || store.companyDir(c.id);
  if (c.prepared !== false) {
    return {
      company: c.id,
      dir,
      prepared: true,
      localReady: true,
      steps,
      next: {
        id: 'start',
        label: 'Start the company',
        state: 'waiting',
        kind: 'start',
        detail: `${c.name} is ready. Open Studio starts it and opens its studio.`,
      },
    };
  }
  const [, label] = PREPARE_STEPS[STOPS_AT];
  return {
    company: c.id,
    dir,
    prepared: false,
    localReady: false,
    steps,
    next: {
      id: PREPARE_STEPS[STOPS_AT][0],
      label,
      state: 'failed',
      kind: 'prepare',
      detail: `${label} stopped: the demo engine stops the first preparation on purpose. Try again: the next one finishes.`,
      action: { surface: 'command', args: ['log', c.id, '--lines', '300'] },
    },
  };
}

async function prepare(now, args) {
  const folder = args[1];
  if (args[0] !== '--folder' || typeof folder !== 'string' || folder === '') {
    throw new DemoError('setup needs --folder and a folder, or nothing for the checks.');
  }
  if (args.length > 3 || (args.length === 3 && args[2] !== '--resume')) {
    throw new DemoError(`setup does not take ${quoted(args[args.length - 1])}.`);
  }
  if (!path.isAbsolute(folder)) throw new DemoError(`${quoted(folder)} is not a full folder path.`);
  let known;
  try {
    known = fs.statSync(folder).isDirectory();
  } catch (_) {
    known = false;
  }
  if (!known) throw new DemoError(`There is no folder ${quoted(folder)} on this computer.`);

  // Find or make the company, then take a few seconds over its steps.
  const found = store.update(now, (state) => {
    const c = companyOfFolder(state, folder);
    if (c) return c.id;
    const id = slugOf(path.basename(folder));
    if (!id) throw new DemoError(`${quoted(folder)} cannot name a company.`);
    if (state.companies.some((one) => one.id === id)) {
      throw new DemoError(`A company named ${titleOf(id)} is on this computer already, in another folder.`);
    }
    return newCompany(state, now, id, folder, false).id;
  });
  const pending = company.findCompany(store.load(now), found);
  if (pending.prepared === false) {
    const stops = pending.cloned && (pending.preparations || 0) === 0;
    await sleep(stepMs() * (stops ? STOPS_AT + 1 : PREPARE_STEPS.length));
  }
  const end = Date.now();
  return store.update(end, (state) => {
    const c = company.findCompany(state, found);
    if (c.prepared === false) {
      const stops = c.cloned && (c.preparations || 0) === 0;
      c.preparations = (c.preparations || 0) + 1;
      const upTo = stops ? STOPS_AT + 1 : PREPARE_STEPS.length;
      for (let k = 0; k < upTo; k += 1) {
        const [, label] = PREPARE_STEPS[k];
        company.note(c, end, stops && k === STOPS_AT ? `${label}: stopped on purpose by the demo engine.` : `${label}: done.`);
      }
      if (!stops) c.prepared = true;
    }
    return result(c);
  });
}

function setup(now, args) {
  if (args.length === 0) return checks(store.load(now));
  return prepare(now, args);
}

async function installNode(now, args) {
  if (args.length > 0) throw new DemoError(`install-node does not take ${quoted(args[0])}.`);
  await sleep(stepMs());
  return store.update(Date.now(), (state) => {
    state.setup = { ...(state.setup || {}), nodeInstalled: true };
    return { ok: true };
  });
}

// A start of a company whose folder is not prepared yet is refused.
function refuseUnprepared(c) {
  if (c.prepared === false) {
    throw new DemoError(`${c.name} is not prepared yet. Finish its setup, then start it.`);
  }
}

module.exports = { setup, clone, installNode, refuseUnprepared, PREPARE_STEPS };
