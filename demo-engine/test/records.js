'use strict';
// The launcher's answer records as shapes, and a strict check of a JSON value against them:
// required fields present and not null, every field of its declared JSON type, integers whole,
// enumeration words known. Keys a record does not name are allowed, as the launcher ignores them.

const opt = (spec) => ({ optional: spec });
const arr = (spec) => ({ array: spec });
const oneOf = (...words) => ({ oneOf: words });
const either = (...specs) => ({ either: specs });

function check(value, spec, where = 'answer') {
  if (spec && spec.optional !== undefined) {
    return value === undefined || value === null ? [] : check(value, spec.optional, where);
  }
  if (value === undefined || value === null) return [`${where} is missing`];
  if (typeof spec === 'string') {
    const ok = {
      text: typeof value === 'string',
      int: typeof value === 'number' && Number.isInteger(value),
      number: typeof value === 'number' && Number.isFinite(value),
      bool: typeof value === 'boolean',
      url: typeof value === 'string' && URL.canParse(value),
      any: true,
    }[spec];
    if (ok === undefined) throw new Error(`unknown type ${spec}`);
    return ok ? [] : [`${where} is not ${spec}: ${JSON.stringify(value)}`];
  }
  if (spec.oneOf) return spec.oneOf.includes(value) ? [] : [`${where} is no known word: ${JSON.stringify(value)}`];
  if (spec.either) {
    return spec.either.some((s) => check(value, s, where).length === 0) ? [] : [`${where} fits none of its forms`];
  }
  if (spec.array) {
    if (!Array.isArray(value)) return [`${where} is not an array`];
    return value.flatMap((v, i) => check(v, spec.array, `${where}[${i}]`));
  }
  if (typeof value !== 'object' || Array.isArray(value)) return [`${where} is not an object`];
  return Object.entries(spec).flatMap(([key, s]) => check(value[key], s, `${where}.${key}`));
}

const ReleaseInfo = { version: 'text', dir: 'text', createdAt: opt('text') };
const NewsItem = { kind: 'text', app: 'text', name: 'text', change: 'text', who: 'text', state: 'text' };
const Company = {
  id: 'text',
  name: 'text',
  dir: 'text',
  kind: 'text',
  apps: arr('text'),
  installed: 'text',
  mode: 'text',
  canWorkshop: 'bool',
  state: oneOf('stopped', 'starting', 'running', 'problem', 'external'),
  since: opt('text'),
  problem: opt('text'),
  startedBy: opt('text'),
  ports: { app: 'int', studio: 'int' },
  versions: { newer: arr(ReleaseInfo), earlier: arr(ReleaseInfo) },
  testData: { here: 'bool', kept: 'int' },
  git: { branch: opt('text'), changed: 'int', ahead: opt('int'), behind: opt('int'), remote: opt('text') },
  news: arr({ day: 'text', items: arr(NewsItem) }),
  waiting: opt('text'),
  folder: opt({ dir: 'text', name: 'text', branch: opt('text'), main: 'bool', kept: opt({ at: 'text', base: arr('text') }) }),
  companyDataOnly: opt('bool'),
  localReleaseTest: opt('bool'),
  localPreview: opt('bool'),
  previewData: opt('text'),
  webOrigin: opt('text'),
  tunnel: opt({ reason: opt('text'), since: opt('text'), retryAt: opt('text') }),
  start: opt({ step: 'int', of: 'int', line: 'text', live: opt('int'), floor: opt('int') }),
  local: opt('bool'),
};
const ServerLine = {
  id: 'text', name: 'text', host: 'text', surveyedAt: opt('text'), needsWork: opt('int'), gate: opt({ user: 'text' }),
};
const ControlStatus = {
  v: 'int',
  frame: opt('text'),
  frameVersion: opt('text'),
  quickLookAllowed: opt('bool'),
  companies: arr(Company),
  oldCopies: arr({ company: 'text', dir: 'text', running: opt('int'), differs: arr('text'), data: arr('text') }),
  servers: opt(arr(ServerLine)),
  registrationProblems: opt(arr('text')),
};

