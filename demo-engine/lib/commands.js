'use strict';
// The command table: each command word, what it takes and what it answers.

const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { setTimeout: sleep } = require('node:timers/promises');
const store = require('./store');
const company = require('./company');
const pages = require('./pages');
const servers = require('./servers');
const setup = require('./setup');
const access = require('./access');
const settings = require('./settings');
const fs = require('node:fs');
const streams = require('./streams');
const tries = require('./tries');
const { stepMs } = require('./seed');
const { DemoError, knowsPhrase, quoted } = require('./words');

const { findCompany } = company;
const STREAMED = Symbol('streamed');
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

function takes(word, args, count) {
  if (args.length > count) throw new DemoError(`${word} does not take ${quoted(args[count])}.`);
}

// Splits the words after the first `fixed` ones into known options, refusing anything else.
function options(word, args, fixed, known) {
  const seen = {};
  for (let i = fixed; i < args.length; i += 1) {
    const name = args[i];
    if (!Object.prototype.hasOwnProperty.call(known, name)) throw new DemoError(`${word} does not take ${quoted(name)}.`);
    if (known[name]) {
      if (i + 1 >= args.length) throw new DemoError(`${word} ${name} needs a value after it.`);
      seen[name] = args[i + 1];
      i += 1;
    } else {
      seen[name] = true;
    }
  }
  return seen;
}

function statusAnswer(now) {
  const state = store.load(now);
  const answer = {
    v: 1,
    quickLookAllowed: state.quickLook,
    companies: state.companies.map((c) => company.companyRecord(c, now)),
    oldCopies: [],
    servers: state.servers.map(servers.serverLine),
    registrationProblems: [],
  };
  // No choice made: the demo's own sources; "frame none" leaves none.
  if (state.frame === undefined) {
    Object.assign(answer, pages.sourcesFields(store.sourcesDir()));
  } else if (state.frame) {
    answer.frame = state.frame;
    const version = settings.frameVersion(state.frame);
    if (version !== undefined) answer.frameVersion = version;
  }
  return answer;
}

// A change of one company, saved, answered with its new record.
function changeCompany(now, id, change) {
  return store.update(now, (state) => {
    const c = findCompany(state, id);
    change(c);
    return company.companyRecord(c, now);
  });
}

function readCompany(now, id) {
  return findCompany(store.load(now), id);
}

function open(now, args) {
  const [id, target] = args;
  options('open', args, 2, { '--hand-back': false });
  const c = readCompany(now, id);
  company.settle(c, now);
  if (target === 'folder') return { ok: true, url: pathToFileURL(c.dir || store.companyDir(c.id)).href };
  if (target === 'studio' || target === 'app') {
    if (c.phase === 'running') {
      const port = target === 'studio' ? c.ports.studio : c.ports.app;
      return { ok: true, url: `http://127.0.0.1:${port}/` };
    }
    if (c.phase === 'starting') throw new DemoError(`${c.name} is still starting. Open it once it runs.`);
    if (c.phase === 'problem') throw new DemoError(`${c.name} did not start. Try again, then open it.`);
    throw new DemoError(`${c.name} is not running. Start it, then open it.`);
  }
  if (target === 'claude') throw new DemoError(`The demo engine has no coding agent to open for ${c.name}.`);
  if (target === 'test-data') throw new DemoError(`${c.name} keeps no test data on this computer.`);
  if (target === undefined) throw new DemoError('open needs a company id and what to open.');
  throw new DemoError(`The demo engine cannot open ${quoted(target)}.`);
}

function log(now, args) {
  const opts = options('log', args, 1, { '--lines': true });
  let count = 300;
  if (opts['--lines'] !== undefined) {
    if (!/^\d{1,5}$/.test(opts['--lines']) || Number(opts['--lines']) < 1) {
      throw new DemoError('log --lines needs a whole number of lines.');
    }
    count = Number(opts['--lines']);
  }
  return { lines: pages.logLines(readCompany(now, args[0]), now, count) };
}

