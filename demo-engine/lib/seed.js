'use strict';
// The simulated companies as they stand the first time the demo runs.

const SCHEMA = 1;
const HOUR = 3600 * 1000;
const DAY = 24 * HOUR;

const START_STEPS = ['Checking the folder', 'Preparing the database', 'Starting the app', 'Opening the studio'];
// The first line is the one the launcher shows before the engine reports the start.
const DEVICE_STEPS = [
  'Checking this computer',
  'Reaching Live through this computer’s access',
  'Fetching the company data from Live',
  'Preparing the database',
  'Starting the app',
  'Opening the studio',
];

const DEFAULT_STEP_MS = 1500;

// QUORVANE_DEMO_STEP_MS sets how long one counted step takes (tests make it short).
function stepMs() {
  const text = process.env.QUORVANE_DEMO_STEP_MS;
  if (text && /^\d{1,7}$/.test(text)) return Math.max(1, Number(text));
  return DEFAULT_STEP_MS;
}

function startRecord(now, lines, failAt) {
  return { askedAt: now, stepMs: stepMs(), lines, failAt: failAt || 0, logged: 0 };
}

function liveSide(slug, version, now) {
  return {
    version,
    host: `${slug}.demo.invalid`,
    verifiedAt: now - 20 * 60 * 1000,
  };
}

function company(now, fields) {
  const base = {
    kind: 'company',
    mode: 'release',
    canWorkshop: false,
    startedBy: 'demo',
    deviceAccess: false,
    local: false,
    flaky: false,
    failNext: false,
    problem: null,
    start: null,
    offers: [],
    wayBack: null,
    earlier: [],
    log: [],
  };
  const c = { ...base, ...fields };
  c.log = [{ at: now - 2 * DAY, text: `Demo engine: ${c.name} is a simulated company.` }];
  const last = {
    running: `Running. App on 127.0.0.1:${c.ports.app}, studio on 127.0.0.1:${c.ports.studio} (simulated).`,
    stopped: 'Stopped.',
    problem: 'Start failed at step 3: the demo engine fails every other start of this company.',
  }[c.phase];
  if (last) c.log.push({ at: c.since, text: last });
  return c;
}

// QUORVANE_DEMO_NEW_USER=1 when the state is first made: no companies yet, as a new user has,
// so the first-run setup can be walked.
function newUser() {
  return process.env.QUORVANE_DEMO_NEW_USER === '1';
}

function seedState(now) {
  const companies = newUser() ? [] : [
    company(now, {
      id: 'demo-bakery',
      name: 'Demo Bakery',
      apps: ['shop', 'orders'],
      installed: '1.4.2',
      phase: 'running',
      since: now - 2 * HOUR,
      canWorkshop: true,
      ports: { app: 47101, studio: 47102 },
      earlier: [{ version: '1.4.1', at: now - 9 * DAY }],
      git: { branch: 'main', changed: 3, ahead: 2, behind: 0, remote: 'demo' },
      live: liveSide('bakery', '1.4.2', now),
      changes: {
        relation: 'ahead',
        here: {
          processes: 2,
          files: ['menu/prices.json', 'menu/opening-hours.md', 'orders/receipt.html'],
          since: now - 3 * DAY,
          latest: now - 40 * 60 * 1000,
          by: 'You',
          summary: 'A new price list and the winter opening hours',
          groups: [
            { code: 'menu', name: 'Menu', kind: 'changed', files: ['menu/prices.json', 'menu/opening-hours.md'] },
            { code: 'orders', name: 'Orders', kind: 'changed', files: ['orders/receipt.html'] },
          ],
        },
      },
      commitMessage: 'Demo: new price list and winter opening hours',
    }),
    company(now, {
      id: 'demo-bookshop',
      name: 'Demo Bookshop',
      apps: ['shop'],
      installed: '1.4.2',
      phase: 'stopped',
      since: now - DAY,
      canWorkshop: true,
      ports: { app: 47111, studio: 47112 },
      git: { branch: 'main', changed: 0, ahead: 0, behind: 0, remote: 'demo' },
      live: liveSide('bookshop', '1.4.2', now),
      offers: [{
        version: '1.5.0',
        note: 'Demo release: a reading-list page for customers',
        runs: 'live-first',
        createdAt: now - 2 * DAY,
      }],
      changes: { relation: 'same' },
    }),
    company(now, {
      id: 'demo-garden',
      name: 'Demo Garden Centre',
      apps: ['shop', 'plants'],
      installed: '1.4.1',
      phase: 'problem',
      since: now - 10 * 60 * 1000,
      flaky: true,
      problem: 'The demo engine failed this start on purpose, so you can see a failed start. '
        + 'Try again: the next start works.',
      ports: { app: 47121, studio: 47122 },
      git: { branch: 'main', changed: 0, ahead: 0, behind: 1, remote: 'demo' },
      live: liveSide('garden', '1.4.1', now),
      // An update that always stops at its trial install, to show how a failed update looks.
      offers: [{
        version: '1.4.2',
        note: 'Demo release that fails its checks on purpose',
        runs: 'live-first',
        createdAt: now - 3 * DAY,
        fails: true,
      }],
      changes: {
        relation: 'behind',
        live: {
          processes: 1,
          files: ['plants/care-guide.md', 'plants/catalogue.json'],
          since: now - DAY,
          latest: now - 5 * HOUR,
          by: 'Ana (demo)',
          summary: 'Plant care pages written on Live',
          groups: [{ code: 'plants', name: 'Plants', kind: 'changed', files: ['plants/care-guide.md', 'plants/catalogue.json'] }],
        },
      },
    }),
    company(now, {
      id: 'demo-eye-clinic',
      name: 'Demo Eye Clinic',
      apps: ['appointments'],
      installed: '1.4.2',
      phase: 'starting',
      since: now,
      deviceAccess: true,
      // Its access has run out, so the connect flow can be walked with the demo.
      access: 'expired',
      local: true,
      start: startRecord(now, DEVICE_STEPS),
      ports: { app: 47131, studio: 47132 },
      git: { branch: 'main', changed: 0, ahead: 0, behind: 0, remote: 'demo' },
      live: liveSide('eye-clinic', '1.4.2', now),
      changes: { relation: 'same' },
    }),
  ];
  const servers = [{
    id: 'demo-server',
    name: 'Demo server',
    host: 'demo-server.invalid',
    user: 'demo',
    surveyedAt: now - 3 * DAY,
    gateUser: 'gate',
  }];
  return { schema: SCHEMA, createdAt: now, quickLook: false, companies, servers };
}

module.exports = { SCHEMA, START_STEPS, DEVICE_STEPS, seedState, startRecord, stepMs };
