'use strict';
// The page answers of a company: its places, version choices, changes, log and help brief.

const fs = require('node:fs');
const path = require('node:path');
const { iso, logTime } = require('./words');
const { settle } = require('./company');
const { livePort } = require('./site');

// The demo's Live answers on this computer with its own page while the company runs.
function liveUrl(c) {
  return `http://127.0.0.1:${livePort(c)}`;
}

function placesAnswer(c, now) {
  const v = c.live.version;
  const checked = iso(c.live.verifiedAt);
  const live = {
    name: 'Live',
    state: 'Online',
    ok: true,
    link: liveUrl(c),
    rows: [
      { label: 'Version', value: `${v} (verified)`, warn: false },
      { label: 'Address', value: c.live.host, warn: false },
      { label: 'Server', value: 'Demo server (simulated)', warn: false },
    ],
    database: {
      kind: 'SQLite',
      where: 'Live server',
      size: '18 MB',
      snapshots: 4,
      newest: iso(now - 6 * 3600 * 1000),
      kept: 4,
      migrations: 12,
    },
    appUrl: liveUrl(c),
    studioUrl: `${liveUrl(c)}/studio`,
    liveTarget: `demo-server/${c.id}`,
    verifiedRelease: { version: v, ref: `release-${v}`, checkedAt: checked },
    stale: false,
    verifiedAt: checked,
    lastStatus: { state: 'online', version: v },
  };
  return { places: [live] };
}

function versionsAnswer(c) {
  const current = { version: c.live.version, note: 'Runs on Live now', current: true, runs: 'live-first', newBase: [] };
  const offers = c.offers.map((o) => ({
    version: o.version,
    note: o.note,
    current: false,
    runs: o.runs,
    newBase: [],
    createdAt: iso(o.createdAt),
    detail: 'A release of the demo engine; installing it changes nothing real.',
  }));
  return { live: c.live.version, choices: [current, ...offers] };
}

function fileCount(files, withNames) {
  return withNames ? files.slice() : files.length;
}

function sideRecord(side, withNames) {
  const out = { processes: side.processes, files: fileCount(side.files, withNames) };
  if (side.since) out.since = iso(side.since);
  if (side.latest) out.latest = iso(side.latest);
  if (side.by) out.by = side.by;
  if (side.summary) out.summary = side.summary;
  if (side.groups) {
    out.groups = side.groups.map((g) => ({ code: g.code, name: g.name, kind: g.kind, files: fileCount(g.files, withNames) }));
  }
  return out;
}

function changesAnswer(c, withNames) {
  const ch = c.changes;
  const out = { relation: ch.relation };
  if (ch.here) out.here = sideRecord(ch.here, withNames);
  if (ch.live) out.live = sideRecord(ch.live, withNames);
  if (ch.relation === 'same') out.note = 'This computer and Live hold the same work (demo).';
  return out;
}

// What a running company prints now and then: requests, and now and again one that goes wrong.
const TICK_MS = 6 * 1000;
const REQUESTS = ['/', '/studio', '/orders', '/api/health'];

function tickLine(n) {
  if (n % 11 === 5) return 'POST /orders 500 in 41 ms: Error: the payment check failed (simulated)';
  if (n % 17 === 9) return 'Mail relay refused a receipt; it is sent again in a minute (simulated)';
  const page = REQUESTS[n % REQUESTS.length];
  return `GET ${page} 200 in ${3 + (n % 9)} ms (simulated request)`;
}

// The stored history plus the lines of the last ten minutes a running company printed.
function logLines(c, now, count) {
  settle(c, now);
  const entries = c.log.map((e) => ({ at: e.at, text: e.text }));
  if (c.phase === 'running') {
    const from = Math.max(c.since + TICK_MS, now - 10 * 60 * 1000);
    for (let t = Math.ceil(from / TICK_MS) * TICK_MS; t <= now; t += TICK_MS) {
      entries.push({ at: t, text: tickLine(Math.floor(t / TICK_MS)) });
    }
  }
  entries.sort((a, b) => a.at - b.at);
  return entries.slice(-count).map((e) => `${logTime(e.at)}  ${e.text}`);
}

// The developer's sources the status names: a simulated folder in the demo's own state folder.
const SOURCES_VERSION = '1.5.0-dev.3';

function sourcesFields(dir) {
  return { frame: dir, frameVersion: SOURCES_VERSION };
}

function helpAnswer(c, supportDir, now) {
  settle(c, now);
  const what = c.phase === 'problem' && c.problem
    ? `Its last start failed: ${c.problem}`
    : `It is ${c.phase} on this computer.`;
  const brief = `${c.name} is a simulated company of the Quorvane demo engine, version ${c.installed}. ${what} `
    + 'There is no code behind it: this brief only shows how a hand-off to a coding agent looks.';
  fs.mkdirSync(supportDir, { recursive: true, mode: 0o700 });
  const file = path.join(supportDir, `${c.id}.md`);
  fs.writeFileSync(file, `# ${c.name} (demo)\n\n${brief}\n\n## Last log lines\n\n`
    + `${logLines(c, now, 20).map((l) => `    ${l}`).join('\n')}\n`);
  return { file, brief };
}

module.exports = {
  placesAnswer, versionsAnswer, changesAnswer, logLines, helpAnswer, sourcesFields, TICK_MS,
};
