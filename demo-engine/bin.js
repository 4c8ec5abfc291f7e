#!/usr/bin/env node
'use strict';
// The Quorvane demo engine: it stands in for the tavrel engine with a few simulated companies,
// so that the launcher can be run and shown without the real one. Run as
//   node bin.js <command words…>
// it prints one JSON answer, or JSON lines for the long commands, on standard output.
// Its state lives in $XDG_STATE_HOME/quorvane-demo (or ~/.local/state/quorvane-demo).

const { COMMANDS, KNOWN, STREAMED, unknownCommand } = require('./lib/commands');
const { DemoError } = require('./lib/words');
const { statePath } = require('./lib/store');
const site = require('./lib/site');

const VERSION = '0.1.0';

function about() {
  return [
    `tavrel demo engine ${VERSION}: a stand-in for the tavrel engine.`,
    'Its companies, servers and Live are simulated; nothing it reports is real.',
    '',
    'Usage: node bin.js <command> [words…]',
    `Commands: ${KNOWN.join(', ')}.`,
    `State: ${statePath()} (remove it to start the demo afresh).`,
    'QUORVANE_DEMO_STEP_MS sets how long one step of a start or a long command takes.',
    'QUORVANE_DEMO_SITE=off leaves out the pages that running companies answer with on 127.0.0.1.',
    '',
  ].join('\n');
}

function answer(value) {
  process.stdout.write(`${JSON.stringify(value)}\n`);
}

async function main(argv) {
  const [word, ...args] = argv;
  if (word === '--version') {
    process.stdout.write(`tavrel demo engine ${VERSION} (simulated companies only)\n`);
    return;
  }
  if (word === undefined || word === '--help') {
    process.stdout.write(about());
    return;
  }
  const command = COMMANDS.get(word);
  if (!command) {
    // Also the answer to "which-commands", which lists the known words this way.
    answer(unknownCommand());
    return;
  }
  try {
    const result = await command(Date.now(), args);
    if (result !== STREAMED) answer(result);
  } catch (err) {
    const text = err instanceof DemoError ? err.message : `The demo engine failed: ${err && err.message}`;
    answer({ error: text });
  }
  // A running company's addresses answer with the demo's own page.
  try { site.ensure(Date.now()); } catch (_) { /* the answer stands without the pages */ }
}

main(process.argv.slice(2));
