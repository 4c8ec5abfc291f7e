#!/usr/bin/env node
// Sorts a process's resident memory by kind from /proc/PID/smaps: the renderer's compiler, the GL
// driver, Qt, other libraries and the program itself (file pages, shared with any other program
// that maps them, so Pss is the fair share), and the anonymous memory that is the program's own:
// the main heap, the malloc arenas of other threads, thread stacks and the rest (large allocations,
// GL buffers). Prints one line per kind with Rss and Pss in MB, and the totals.
//
//   node bench/smaps-kinds.js PID [label]    (SMAPS_DETAIL=1 also lists the ten largest mappings)
'use strict';
const fs = require('fs');

const pid = process.argv[2];
const label = process.argv[3] || '';
const text = fs.readFileSync(`/proc/${pid}/smaps`, 'utf8');
const exe = fs.readlinkSync(`/proc/${pid}/exe`);

// glibc places each extra arena in a heap of this size, aligned to it.
const ARENA = 64n * 1024n * 1024n;
const PAGE = 4096n;

const maps = [];
let current;
for (const line of text.split('\n')) {
  const head = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
  if (head) {
    current = { start: BigInt(`0x${head[1]}`), end: BigInt(`0x${head[2]}`), perms: head[3], name: head[4], rss: 0, pss: 0 };
    maps.push(current);
    continue;
  }
  const field = /^(Rss|Pss):\s+(\d+) kB/.exec(line);
  if (field && current) current[field[1].toLowerCase()] = Number(field[2]);
}

function kind(m, i) {
  const name = m.name;
  if (name === exe || name.startsWith(`${exe} `)) return 'the program';
  if (/libLLVM/.test(name)) return 'libLLVM';
  if (/\/dri\/|libgallium|swrast/.test(name)) return 'dri/swrast';
  if (/lib(GL|GLX|EGL|GLdispatch|glapi|gbm|drm)[._-]/.test(name)) return 'GL libs';
  if (/libQt6|\/qt6\/plugins\//.test(name)) return 'Qt libs';
  if (/^\/SYSV|^\/memfd:|^\/dev\/shm|^\/dev\/dri/.test(name)) return 'shared images';
  if (name.startsWith('/')) return 'other libs and files';
  if (name === '[heap]') return 'heap (main)';
  if (name !== '') return 'other anonymous';
  if (m.perms.startsWith('rw')) {
    const prev = maps[i - 1];
    const next = maps[i + 1];
    if (m.start % ARENA === 0n && (!next || next.start !== m.end || next.perms.startsWith('---') || m.end - m.start === ARENA))
      return 'heap (thread arenas)';
    if (prev && prev.end === m.start && prev.perms.startsWith('---') && prev.name === '' && prev.end - prev.start <= 16n * PAGE)
      return 'thread stacks';
  }
  return 'other anonymous';
}

const order = ['libLLVM', 'dri/swrast', 'GL libs', 'Qt libs', 'other libs and files', 'the program', 'shared images',
  'heap (main)', 'heap (thread arenas)', 'thread stacks', 'other anonymous'];
const sums = new Map(order.map((k) => [k, { rss: 0, pss: 0 }]));
maps.forEach((m, i) => {
  const k = kind(m, i);
  m.kind = k;
  sums.get(k).rss += m.rss;
  sums.get(k).pss += m.pss;
});

const mb = (kb) => (kb / 1024).toFixed(1);
const fileKinds = order.slice(0, 7);
let fileRss = 0; let filePss = 0; let anonRss = 0; let anonPss = 0;
if (label) console.log(`== ${label}`);
console.log(`${'kind'.padEnd(24)} ${'Rss MB'.padStart(8)} ${'Pss MB'.padStart(8)}`);
for (const k of order) {
  const s = sums.get(k);
  console.log(`${k.padEnd(24)} ${mb(s.rss).padStart(8)} ${mb(s.pss).padStart(8)}`);
  if (fileKinds.includes(k)) { fileRss += s.rss; filePss += s.pss; } else { anonRss += s.rss; anonPss += s.pss; }
}
console.log(`${'files (shared)'.padEnd(24)} ${mb(fileRss).padStart(8)} ${mb(filePss).padStart(8)}`);
console.log(`${'anonymous (own)'.padEnd(24)} ${mb(anonRss).padStart(8)} ${mb(anonPss).padStart(8)}`);
console.log(`${'total'.padEnd(24)} ${mb(fileRss + anonRss).padStart(8)} ${mb(filePss + anonPss).padStart(8)}`);
const threads = fs.readdirSync(`/proc/${pid}/task`).length;
console.log(`threads ${threads}`);
if (process.env.SMAPS_DETAIL) {
  const top = [...maps].sort((a, b) => b.rss - a.rss).slice(0, 10);
  for (const m of top) {
    console.log(`  ${mb(m.rss).padStart(7)} ${m.start.toString(16)} ${m.perms} ${(m.end - m.start) / 1024n} kB ${m.kind} ${m.name}`);
  }
}
