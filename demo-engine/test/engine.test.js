'use strict';
// Runs the demo engine as the launcher does (node bin.js <words…>, one process per command) in a
// private home, and reads its answers as the launcher's strict records.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { check, Records } = require('./records');

const BIN = path.join(__dirname, '..', 'bin.js');
const STEP_MS = 400;

const homes = [];
function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-demo-test-'));
  homes.push(home);
  return home;
}
test.after(() => {
  for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
});

function envFor(home, extra = {}) {
  return { PATH: process.env.PATH || '/usr/bin:/bin', HOME: home, QUORVANE_DEMO_STEP_MS: String(STEP_MS), ...extra };
}

function run(home, words, extra) {
  const out = spawnSync(process.execPath, [BIN, ...words], { cwd: home, env: envFor(home, extra), encoding: 'utf8' });
  assert.equal(out.status, 0, `${words.join(' ')} exited with ${out.status}: ${out.stderr}`);
  return out.stdout;
}

function call(home, words, extra) {
  const text = run(home, words, extra);
  assert.ok(text.endsWith('\n'), `${words.join(' ')} answers one line`);
  return JSON.parse(text);
}

// The same, without waiting for each process before the next one starts.
function callSoon(home, words) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [BIN, ...words], { cwd: home, env: envFor(home) });
    let text = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => { text += chunk; });
    child.on('error', reject);
    child.on('close', () => {
      try {
        resolve(JSON.parse(text));
      } catch (err) {
        reject(new Error(`${words.join(' ')} answered ${JSON.stringify(text)}`));
      }
    });
  });
}

function lines(home, words) {
  return run(home, words).split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
}

function decodes(value, record, words) {
  assert.deepEqual(check(value, Records[record]), [], `${words.join(' ')} as ${record}`);
}

function company(home, id, extra) {
  return call(home, ['status'], extra).companies.find((c) => c.id === id);
}

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// The launcher's reading of the phrase: the words after "tavrel knows ".
function knownWords(text) {
  assert.ok(text.startsWith('tavrel knows '), text);
  return text.slice('tavrel knows '.length).replace(/^[. ]+|[. ]+$/g, '').replaceAll(' and ', ', ')
    .split(', ').map((w) => w.trim());
}

const ANSWERS = [
  [['status'], 'ControlStatus'],
  [['start', 'demo-bookshop'], 'Company'],
  [['start', 'demo-bookshop', '--fresh'], 'Company'],
  [['stop', 'demo-bookshop'], 'Company'],
  [['dismiss', 'demo-garden'], 'Company'],
  [['mode', 'demo-bakery', 'release'], 'Company'],
  [['local-start', 'demo-eye-clinic'], 'LocalStartAnswer'],
  [['open', 'demo-bakery', 'studio', '--hand-back'], 'OpenAnswer'],
  [['open', 'demo-bakery', 'folder', '--hand-back'], 'OpenAnswer'],
  [['log', 'demo-bakery', '--lines', '300'], 'LogLines'],
  [['help', 'demo-garden', '--version', '1.4.1'], 'HelpAnswer'],
  [['places', 'demo-bakery'], 'PlacesAnswer'],
  [['versions', 'demo-bookshop', '--live', '1.4.2'], 'VersionChoices'],
  [['versions', 'demo-eye-clinic'], 'VersionChoices'],
  [['changes', 'demo-bakery'], 'ChangesAnswer'],
  [['changes', 'demo-garden', '--files'], 'ChangesAnswer'],
  [['frame-folders', 'demo-bakery'], 'LiveFolders'],
  [['open-frame', 'folder'], 'EngineError'],
  [['try-change', 'demo-bakery', '--status'], 'TrialStatus'],
  [['try-change', 'demo-bakery', '--stop'], 'TrialStatus'],
  [['try-change', '--quick-look', 'on'], 'QuickLook'],
  [['local-status', 'demo-eye-clinic'], 'LocalAccessReading'],
  [['local-discover', 'demo-eye-clinic'], 'LocalOffer'],
  [['local-preview-status', 'demo-bakery'], 'LocalAccessReading'],
  [['local-preview-discover', 'demo-bakery'], 'LocalOffer'],
  [['owner-recovery-target', 'demo-bakery'], 'OwnerPasswordRecoveryTarget'],
  [['server-show', 'demo-server'], 'ServerDetailData'],
  [['server-survey', 'demo-server'], 'ServerDetailData'],
  [['server-now', 'demo-server'], 'ServerNowData'],
  [['server-apps', 'demo-server'], 'AppsView'],
  [['words', 'ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDemoKeyOnlyForTheWordsAnswer0000000000 x'], 'KeyWords'],
  [['setup'], 'SetupChecks'],
  [['clone', 'https://github.com/demo/corner-cafe'], 'ClonedFolder'],
  [['install-node'], 'InstallNode'],
  // Without a token on standard input the check is refused; settings.test.js checks tokens.
  [['cloudflare-verify'], 'EngineError'],
  [['frame', 'none'], 'FrameAnswer'],
  [['remove', 'demo-bookshop'], 'RemoveAnswer'],
];