function tryChange(now, args) {
  if (args[0] === '--quick-look') {
    takes('try-change --quick-look', args, 2);
    if (args[1] !== 'on' && args[1] !== 'off') throw new DemoError('try-change --quick-look takes on or off.');
    const on = args[1] === 'on';
    return store.update(now, (state) => {
      state.quickLook = on;
      return { quickLook: on };
    });
  }
  const opts = options('try-change', args, 1, {
    '--status': false, '--stop': false, '--folder': true, '--way': true, '--data': true,
  });
  readCompany(now, args[0]);
  if (opts['--folder'] !== undefined || opts['--way'] !== undefined) {
    if (opts['--folder'] === undefined || opts['--way'] === undefined) throw new DemoError('try-change needs --folder and --way together.');
    return streamed(() => tries.quickLook(store, now, args[0], opts));
  }
  if (opts['--stop']) return tries.stop(store, now, args[0]);
  if (!opts['--status']) throw new DemoError('try-change needs --status, --stop or a folder to try.');
  return tries.status(store, now, args[0]);
}

function deviceCompany(now, id) {
  const c = readCompany(now, id);
  if (!c.deviceAccess) throw new DemoError(`${c.name} does not use this computer’s access to Live.`);
  return c;
}

// The device access of a demo company: in force unless its state says otherwise. A request
// waits on the demo's confirmation page, an address under .invalid that no browser reaches.
function accessOf(c) {
  return c.access || 'ready';
}

function confirmationPage(c, key) {
  return `https://${c.id}.invalid/device-access/confirm?request=${key}`;
}

function localRequest(now, args) {
  const c = deviceCompany(now, args[0]);
  if (args.length === 3) {
    if (args[1] !== 'user-verification' && args[1] !== 'device-possession') {
      throw new DemoError(`The demo engine knows no device profile ${quoted(args[1])}.`);
    }
    if (!UUID.test(args[2])) throw new DemoError('local-request needs the key id as a lower-case UUID.');
  } else {
    takes('local-request', args, 1);
  }
  if (accessOf(c) === 'ready') {
    throw new DemoError(`This computer’s access to the Live of ${c.name} is in force already; there is nothing to request.`);
  }
  return store.update(now, (state) => {
    const d = state.companies.find((x) => x.id === c.id);
    if (args.length === 3) d.accessRequest = { profile: args[1], key: args[2] };
    if (!d.accessRequest) throw new DemoError(`${c.name} has no request to continue; make a new one.`);
    d.access = 'awaiting_confirmation';
    return { authorizeUrl: confirmationPage(d, d.accessRequest.key) };
  });
}

async function serverSurvey(now, args) {
  takes('server-survey', args, 1);
  servers.findServer(store.load(now), args[0]);
  await sleep(stepMs());
  const end = Date.now();
  return store.update(end, (state) => {
    const s = servers.findServer(state, args[0]);
    s.surveyedAt = end;
    return servers.detail(s);
  });
}

async function streamed(work) {
  await work();
  return STREAMED;
}

