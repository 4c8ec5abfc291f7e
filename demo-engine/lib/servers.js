'use strict';
// The one simulated server and its deploy gate. The gate lists its stacks, history and keys; no
// key of it is this computer's, so the pages show what runs and offer no action.

const { DemoError, iso, quoted } = require('./words');

const GB = 1024 * 1024 * 1024;

function findServer(state, id) {
  if (typeof id !== 'string' || id === '') throw new DemoError('Name a server: its id comes after the command.');
  const s = state.servers.find((one) => one.id === id);
  if (!s) throw new DemoError(`The demo engine has no server ${quoted(id)}.`);
  return s;
}

const FINDINGS = [
  { level: 'medium', title: 'Password logins are still allowed', detail: 'A simulated finding: on a real server, allow keys only.' },
  { level: 'low', title: 'The swap file is small', detail: 'A simulated finding that needs no work.' },
];

function needsWork() {
  return FINDINGS.filter((f) => f.level !== 'low').length;
}

function serverLine(s) {
  return {
    id: s.id,
    name: s.name,
    host: s.host,
    surveyedAt: iso(s.surveyedAt),
    needsWork: needsWork(),
    gate: { user: s.gateUser },
  };
}

function survey(s) {
  return {
    at: iso(s.surveyedAt),
    asRoot: false,
    host: s.host,
    os: 'Debian GNU/Linux 12 (simulated)',
    cpus: 4,
    memory: '8 GB',
    disk: '80 GB',
    findings: FINDINGS.map((f) => ({ ...f })),
    good: ['Updates install by themselves', 'The firewall lets in only ssh and the web'],
    checks: [
      { label: 'Keys only for ssh', done: false },
      { label: 'Automatic updates', done: true },
    ],
    people: [
      { user: 'demo', how: 'ssh key (simulated)', keys: 1, logins: '3 in the last 30 days' },
      { user: 'root', how: 'no direct login', keys: 0, logins: 'none' },
    ],
    runs: [
      { label: 'Containers', value: '5 running', detail: 'bakery, bookshop, garden, eye clinic, gate', warn: false },
      { label: 'Quorvane', value: '4 companies', detail: 'all of them simulated by the demo engine', warn: false },
      { label: 'Open to the internet', value: 'ports 22, 80, 443', detail: 'as the demo server pretends', warn: false },
    ],
  };
}

function detail(s) {
  return { id: s.id, name: s.name, host: s.host, user: s.user, key: 'demo key (not a real key)', survey: survey(s) };
}

// The figures drift a little with the clock so that a reload shows something alive.
function figures(at) {
  const wobble = (Math.floor(at / 5000) % 7) / 100;
  return {
    upDays: 41,
    load: Math.round((0.3 + wobble) * 100) / 100,
    cpus: 4,
    memory: { used: 3.1 * GB, total: 8 * GB },
    disk: { used: 23 * GB, total: 80 * GB },
    failed: 0,
    failedUnits: [],
    containers: { running: 5, all: 5, unhealthy: 0 },
  };
}

function commit(sha, subject, at) {
  return { sha, subject, at: iso(at), by: 'demo' };
}