test('every answered command decodes strictly into its record', () => {
  const home = makeHome();
  for (const [words, record] of ANSWERS) decodes(call(home, words), record, words);
  // Every word the engine says it knows is answered somewhere in this table or as a stream.
  const streamed = ['publish-live', 'get-live', 'update-live', 'revert-live', 'local-request', 'local-preview-request'];
  const known = knownWords(call(home, ['which-commands']).error);
  // The commands of trying a change are walked through in tries.test.js.
  const tries = ['try-request', 'company-test-try', 'test-room-recovery-target'];
  const covered = new Set([...ANSWERS.map(([w]) => w[0]), ...streamed, ...tries]);
  assert.deepEqual(known.filter((w) => !covered.has(w)), []);
});

test('the status answer holds companies in every state and one reaching Live through the device access', () => {
  const home = makeHome();
  const status = call(home, ['status']);
  const states = new Set(status.companies.map((c) => c.state));
  for (const s of ['stopped', 'running', 'starting', 'problem']) assert.ok(states.has(s), s);
  const device = status.companies.filter((c) => c.companyDataOnly === true && c.mode !== 'workshop');
  assert.equal(device.length, 1);
  assert.equal(device[0].start.line, 'Checking this computer');
  assert.equal(device[0].start.of, 6);
  assert.equal(call(home, ['local-status', device[0].id]).state, 'expired');
  for (const c of status.companies) assert.match(c.name, /^Demo /);
  assert.match(status.companies.find((c) => c.state === 'problem').problem, /demo engine/);
  assert.match(run(home, ['--version']), /demo engine/);
  // Without a Node.js it knows, the launcher runs the script through /usr/bin/env.
  fs.accessSync(BIN, fs.constants.X_OK);
  assert.match(fs.readFileSync(BIN, 'utf8'), /^#!\/usr\/bin\/env node\n/);
});

test('a start counts its steps with the clock and then runs', async () => {
  const home = makeHome();
  // Each look is a Node.js process; on a loaded machine one can take longer than a step, so the
  // step is made long enough to be seen several times.
  const t = Date.now();
  call(home, ['status']);
  const stepMs = Math.max(STEP_MS, 3 * (Date.now() - t));
  const extra = { QUORVANE_DEMO_STEP_MS: String(stepMs) };
  const before = Date.now();
  const asked = call(home, ['start', 'demo-bookshop'], extra);
  const after = Date.now();
  assert.equal(asked.state, 'starting');
  const seen = [];
  for (;;) {
    const t0 = Date.now();
    const c = company(home, 'demo-bookshop', extra);
    const t1 = Date.now();
    if (c.state !== 'starting') {
      assert.equal(c.state, 'running');
      assert.equal(c.start, undefined, 'a running company carries no start progress');
      break;
    }
    assert.equal(c.start.of, 4);
    const low = Math.floor((t0 - after) / stepMs) + 1;
    const high = Math.floor((t1 - before) / stepMs) + 1;
    assert.ok(c.start.step >= low && c.start.step <= high, `step ${c.start.step} not within ${low}..${high}`);
    assert.ok(c.start.line.length > 0);
    seen.push(c.start.step);
    assert.ok(Date.now() - before < 10 * stepMs, 'the start ends');
    await sleep(stepMs / 4);
  }
  assert.ok(new Set(seen).size >= 3, `steps seen: ${seen}`);
  assert.deepEqual(seen, [...seen].sort((a, b) => a - b));
  const log = call(home, ['log', 'demo-bookshop', '--lines', '300']).lines;
  assert.ok(log.some((l) => l.includes('Step 1 of 4')) && log.some((l) => l.includes('Running')), log.join('\n'));
});

test('a device access request waits on the demo confirmation page', () => {
  const home = makeHome();
  const key = '0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b';
  assert.match(call(home, ['local-request', 'demo-eye-clinic']).error, /no request to continue/);
  const staged = call(home, ['local-request', 'demo-eye-clinic', 'device-possession', key]);
  decodes(staged, 'LocalStaged', ['local-request']);
  assert.equal(staged.authorizeUrl, `https://demo-eye-clinic.invalid/device-access/confirm?request=${key}`);
  const reading = call(home, ['local-status', 'demo-eye-clinic']);
  assert.equal(reading.state, 'awaiting_confirmation');
  assert.equal(reading.draftProfile, 'device-possession');
  assert.deepEqual(call(home, ['local-request', 'demo-eye-clinic']), staged);
  assert.match(call(home, ['local-request', 'demo-bakery']).error, /does not use/);
});

test('stop, start, dismiss and local-start move the companies between their states', async () => {
  const home = makeHome();
  const table = [
    [['stop', 'demo-bakery'], 'stopped'],
    [['stop', 'demo-bakery'], 'stopped'],
    [['dismiss', 'demo-bakery'], 'stopped'],
    [['start', 'demo-bakery'], 'starting'],
    [['start', 'demo-bakery'], 'starting'],
    [['stop', 'demo-bakery'], 'stopped'],
    [['dismiss', 'demo-garden'], 'stopped'],
    [['stop', 'demo-eye-clinic'], 'stopped'],
  ];
  // These starts must still be under way when looked at, however slow the machine.
  const slow = { QUORVANE_DEMO_STEP_MS: '600000' };
  for (const [words, state] of table) {
    assert.equal(call(home, words, slow).state, state, words.join(' '));
    assert.equal(company(home, words[1]).state, state, `status after ${words.join(' ')}`);
  }
  assert.deepEqual(call(home, ['local-start', 'demo-eye-clinic']), { state: 'starting' });
  assert.match(call(home, ['local-start', 'demo-bakery']).error, /start/);

  // The garden centre fails every other start: after a dismiss its start works, the next fails.
  call(home, ['start', 'demo-garden']);
  await sleep(5 * STEP_MS);
  assert.equal(company(home, 'demo-garden').state, 'running');
  call(home, ['stop', 'demo-garden']);
  call(home, ['start', 'demo-garden']);
  await sleep(5 * STEP_MS);
  const failed = company(home, 'demo-garden');
  assert.equal(failed.state, 'problem');
  assert.match(failed.problem, /demo engine/);
  assert.match(call(home, ['open', 'demo-garden', 'studio', '--hand-back']).error, /did not start/);
  // A start without a dismiss begins again from the failed one.
  assert.equal(call(home, ['start', 'demo-garden']).state, 'starting');
});

test('open answers a local studio address only for a running company', () => {
  const home = makeHome();
  const opened = call(home, ['open', 'demo-bakery', 'studio', '--hand-back']);
  assert.equal(opened.ok, true);
  assert.match(opened.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  assert.match(call(home, ['open', 'demo-bookshop', 'studio', '--hand-back']).error, /not running/);
  assert.match(call(home, ['open', 'demo-bakery', 'somewhere', '--hand-back']).error, /cannot open/);
  const folder = new URL(call(home, ['open', 'demo-bakery', 'folder', '--hand-back']).url);
  assert.ok(fs.statSync(folder.pathname).isDirectory());
});

test('commands it does not simulate answer with the unknown-command phrase', () => {
  const home = makeHome();
  const phrase = call(home, ['which-commands']).error;
  assert.match(phrase, /^tavrel knows [a-z-]+(, [a-z-]+)* and [a-z-]+\.$/);
  const known = knownWords(phrase);
  for (const w of ['status', 'start', 'changes', 'publish-live', 'get-live', 'try-change']) assert.ok(known.includes(w), w);
  assert.ok(!known.includes('which-commands'));
  for (const words of [['try-again', '--ask', 'x'], ['frobnicate'], ['__proto__'], ['STATUS']]) {
    assert.deepEqual(call(home, words), { error: phrase }, words.join(' '));
  }
});

test('a bad company or server id gets an error, and nothing is written outside the state folder', async () => {
  const home = makeHome();
  call(home, ['status']);
  const ids = ['no-such-company', '../../etc/passwd', '__proto__', 'constructor', '', '--fresh'];
  const commands = ['start', 'stop', 'dismiss', 'local-start', 'log', 'help', 'places', 'versions', 'changes',
    'local-status', 'local-discover', 'local-request', 'publish-live', 'get-live', 'server-show', 'server-now', 'server-apps'];
  const cases = commands.flatMap((word) => [[word], ...ids.map((id) => [word, id])]);
  const answers = [];
  for (let i = 0; i < cases.length; i += 8) {
    answers.push(...await Promise.all(cases.slice(i, i + 8).map((words) => callSoon(home, words))));
  }
  cases.forEach((words, i) => decodes(answers[i], 'EngineError', words));
  decodes(call(home, ['open', 'nope', 'studio', '--hand-back']), 'EngineError', ['open']);
  decodes(call(home, ['update-live', '../x', '1.5.0']), 'EngineError', ['update-live']);
  decodes(call(home, ['status', 'extra']), 'EngineError', ['status', 'extra']);
  decodes(call(home, ['log', 'demo-bakery', '--lines', 'many']), 'EngineError', ['log', '--lines']);
  decodes(call(home, ['mode', 'demo-bakery', 'party']), 'EngineError', ['mode']);
  assert.deepEqual(fs.readdirSync(home), ['.local']);
  assert.deepEqual(fs.readdirSync(path.join(home, '.local')), ['state']);
  assert.deepEqual(fs.readdirSync(path.join(home, '.local', 'state')), ['quorvane-demo']);
});

test('the state lives in XDG_STATE_HOME when it is absolute, and an unreadable file is kept aside', () => {
  const home = makeHome();
  const xdg = path.join(home, 'xdg-state');
  call(home, ['stop', 'demo-bakery'], { XDG_STATE_HOME: xdg });
  assert.ok(fs.existsSync(path.join(xdg, 'quorvane-demo', 'state.json')));
  assert.ok(!fs.existsSync(path.join(home, '.local')));
  assert.equal(company(home, 'demo-bakery').state, 'running', 'a relative or missing XDG_STATE_HOME means ~/.local/state');
  call(home, ['status'], { XDG_STATE_HOME: 'relative/state' });
  assert.ok(!fs.existsSync(path.join(home, 'relative')));

  const file = path.join(home, '.local', 'state', 'quorvane-demo', 'state.json');
  fs.writeFileSync(file, '{ not json');
  decodes(call(home, ['status']), 'ControlStatus', ['status']);
  const kept = fs.readdirSync(path.dirname(file)).filter((n) => n.startsWith('state.json.unreadable-'));
  assert.equal(kept.length, 1);
  assert.equal(fs.readFileSync(path.join(path.dirname(file), kept[0]), 'utf8'), '{ not json');
});

test('commands run at the same time lose no change', async () => {
  const home = makeHome();
  call(home, ['status']);
  const words = [['stop', 'demo-bakery'], ['start', 'demo-bookshop'], ['dismiss', 'demo-garden'], ['stop', 'demo-eye-clinic'],
    ['try-change', '--quick-look', 'on'], ['status'], ['status'], ['log', 'demo-bakery']];
  await Promise.all(words.map((w) => new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [BIN, ...w], { cwd: home, env: envFor(home) });
    child.stdout.resume();
    child.on('error', reject);
    child.on('close', resolve);
  })));
  const status = call(home, ['status']);
  const state = Object.fromEntries(status.companies.map((c) => [c.id, c.state]));
  assert.deepEqual(state, {
    'demo-bakery': 'stopped', 'demo-bookshop': 'starting', 'demo-garden': 'stopped', 'demo-eye-clinic': 'stopped',
  });
  assert.equal(status.quickLookAllowed, true);
});

