#!/usr/bin/env node
// The scripted stand-in engine for tests. It answers from the scenario in
// $QUORVANE_FAKE_DIR/scenario.json and appends one line per call to $QUORVANE_FAKE_DIR/calls.jsonl.
// Written by FakeEngine (FakeEngine.h), which documents the format.
'use strict';

const fs = require('fs');
const path = require('path');

const dir = process.env.QUORVANE_FAKE_DIR;
if (!dir) {
  process.stdout.write(JSON.stringify({ error: 'QUORVANE_FAKE_DIR is not set.' }) + '\n');
  process.exit(0);
}

const words = process.argv.slice(2);
const scenario = JSON.parse(fs.readFileSync(path.join(dir, 'scenario.json'), 'utf8'));
const logPath = path.join(dir, 'calls.jsonl');

function sameWords(a, b) {
  return a.length === b.length && a.every((w, i) => w === b[i]);
}

function earlierCalls() {
  let text = '';
  try { text = fs.readFileSync(logPath, 'utf8'); } catch { return 0; }
  // A call starting beside this one may be half-way through writing its line: skip it.
  return text.split('\n').filter((l) => {
    try { return l && sameWords(JSON.parse(l).words, words); } catch { return false; }
  }).length;
}

// Standard input is read only when it is not the test process's own (then it is a pipe made for
// this call); reading an inherited terminal or pipe would hang the test.
function linkOf(fd, pid) {
  try { return fs.readlinkSync(`/proc/${pid}/fd/${fd}`); } catch { return null; }
}
const ownInput = linkOf(0, 'self');
const inputInherited = ownInput !== null && ownInput === linkOf(0, process.ppid);

function readInput() {
  const chunks = [];
  const buffer = Buffer.alloc(65536);
  for (;;) {
    let n;
    try { n = fs.readSync(0, buffer, 0, buffer.length, null); } catch (e) {
      if (e.code === 'EAGAIN') continue;
      if (e.code === 'EOF') break;
      throw e;
    }
    if (n === 0) break;
    chunks.push(Buffer.from(buffer.subarray(0, n)));
  }
  return Buffer.concat(chunks);
}

function knownWordsError() {
  const known = [...new Set(scenario.rules.map((r) => r.words[0]).filter(Boolean))];
  let list = 'nothing';
  if (known.length === 1) list = known[0];
  else if (known.length > 1) list = known.slice(0, -1).join(', ') + ' and ' + known[known.length - 1];
  return { steps: [{ line: { error: `tavrel knows ${list}.` } }] };
}

const rule = scenario.rules.find((r) => sameWords(r.words, words));
const index = earlierCalls();
let reply;
if (rule) reply = rule.replies[Math.min(index, rule.replies.length - 1)];
else reply = scenario.otherwise || knownWordsError();

let input = null;
if (!inputInherited && reply.readInput !== false) input = readInput();

const env = {};
for (const [k, v] of Object.entries(process.env)) env[k] = v;
fs.appendFileSync(logPath, JSON.stringify({
  words,
  script: process.argv[1],
  node: process.execPath,
  cwd: process.cwd(),
  pid: process.pid,
  inputInherited,
  input: input === null ? null : input.toString('base64'),
  env,
}) + '\n');

if (reply.stderr) {
  try { fs.writeSync(2, reply.stderr); } catch { /* dropped by the launcher anyway */ }
}

function write(data) {
  const bytes = Buffer.isBuffer(data) ? data : Buffer.from(data);
  let at = 0;
  while (at < bytes.length) {
    try { at += fs.writeSync(1, bytes, at, bytes.length - at); } catch (e) {
      if (e.code === 'EAGAIN') { sleep(1); continue; }
      process.exit(0);
    }
  }
}

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

for (const step of reply.steps || []) {
  if ('line' in step) write(JSON.stringify(step.line) + '\n');
  else if ('bytes' in step) write(Buffer.from(step.bytes, 'base64'));
  else if ('sleep' in step) sleep(step.sleep);
  else if ('waitFor' in step) {
    const flag = path.join(dir, 'release', step.waitFor);
    while (!fs.existsSync(flag)) {
      if (!fs.existsSync(dir)) process.exit(0); // the test is over
      sleep(10);
    }
  } else if ('flood' in step) {
    const chunk = Buffer.from(step.flood, 'base64');
    for (let n = 0; ; n += 1) {
      write(chunk);
      if (n % 64 === 0 && !fs.existsSync(dir)) process.exit(0); // the test is over
    }
  } else if ('exit' in step) process.exit(step.exit);
  else if ('crash' in step) process.kill(process.pid, 'SIGKILL');
}
process.exit(reply.exitCode || 0);