const COMMANDS = new Map([
  ['status', (now, args) => { takes('status', args, 0); return statusAnswer(now); }],
  ['start', (now, args) => {
    const opts = options('start', args, 1, { '--fresh': false });
    return changeCompany(now, args[0], (c) => {
      setup.refuseUnprepared(c);
      company.start(c, now, Boolean(opts['--fresh']));
    });
  }],
  ['stop', (now, args) => { takes('stop', args, 1); return changeCompany(now, args[0], (c) => company.stop(c, now)); }],
  ['dismiss', (now, args) => { takes('dismiss', args, 1); return changeCompany(now, args[0], (c) => company.dismiss(c, now)); }],
  ['mode', (now, args) => {
    takes('mode', args, 2);
    return changeCompany(now, args[0], (c) => company.setMode(c, now, args[1]));
  }],
  ['local-start', (now, args) => {
    takes('local-start', args, 1);
    const record = changeCompany(now, args[0], (c) => company.localStart(c, now));
    return { state: record.state };
  }],
  ['open', open],
  ['log', log],
  ['help', (now, args) => {
    options('help', args, 1, { '--version': true });
    const c = readCompany(now, args[0]);
    return pages.helpAnswer(c, path.join(store.stateDir(), 'support'), now);
  }],
  ['places', (now, args) => { takes('places', args, 1); return pages.placesAnswer(readCompany(now, args[0]), now); }],
  ['versions', (now, args) => {
    options('versions', args, 1, { '--live': true });
    return pages.versionsAnswer(readCompany(now, args[0]));
  }],
  ['changes', (now, args) => {
    const opts = options('changes', args, 1, { '--files': false });
    return pages.changesAnswer(readCompany(now, args[0]), Boolean(opts['--files']));
  }],
  ['frame-folders', (now, args) => {
    takes('frame-folders', args, 1);
    if (args.length === 0) return tries.ownFolders(store, now);
    return tries.liveFolders(store, now, args[0]);
  }],
  ['open-frame', (now, args) => {
    takes('open-frame', args, 1);
    if (args[0] !== 'claude' && args[0] !== 'folder') throw new DemoError('open-frame takes claude or folder.');
    throw new DemoError(`The demo engine’s sources are simulated; there is nothing at ${store.sourcesDir()} to open.`);
  }],
  ['try-request', (now, args) => tries.tryRequest(store, now, args)],
  ['company-test-try', (now, args) => { takes('company-test-try', args, 1); return tries.companyTest(store, now, args[0]); }],
  ['test-room-recovery-target', (now, args) => { takes('test-room-recovery-target', args, 0); return tries.recoveryTarget(); }],
  ['try-change', tryChange],
  ['publish-live', (now, args) => {
    const opts = options('publish-live', args, 1, { '--dry-run': false });
    return streamed(() => (opts['--dry-run'] ? streams.publishDry(store, now, args[0]) : streams.publish(store, now, args[0])));
  }],
  ['get-live', (now, args) => { takes('get-live', args, 1); return streamed(() => streams.getLive(store, now, args[0])); }],
  ['update-live', (now, args) => {
    takes('update-live', args, 2);
    if (args.length < 2) throw new DemoError('update-live needs a company id and a version.');
    return streamed(() => streams.update(store, now, args[0], args[1]));
  }],
  ['revert-live', (now, args) => {
    const opts = options('revert-live', args, 1, { '--dry-run': false, '--lose-data-since-update': false });
    if (opts['--dry-run']) return streamed(() => streams.revertDry(store, now, args[0]));
    if (opts['--lose-data-since-update']) return streamed(() => streams.revert(store, now, args[0]));
    throw new DemoError('revert-live needs --dry-run or --lose-data-since-update.');
  }],
  ['local-status', (now, args) => {
    takes('local-status', args, 1);
    const c = deviceCompany(now, args[0]);
    const reading = { state: accessOf(c), currentProfile: 'device-possession', canDiscover: accessOf(c) !== 'ready' };
    if (c.accessRequest) reading.draftProfile = c.accessRequest.profile;
    return reading;
  }],
  ['local-discover', (now, args) => {
    takes('local-discover', args, 1);
    deviceCompany(now, args[0]);
    return { enabled: true, credentialProfiles: ['device-possession', 'user-verification'] };
  }],
  ['local-request', localRequest],
  ['local-preview-status', access.previewStatus],
  ['local-preview-discover', access.previewDiscover],
  ['local-preview-request', access.previewRequest],
  ['owner-recovery-target', access.ownerRecoveryTarget],
  ['server-show', (now, args) => { takes('server-show', args, 1); return servers.detail(servers.findServer(store.load(now), args[0])); }],
  ['server-now', (now, args) => { takes('server-now', args, 1); servers.findServer(store.load(now), args[0]); return servers.figures(now); }],
  ['server-survey', serverSurvey],
  ['server-apps', (now, args) => { takes('server-apps', args, 1); servers.findServer(store.load(now), args[0]); return servers.apps(now); }],
  ['setup', setup.setup],
  ['clone', setup.clone],
  ['install-node', setup.installNode],
  ['words', (now, args) => { takes('words', args, 1); return servers.keyWords(args[0]); }],
  ['cloudflare-verify', (now, args) => settings.cloudflareVerify(now, args, () => fs.readFileSync(0, 'utf8'))],
  ['remove', (now, args) => {
    takes('remove', args, 1);
    if (args.length < 1) throw new DemoError('remove needs a company id.');
    return store.update(now, (state) => settings.remove(state, now, args[0]));
  }],
  ['frame', (now, args) => {
    takes('frame', args, 1);
    if (args.length < 1) throw new DemoError('frame needs a folder or none.');
    return store.update(now, (state) => settings.frame(state, args[0]));
  }],
]);

const KNOWN = [...COMMANDS.keys()];

function unknownCommand() {
  return { error: knowsPhrase(KNOWN) };
}

module.exports = { COMMANDS, KNOWN, STREAMED, unknownCommand };
