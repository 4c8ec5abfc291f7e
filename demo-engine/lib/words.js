'use strict';
// Small shared pieces: the error a command answers with, and how times are written.

class DemoError extends Error {}

// "tavrel knows a, b and c." — the engine's answer to a command word it does not know.
function knowsPhrase(words) {
  const list = words.length > 1
    ? `${words.slice(0, -1).join(', ')} and ${words[words.length - 1]}`
    : words.join('');
  return `tavrel knows ${list}.`;
}

// ISO 8601 in UTC, whole seconds.
function iso(ms) {
  return new Date(ms).toISOString().replace(/\.\d{3}Z$/, 'Z');
}

function two(n) {
  return String(n).padStart(2, '0');
}

// Log lines carry the local time, as a person reads it.
function logTime(ms) {
  const d = new Date(ms);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} `
    + `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// "22 Dec at 07:36", for sentences.
function sayTime(ms) {
  const d = new Date(ms);
  return `${d.getDate()} ${MONTHS[d.getMonth()]} at ${two(d.getHours())}:${two(d.getMinutes())}`;
}

// Arguments are echoed in error sentences; keep them short and on one line.
function quoted(text) {
  const flat = String(text).replace(/[\u0000-\u001f\u007f]/g, ' ');
  return `“${flat.length > 60 ? `${flat.slice(0, 60)}…` : flat}”`;
}

module.exports = { DemoError, knowsPhrase, iso, logTime, sayTime, quoted };