// Reads a streamed command line by line with the time each line arrived.
function stream(home, words, stopAfter) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [BIN, ...words], { cwd: home, env: envFor(home) });
    const got = [];
    let rest = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      rest += chunk;
      let at;
      while ((at = rest.indexOf('\n')) >= 0) {
        got.push({ line: JSON.parse(rest.slice(0, at)), at: Date.now() });
        rest = rest.slice(at + 1);
        if (stopAfter && got.length === stopAfter) child.kill('SIGTERM');
      }
    });
    child.on('error', reject);
    child.on('close', () => resolve(got));
  });
}

test('publishing streams its steps over time, ends with a result, and opens the way back', async () => {
  const home = makeHome();
  const dry = lines(home, ['publish-live', 'demo-bakery', '--dry-run']);
  dry.forEach((l) => decodes(l, 'StreamLine', ['publish-live --dry-run']));
  assert.equal(dry.at(-1).kind, 'result');
  assert.equal(dry.at(-1).ok, true);
  assert.ok(dry.at(-1).committed.message.length > 0);

  const got = await stream(home, ['publish-live', 'demo-bakery']);
  got.forEach(({ line }) => decodes(line, 'StreamLine', ['publish-live']));
  const steps = got.filter(({ line }) => line.kind === 'step');
  assert.ok(steps.length >= 4);
  for (const { line } of steps) assert.ok(line.step && line.state && line.line, JSON.stringify(line));
  assert.ok(got.at(-1).at - got[0].at >= STEP_MS, 'the lines come over time');
  const result = got.at(-1).line;
  assert.equal(result.kind, 'result');
  assert.equal(result.ok, true);
  assert.equal(result.from.version, result.to.version);
  assert.ok(result.wayBack.sentence.length > 0);

  assert.equal(call(home, ['changes', 'demo-bakery']).relation, 'same');
  const back = lines(home, ['revert-live', 'demo-bakery', '--dry-run']);
  back.forEach((l) => decodes(l, 'StreamLine', ['revert-live --dry-run']));
  const backResult = back.filter((l) => l.kind === 'result').at(-1);
  assert.equal(backResult.ok, true);
  assert.equal(backResult.from.version, backResult.to.version);
  assert.ok(back.some((l) => l.kind === 'plan' && l.where === 'mac' && l.line));

  const again = lines(home, ['publish-live', 'demo-bakery']);
  assert.equal(again.at(-1).ok, false);
  assert.ok(again.at(-1).reason.length > 0);
});