function apps(at) {
  const day = 24 * 3600 * 1000;
  const hour = 3600 * 1000;
  const newest = commit('4f1c2a9e8b7d6c5b4a3928171615141312111009', 'Winter opening hours', at - 2 * hour);
  const running = commit('7e6d5c4b3a29181716151413121110090807f6e5', 'Bigger photos on the menu', at - day);
  const older = commit('9a8b7c6d5e4f30211203948576a5b4c3d2e1f0a9', 'New price list', at - 3 * day);
  const books = commit('b00c5a1e2d3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b', 'Search by author', at - 2 * day);
  const booksBefore = commit('c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d0', 'Gift cards', at - 6 * day);
  const historyEntry = (offset, event, verb, stack, part, sha, key, result, reason) => ({
    at: iso(at - offset), event, verb, stack, part, sha, key, result, reason,
  });
  return {
    gate: 'demo gate',
    full: true,
    ready: { deployKey: true, frontendEnv: true, problem: '' },
    stacks: [{
      slug: 'bakery',
      branch: 'main',
      backend: { sha: running.sha, since: running.at, by: 'demo' },
      frontend: { sha: running.sha, since: running.at },
      earlier: { backend: [older], frontend: [older] },
      containers: [
        { name: 'bakery-web', state: 'running', health: 'healthy' },
        { name: 'bakery-db', state: 'running', health: 'healthy' },
      ],
      commits: [newest, running, older],
    }, {
      slug: 'bookshop',
      branch: 'main',
      backend: { sha: booksBefore.sha, since: iso(at - 5 * hour), by: 'demo admin' },
      frontend: { sha: books.sha, since: books.at, by: 'demo' },
      earlier: { backend: [books], frontend: [booksBefore] },
      held: { by: 'demo admin', since: iso(at - 5 * hour), why: 'back' },
      last: {
        verb: 'frontend', part: 'frontend', sha: books.sha, result: 'failed', at: iso(at - 6 * hour),
        by: 'demo', reason: 'the build stopped (simulated)',
      },
      containers: [
        { name: 'bookshop-web', state: 'running', health: 'unhealthy' },
        { name: 'bookshop-db', state: 'exited', health: '' },
      ],
      commits: [books, booksBefore],
    }],
    history: [
      historyEntry(2 * hour, 'deploy', 'backend', 'bakery', 'backend', running.sha, 'github', 'ok', ''),
      historyEntry(5 * hour, 'rollback', 'rollback', 'bookshop', 'backend', booksBefore.sha, 'demo admin', 'ok', ''),
      historyEntry(6 * hour, 'deploy', 'frontend', 'bookshop', 'frontend', books.sha, 'github', 'failed', 'the build stopped (simulated)'),
      historyEntry(day, 'hold', 'hold', 'bakery', '', '', 'someone else', 'refused', 'that key may not hold'),
      historyEntry(3 * day, 'deploy', 'backend', 'bakery', 'backend', older.sha, 'github', 'ok', ''),
    ],
    keys: [
      { name: 'github', ability: 'deploy', fingerprint: 'SHA256:ZGVtbyBkZXBsb3kga2V5IChub3QgcmVhbCkAAAAAAA', verbs: ['backend', 'frontend'], problem: '' },
      { name: 'demo admin', ability: 'person', fingerprint: 'SHA256:ZGVtbyBwZXJzb24ga2V5IChub3QgcmVhbCkAAAAAAA', verbs: ['backend', 'frontend', 'rollback', 'hold', 'resume'], problem: '' },
    ],
    keysError: '',
  };
}

// The words of a public key: a fingerprint as ssh-keygen prints it, and four words from its
// digest, so one key always reads the same.
const KEY_WORDS = [
  'amber', 'birch', 'cedar', 'dune', 'ember', 'fern', 'glade', 'harbor', 'iris', 'juniper', 'kelp', 'lark',
  'meadow', 'nettle', 'orchid', 'pebble', 'quartz', 'reed', 'sorrel', 'thistle', 'umber', 'violet', 'willow', 'yarrow',
];

function keyWords(line) {
  const fields = typeof line === 'string' ? line.trim().split(/\s+/) : [];
  const blob = fields.length >= 2 && /^[A-Za-z0-9+/]+={0,2}$/.test(fields[1]) ? Buffer.from(fields[1], 'base64') : null;
  if (!blob || blob.length === 0) throw new DemoError('That is not a public key line.');
  const digest = require('crypto').createHash('sha256').update(blob).digest();
  const words = [0, 1, 2, 3].map((i) => KEY_WORDS[digest[i] % KEY_WORDS.length]);
  return { words, fingerprint: `SHA256:${digest.toString('base64').replace(/=+$/, '')}` };
}

module.exports = { findServer, serverLine, detail, figures, apps, keyWords };
