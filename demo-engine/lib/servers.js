'use strict';
// The one simulated server and its deploy gate, which only shows what runs (it takes no commands).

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
      { label: 'Containers', value: '5 running', detail: 'bakery, bookshop, garden, clinic, gate', warn: false },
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
  const newest = commit('4f1c2a9e8b7d6c5b4a3928171615141312111009', 'Winter opening hours', at - day);
  const older = commit('9a8b7c6d5e4f30211203948576a5b4c3d2e1f0a9', 'New price list', at - 3 * day);
  return {
    gate: 'demo gate (shows only)',
    full: false,
    ready: { deployKey: true, frontendEnv: true, problem: '' },
    stacks: [{
      slug: 'bakery',
      branch: 'main',
      backend: { sha: newest.sha, since: newest.at, by: 'demo' },
      frontend: { sha: newest.sha, since: newest.at, by: 'demo' },
      earlier: { backend: [older], frontend: [older] },
      containers: [
        { name: 'bakery-web', state: 'running', health: 'healthy' },
        { name: 'bakery-db', state: 'running', health: 'healthy' },
      ],
      commits: [newest, older],
    }],
    history: [{
      at: newest.at,
      event: 'deploy',
      verb: 'backend',
      stack: 'bakery',
      part: 'backend',
      sha: newest.sha,
      key: 'demo',
      result: 'ok',
      reason: '',
    }],
    keysError: 'The demo gate shows no keys.',
  };
}

module.exports = { findServer, serverLine, detail, figures, apps };