test('an update moves Live and this computer to the new version, and a stopped run changes nothing', async () => {
  const home = makeHome();
  const stopped = await stream(home, ['update-live', 'demo-bookshop', '1.5.0'], 2);
  assert.ok(stopped.every(({ line }) => line.kind === 'step'));
  assert.equal(company(home, 'demo-bookshop').installed, '1.4.2');

  const got = await stream(home, ['update-live', 'demo-bookshop', '1.5.0']);
  got.forEach(({ line }) => decodes(line, 'StreamLine', ['update-live']));
  const uploads = got.map(({ line }) => line).filter((l) => l.step === 'trial' && l.upload).map((l) => l.upload);
  assert.deepEqual(uploads, ['progress', 'verified']);
  for (const id of ['check', 'commit', 'trial', 'live', 'mac']) assert.ok(got.some(({ line }) => line.step === id), id);
  assert.equal(got.at(-1).line.ok, true);
  assert.equal(company(home, 'demo-bookshop').installed, '1.5.0');
  const choices = call(home, ['versions', 'demo-bookshop']);
  assert.equal(choices.live, '1.5.0');
  assert.ok(choices.choices.every((c) => c.current || c.version !== '1.5.0'));

  const wrong = lines(home, ['update-live', 'demo-bookshop', '9.9.9']);
  decodes(wrong[0], 'EngineError', ['update-live 9.9.9']);
  assert.equal(wrong.at(-1).ok, undefined);

  const taken = await stream(home, ['revert-live', 'demo-bookshop', '--lose-data-since-update']);
  assert.equal(taken.at(-1).line.ok, true);
  assert.equal(company(home, 'demo-bookshop').installed, '1.4.2');
  assert.ok(call(home, ['versions', 'demo-bookshop']).choices.some((c) => c.version === '1.5.0' && !c.current));
});