const VerifiedLiveRelease = { version: 'text', ref: 'text', checkedAt: 'text' };
const PlaceView = {
  name: 'text',
  state: 'text',
  ok: opt('bool'),
  link: opt('text'),
  rows: arr({ label: 'text', value: 'text', warn: 'bool' }),
  database: {
    kind: 'text', where: 'text', size: opt('text'), snapshots: opt('int'), newest: opt('text'), kept: opt('int'), migrations: opt('int'), folder: opt('text'),
  },
  pending: opt('text'),
  appUrl: opt('text'),
  studioUrl: opt('text'),
  liveTarget: opt('text'),
  verifiedRelease: opt(VerifiedLiveRelease),
  stale: opt('bool'),
  verifiedAt: opt('text'),
  lastStatus: opt({ state: 'text', version: 'text' }),
  lastVerified: opt(VerifiedLiveRelease),
};

const VersionChoice = {
  version: 'text', note: 'text', current: 'bool', runs: 'text', newBase: arr('text'), createdAt: opt('text'), detail: opt('text'), exactLive: opt('bool'),
};

const FileCount = either('int', arr('text'));
const ChangeSide = {
  processes: 'int',
  files: FileCount,
  since: opt('text'),
  latest: opt('text'),
  by: opt('text'),
  summary: opt('text'),
  groups: opt(arr({ code: 'text', name: 'text', kind: 'text', files: FileCount })),
};
const ChangesAnswer = {
  relation: 'text',
  here: opt(ChangeSide),
  live: opt(ChangeSide),
  room: opt({ name: opt('text'), ref: opt('text'), version: opt('text'), fresh: opt('bool'), verifiedAt: opt('text') }),
  note: opt('text'),
};

// Every field optional; the payloads are strict inside.
const StreamLine = {
  kind: opt('text'),
  step: opt('text'),
  state: opt('text'),
  line: opt('text'),
  upload: opt(oneOf('progress', 'verified')),
  where: opt('text'),
  ok: opt('bool'),
  reason: opt('text'),
  error: opt('text'),
  dryRun: opt('bool'),
  from: opt({ version: opt('text'), ref: opt('text') }),
  to: opt({ version: opt('text'), ref: opt('text') }),
  lost: opt({ from: opt('text'), to: opt('text') }),
  until: opt('text'),
  before: opt('text'),
  after: opt('text'),
  committed: opt({ ref: opt('text'), files: opt('int'), message: opt('text') }),
  wayBack: opt({ until: opt('text'), sentence: opt('text') }),
  push: opt({ remote: opt('text'), branch: opt('text'), pushed: opt('bool'), note: opt('text') }),
  offer: opt('text'),
  clashes: opt(arr('text')),
  needs: opt('text'),
  mac: opt({ unappliedDatabaseFiles: opt(arr('text')) }),
  way: opt('text'),
};

const TrialStatus = {
  active: opt('bool'),
  running: opt('bool'),
  folder: opt('text'),
  name: opt('text'),
  branch: opt('text'),
  openFiles: opt('int'),
  way: opt('text'),
  since: opt('text'),
  base: opt('text'),
  place: opt('text'),
  data: opt('text'),
  testCopy: opt('bool'),
  testDataPane: opt('bool'),
  steps: opt(arr(StreamLine)),
  allowed: opt('bool'),
  packages: opt('text'),
};

const LiveFolder = {
  dir: 'text',
  name: 'text',
  branch: opt('text'),
  main: 'bool',
  changes: 'int',
  ready: 'bool',
  base: opt({ added: arr('text'), changed: arr('text'), missing: arr('text') }),
  commits: opt('int'),
  changedAt: opt('text'),
  title: opt('text'),
  titleFrom: opt('text'),
  note: opt({ title: 'text', by: opt('text'), state: opt('text'), look: opt('text') }),
  noteProblem: opt('text'),
};

const ServerDetailData = {
  id: 'text',
  name: 'text',
  host: 'text',
  user: 'text',
  key: 'text',
  survey: opt({
    at: 'text',
    asRoot: 'bool',
    host: 'text',
    os: 'text',
    cpus: 'int',
    memory: 'text',
    disk: 'text',
    findings: arr({ level: 'text', title: 'text', detail: 'text' }),
    good: arr('text'),
    checks: arr({ label: 'text', done: 'bool' }),
    people: arr({ user: 'text', how: 'text', keys: 'int', logins: 'text' }),
    runs: arr({ label: 'text', value: 'text', detail: 'text', warn: 'bool' }),
  }),
};

