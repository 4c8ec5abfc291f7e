'use strict';
// The demo's own pages: while a company runs, its app and studio addresses and its Live address
// answer on 127.0.0.1 with a small page that names the company and the place, so that opening
// them shows something. Every engine run is short, so one detached process serves the pages; it
// follows the state file and ends itself once no company runs or starts, or the state is gone.
//
// Run as `node site.js` by the engine (see ensure below); it takes its state folder from the
// same HOME and XDG_STATE_HOME as the engine.

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { stateDir, statePath } = require('./store');
const { settle } = require('./company');

const TICK_MS = 1000;
const HOST = '127.0.0.1';

function pidPath() {
  return path.join(stateDir(), 'site.pid');
}

// Live of the demo answers beside the company's own two ports (ports are handed out ten apart).
function livePort(c) {
  return c.ports.app + 2;
}

// The state as it stands, without making one: undefined when there is none or it cannot be read.
function readState() {
  try {
    const state = JSON.parse(fs.readFileSync(statePath(), 'utf8'));
    return state && Array.isArray(state.companies) ? state : undefined;
  } catch (_) {
    return undefined;
  }
}

function validPort(port) {
  return Number.isInteger(port) && port > 0 && port < 65536;
}

// What should answer now: port → { company name, place }. The copy is settled, never saved.
function wanted(state, now) {
  const out = new Map();
  let busy = false;
  for (const c of state.companies) {
    if (!c || !c.ports) continue;
    settle(c, now);
    if (c.phase === 'starting') busy = true;
    if (c.phase !== 'running') continue;
    busy = true;
    const places = [[c.ports.app, 'app'], [c.ports.studio, 'studio'], [livePort(c), 'Live']];
    for (const [port, place] of places) {
      if (validPort(port) && !out.has(port)) out.set(port, { name: String(c.name), id: String(c.id), place });
    }
  }
  return { ports: out, busy };
}

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (ch) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[ch]));
}

function pageText(what) {
  const name = escapeHtml(what.name);
  const place = what.place === 'Live' ? 'Live' : `the ${what.place}`;
  const title = `${name} · ${what.place.charAt(0).toUpperCase()}${what.place.slice(1)}`;
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>${title}</title>
<style>body{font:16px/1.5 sans-serif;margin:4em auto;max-width:36em;padding:0 1em;color:#1b1d24}
h1{font-size:1.6em;margin-bottom:.2em}p{color:#555}</style></head>
<body><h1>${name}</h1><p>This is ${place} of ${name}, a simulated company of the Quorvane demo engine.
Nothing here is real: the demo engine answers with this page while ${name} runs.</p></body></html>
`;
}

function answer(request, response, what) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain; charset=utf-8' });
    response.end('The demo page only answers GET.\n');
    return;
  }
  const body = Buffer.from(pageText(what), 'utf8');
  response.writeHead(200, {
    'Content-Type': 'text/html; charset=utf-8',
    'Content-Length': body.length,
    'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'",
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-store',
  });
  response.end(request.method === 'HEAD' ? undefined : body);
}

function ownsPidFile() {
  try {
    return Number(fs.readFileSync(pidPath(), 'utf8').trim()) === process.pid;
  } catch (_) {
    return false;
  }
}

// Whether a process of this site is alive for the state: the pid file names a live process that
// runs this file.
function siteAlive() {
  let pid;
  try {
    pid = Number(fs.readFileSync(pidPath(), 'utf8').trim());
  } catch (_) {
    return false;
  }
  if (!Number.isInteger(pid) || pid <= 0) return false;
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').some((arg) => arg.endsWith('site.js'));
  } catch (_) {
    return false;
  }
}

function serve() {
  if (siteAlive()) return;
  const file = pidPath();
  try {
    const tmp = `${file}.${process.pid}.tmp`;
    fs.writeFileSync(tmp, `${process.pid}\n`, { mode: 0o600 });
    fs.renameSync(tmp, file);
  } catch (_) {
    return;
  }
  const servers = new Map(); // port → { server, what }

  function close(port) {
    const one = servers.get(port);
    servers.delete(port);
    if (one && one.server) {
      one.server.close();
      one.server.closeAllConnections();
    }
  }

  function finish() {
    for (const port of [...servers.keys()]) close(port);
    if (ownsPidFile()) {
      try { fs.unlinkSync(file); } catch (_) { /* gone with the state */ }
    }
    process.exit(0);
  }

  function tick() {
    const state = readState();
    // Another site took over (two engine runs raced), or the demo's state was removed.
    if (!state || !ownsPidFile()) return finish();
    const { ports, busy } = wanted(state, Date.now());
    if (!busy) return finish();
    for (const port of [...servers.keys()]) {
      const now = ports.get(port);
      const was = servers.get(port).what;
      if (!now || now.id !== was.id || now.place !== was.place) close(port);
    }
    for (const [port, what] of ports) {
      if (servers.has(port)) continue;
      const entry = { server: null, what };
      const server = http.createServer((request, response) => answer(request, response, entry.what));
      server.keepAliveTimeout = 2000;
      // A port that something else holds is tried again on a later tick.
      server.on('error', () => {
        if (servers.get(port) === entry) servers.delete(port);
        server.close();
      });
      server.listen(port, HOST, () => { entry.server = server; });
      entry.server = server;
      servers.set(port, entry);
    }
    return undefined;
  }

  process.on('SIGTERM', finish);
  process.on('SIGINT', finish);
  tick();
  setInterval(tick, TICK_MS);
}

// Called after every engine run: starts the site when a company runs or starts and none serves.
// QUORVANE_DEMO_SITE=off leaves the pages out.
function ensure(now) {
  if (process.env.QUORVANE_DEMO_SITE === 'off') return;
  const state = readState();
  if (!state || !wanted(state, now).busy || siteAlive()) return;
  try {
    const child = spawn(process.execPath, [__filename], {
      cwd: stateDir(), detached: true, stdio: 'ignore', env: process.env,
    });
    child.on('error', () => {});
    child.unref();
  } catch (_) { /* the pages are a nicety; the command's answer stands */ }
}

if (require.main === module) serve();

module.exports = { ensure, livePort, pageText };