test('getting Live takes over what is newer on Live', async () => {
  const home = makeHome();
  assert.equal(call(home, ['changes', 'demo-garden']).relation, 'behind');
  const refusal = lines(home, ['publish-live', 'demo-garden', '--dry-run']).at(-1);
  assert.equal(refusal.ok, false);
  assert.equal(refusal.offer, 'get-live');
  const got = await stream(home, ['get-live', 'demo-garden']);
  assert.equal(got.at(-1).line.ok, true);
  assert.equal(call(home, ['changes', 'demo-garden']).relation, 'same');
  // The garden has no work folders: a quick look of one ends without starting.
  const quick = lines(home, ['try-change', 'demo-garden', '--folder', '/tmp/x', '--way', 'quick']);
  decodes(quick.at(-1), 'StreamLine', ['try-change --way quick']);
  assert.equal(quick.at(-1).ok, false);
});

test('the server gate shows stacks, history and keys, and "words" reads a public key the same each time', () => {
  const home = makeHome();
  const apps = call(home, ['server-apps', 'demo-server']);
  assert.equal(apps.full, true);
  assert.ok(apps.keys.some((k) => k.ability === 'person'));
  assert.deepEqual(apps.stacks.map((s) => s.slug), ['bakery', 'bookshop']);
  assert.equal(apps.stacks[1].held.why, 'back');
  assert.ok(apps.history.length >= 2);
  assert.ok(apps.stacks.every((s) => /^[a-z0-9-]{1,40}$/.test(s.slug)));

  const line = 'ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDemoKeyOnlyForTheWordsAnswer0000000000 comment';
  const first = call(home, ['words', line]);
  assert.deepEqual(call(home, ['words', line]), first);
  assert.equal(first.words.length, 4);
  assert.match(first.fingerprint, /^SHA256:[A-Za-z0-9+/]+$/);
  assert.notDeepEqual(call(home, ['words', 'ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOtherKey']).words, undefined);
  assert.equal(call(home, ['words', 'not a key']).error, 'That is not a public key line.');
});

test('the garden centre offers an update that fails at its trial install and changes nothing', async () => {
  const home = makeHome();
  const offered = call(home, ['versions', 'demo-garden']).choices.find((c) => !c.current);
  assert.equal(offered.version, '1.4.2');
  const got = await stream(home, ['update-live', 'demo-garden', '1.4.2']);
  got.forEach(({ line }) => decodes(line, 'StreamLine', ['update-live failing']));
  const red = got.map(({ line }) => line).filter((l) => l.state === 'red');
  assert.equal(red.length, 1);
  assert.equal(red[0].step, 'trial');
  assert.ok(red[0].line.length > 0);
  const result = got.at(-1).line;
  assert.equal(result.kind, 'result');
  assert.equal(result.ok, false);
  assert.ok(result.reason.includes('1.4.1'));
  assert.equal(company(home, 'demo-garden').installed, '1.4.1');
  assert.ok(call(home, ['versions', 'demo-garden']).choices.some((c) => c.version === '1.4.2'));
});