const Used = { used: 'number', total: 'number' };
const ServerNowData = {
  upDays: 'int',
  load: 'number',
  cpus: 'int',
  memory: Used,
  disk: Used,
  failed: 'int',
  failedUnits: arr('text'),
  containers: { running: 'int', all: 'int', unhealthy: 'int' },
};

const AppCommit = { sha: 'text', subject: 'text', at: opt('text'), by: opt('text') };
const AppPart = { sha: 'text', since: opt('text'), by: opt('text') };
const AppsView = {
  gate: opt('text'),
  full: 'bool',
  ready: opt({ deployKey: 'bool', frontendEnv: 'bool', problem: 'text' }),
  stacks: arr({
    slug: 'text',
    branch: opt('text'),
    backend: opt(AppPart),
    frontend: opt(AppPart),
    earlier: { backend: arr(AppCommit), frontend: arr(AppCommit) },
    held: opt({ by: 'text', since: opt('text'), why: 'text' }),
    last: opt({ verb: 'text', part: 'text', sha: 'text', result: 'text', at: 'text', by: 'text', reason: 'text' }),
    containers: arr({ name: 'text', state: 'text', health: 'text' }),
    commits: arr(AppCommit),
  }),
  history: arr({
    at: 'text', event: 'text', verb: 'text', stack: 'text', part: 'text', sha: 'text', key: 'text', result: 'text', reason: 'text',
  }),
  keys: opt(arr({ name: 'text', ability: 'text', fingerprint: 'text', verbs: arr('text'), problem: 'text' })),
  keysError: 'text',
};

const CompanySetupStep = {
  id: 'text',
  label: 'text',
  state: 'text',
  kind: 'text',
  detail: 'text',
  action: opt({ surface: 'text', args: opt(arr('text')), location: opt('text') }),
};

const Records = {
  ControlStatus,
  Company,
  OpenAnswer: { ok: 'bool', url: opt('text') },
  LocalStartAnswer: { state: 'text' },
  LogLines: { lines: arr('text') },
  HelpAnswer: { file: 'text', brief: 'text' },
  PlacesAnswer: { places: arr(PlaceView) },
  VersionChoices: { live: opt('text'), choices: arr(VersionChoice) },
  ChangesAnswer,
  TrialStatus,
  QuickLook: { quickLook: 'bool' },
  LiveFolders: {
    folders: arr(LiveFolder),
    live: opt({ company: 'text', room: opt('text'), version: opt('text'), commit: opt('text'), fresh: 'bool', verifiedAt: opt('text'), reason: opt('text') }),
    requests: opt(arr('any')),
    testRoom: opt({ room: 'text', address: opt('text') }),
    companyTest: opt('bool'),
  },
  LocalAccessReading: {
    state: 'text', currentProfile: opt('text'), draftProfile: opt('text'), draftState: opt('text'), canDiscover: opt('bool'),
  },
  LocalOffer: { enabled: 'bool', credentialProfiles: opt(arr('text')) },
  LocalStaged: { authorizeUrl: 'text' },
  OwnerPasswordRecoveryTarget: { company: 'text', room: 'text', origin: 'text', host: 'text', user: 'text', key: 'text' },
  ServerDetailData,
  ServerNowData,
  AppsView,
  KeyWords: { words: arr('text'), fingerprint: 'text' },
  SetupChecks: arr({ id: 'text', label: 'text', ok: 'bool', detail: 'text', fix: opt('text') }),
  ClonedFolder: { dir: 'text' },
  CompanySetupResult: {
    company: 'text',
    dir: 'text',
    prepared: 'bool',
    localReady: 'bool',
    steps: arr(CompanySetupStep),
    next: opt(CompanySetupStep),
  },
  InstallNode: { ok: 'bool' },
  StreamLine,
  EngineError: { error: 'text' },
  RemoveAnswer: { removed: 'bool' },
  FrameAnswer: { frame: opt('text') },
};

module.exports = { check, Records };
