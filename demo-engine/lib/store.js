'use strict';
// The demo's own state file. Every engine run is a separate process, so reads take the file as
// it stands (writes replace it whole by rename) and changes go through a lock folder.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { seedState, SCHEMA } = require('./seed');
const { DemoError } = require('./words');

const LOCK_WAIT_MS = 5000;
const LOCK_STALE_MS = 2000;
const ID_SHAPE = /^[a-z0-9]+(-[a-z0-9]+)*$/;

// XDG_STATE_HOME when it is an absolute path, else ~/.local/state; nothing outside it is written.
function stateDir() {
  const xdg = process.env.XDG_STATE_HOME;
  const base = xdg && path.isAbsolute(xdg) ? xdg : path.join(os.homedir(), '.local', 'state');
  return path.join(base, 'quorvane-demo');
}

// A company's folder; the id has been checked against the state's own ids.
function companyDir(id) {
  return path.join(stateDir(), 'companies', id);
}

// The developer's sources the demo names; nothing is kept there.
function sourcesDir() {
  return path.join(stateDir(), 'sources');
}

function statePath() {
  return path.join(stateDir(), 'state.json');
}

function sleepMs(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function withLock(work) {
  const dir = stateDir();
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const lock = path.join(dir, 'state.lock');
  const deadline = Date.now() + LOCK_WAIT_MS;
  for (;;) {
    try {
      fs.mkdirSync(lock);
      break;
    } catch (err) {
      if (err.code !== 'EEXIST') throw err;
      // A run that was killed while it held the lock leaves it behind.
      try {
        if (Date.now() - fs.statSync(lock).mtimeMs > LOCK_STALE_MS) fs.rmdirSync(lock);
      } catch (_) { /* gone meanwhile */ }
      if (Date.now() > deadline) {
        throw new DemoError('The demo engine is busy with another command. Try again.');
      }
      sleepMs(15);
    }
  }
  try {
    return work();
  } finally {
    try { fs.rmdirSync(lock); } catch (_) { /* already gone */ }
  }
}

function looksSound(state) {
  if (!state || typeof state !== 'object' || state.schema !== SCHEMA) return false;
  if (!Array.isArray(state.companies) || !Array.isArray(state.servers)) return false;
  const ids = new Set();
  for (const c of state.companies) {
    if (!c || typeof c.id !== 'string' || c.id.length > 64 || !ID_SHAPE.test(c.id)) return false;
    if (ids.has(c.id)) return false;
    ids.add(c.id);
  }
  return state.servers.every((s) => s && typeof s.id === 'string' && ID_SHAPE.test(s.id));
}

function readFile() {
  let text;
  try {
    text = fs.readFileSync(statePath(), 'utf8');
  } catch (err) {
    if (err.code === 'ENOENT') return undefined;
    throw err;
  }
  try {
    const state = JSON.parse(text);
    return looksSound(state) ? state : null;
  } catch (_) {
    return null;
  }
}

function writeFile(state) {
  const file = statePath();
  const tmp = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(tmp, JSON.stringify(state, null, 1), { mode: 0o600 });
  fs.renameSync(tmp, file);
}

// Inside the lock: the state on disk, or a fresh one when there is none. A file that cannot be
// read is kept aside, not overwritten, and the demo starts afresh.
function lockedState(now) {
  const found = readFile();
  if (found) return found;
  if (found === null) {
    const aside = `${statePath()}.unreadable-${now}`;
    try { fs.renameSync(statePath(), aside); } catch (_) { /* raced away */ }
  }
  const state = seedState(now);
  prepareFolders(state);
  writeFile(state);
  return state;
}

function prepareFolders(state) {
  for (const c of state.companies) {
    const dir = companyDir(c.id);
    fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
    const note = path.join(dir, 'README.txt');
    if (!fs.existsSync(note)) {
      fs.writeFileSync(note, `${c.name} is a simulated company of the Quorvane demo engine.\n`
        + 'Nothing in this folder is real; remove the folder quorvane-demo to start the demo afresh.\n');
    }
  }
}

function load(now) {
  return readFile() || withLock(() => lockedState(now));
}

// Runs change(state) under the lock on the newest state and saves what it leaves.
function update(now, change) {
  return withLock(() => {
    const state = lockedState(now);
    const result = change(state);
    writeFile(state);
    return result;
  });
}

module.exports = { stateDir, statePath, companyDir, sourcesDir, load, update };
