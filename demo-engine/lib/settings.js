'use strict';
// What the settings window asks of the engine: checking a Cloudflare token, forgetting a company
// and choosing the folder of developer sources.

const fs = require('node:fs');
const path = require('node:path');
const company = require('./company');
const { DemoError, quoted } = require('./words');

// The one token the demo takes as working; every other token is one Cloudflare does not know.
const DEMO_TOKEN = 'demo-cloudflare-token';
const DEMO_ACCOUNT = '0d3e0a1c2c3b4a5d6e7f8a9b0c1d2e3f';
const LIVE = new Set(['starting', 'running', 'external']);

// The token comes on standard input as {"token": text, "accountId": text?}, never as a word.
function cloudflareVerify(now, args, readInput) {
  if (args.length > 0) throw new DemoError(`cloudflare-verify does not take ${quoted(args[0])}; the token goes on standard input.`);
  let input;
  try {
    input = JSON.parse(readInput());
  } catch (_) {
    throw new DemoError('cloudflare-verify needs a JSON object with the token on standard input.');
  }
  if (!input || typeof input !== 'object' || Array.isArray(input) || typeof input.token !== 'string') {
    throw new DemoError('cloudflare-verify needs a JSON object with the token on standard input.');
  }
  if (input.accountId !== undefined && typeof input.accountId !== 'string') {
    throw new DemoError('cloudflare-verify takes the account id as text.');
  }
  if (input.token !== DEMO_TOKEN) {
    return {
      ok: false,
      status: 'invalid',
      accounts: [],
      zones: [],
      problem: `Cloudflare does not know this token. The demo engine takes only ${quoted(DEMO_TOKEN)}.`,
    };
  }
  const accountId = input.accountId || DEMO_ACCOUNT;
  const expires = new Date(now + 180 * 24 * 3600 * 1000);
  expires.setUTCMilliseconds(0);
  return {
    ok: true,
    status: 'active',
    expires: expires.toISOString().replace('.000Z', 'Z'),
    accounts: [{ id: accountId, name: 'Demo Account' }],
    zones: [
      { id: 'zone-bakery', name: 'demo-bakery.example' },
      { id: 'zone-garden', name: 'demo-garden.example' },
    ],
  };
}

// Forgets a company on this computer; a live one must be stopped first.
function remove(state, now, id) {
  const c = company.findCompany(state, id);
  const record = company.companyRecord(c, now);
  if (LIVE.has(record.state)) throw new DemoError(`${c.name} is running. Stop it before removing it from this computer’s list.`);
  state.companies = state.companies.filter((other) => other.id !== c.id);
  return { removed: true };
}

// Sets the developer sources folder, or clears it with "none".
function frame(state, value) {
  if (value === 'none') {
    state.frame = null;
    return { frame: null };
  }
  if (typeof value !== 'string' || !path.isAbsolute(value)) throw new DemoError('frame needs the absolute path of a folder, or none.');
  let stat;
  try {
    stat = fs.statSync(value);
  } catch (_) {
    throw new DemoError(`There is no folder at ${value}.`);
  }
  if (!stat.isDirectory()) throw new DemoError(`${value} is not a folder.`);
  state.frame = value;
  return { frame: value };
}

// The version the sources folder says it holds, from its package.json; nothing when it says none.
function frameVersion(folder) {
  try {
    const pkg = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
    return typeof pkg.version === 'string' ? pkg.version : undefined;
  } catch (_) {
    return undefined;
  }
}

module.exports = { DEMO_TOKEN, cloudflareVerify, remove, frame, frameVersion };
