'use strict';
// The master copy of the song queue while the back end runs, kept in data/queue.json. Every change
// is written to a temporary file beside it and renamed over it, so a crash leaves the old queue or
// the new one, never half of either.
const fs = require('node:fs');
const path = require('node:path');

const TEXT_MEMBERS = ['number', 'title', 'artist', 'customer', 'clientId', 'album', 'file', 'path'];
const MAX_TEXT = 2048;
const MAX_ENTRIES = 5000;

function toInt(v, dflt = 0) {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
  return Number.isSafeInteger(n) ? n : (typeof n === 'number' && Number.isFinite(n) ? Math.trunc(n) : dflt);
}

// A queue record from outside input: known members only, of the right types and bounded sizes.
function cleanRecord(data) {
  const rec = {
    id: toInt(data.id),
    rank: toInt(data.rank),
    pitch: toInt(data.pitch),
    tempo: toInt(data.tempo),
  };
  for (const m of TEXT_MEMBERS) {
    if (data[m] === undefined || data[m] === null) continue;
    rec[m] = String(data[m]).slice(0, MAX_TEXT);
  }
  for (const m of ['number', 'title', 'artist', 'customer', 'clientId']) if (rec[m] === undefined) rec[m] = '';
  return rec;
}

class QueueStore {
  constructor(file, log = () => {}) {
    this.file = file;
    this.log = log;
    this.entries = [];
    this.lastId = 0;
    this.load();
  }

  load() {
    let text;
    try {
      text = fs.readFileSync(this.file, 'utf8');
    } catch {
      return; // no queue yet
    }
    try {
      const arr = JSON.parse(text);
      if (!Array.isArray(arr)) throw new Error('root is not an array');
      this.entries = arr.filter((e) => e && typeof e === 'object').map(cleanRecord).filter((e) => e.id);
    } catch (e) {
      // Keep the unreadable file for a person to look at; start empty.
      this.log(`queue file ${this.file} unreadable (${e.message}); kept as .bad`);
      try { fs.renameSync(this.file, this.file + '.bad'); } catch { /* nothing more to do */ }
      this.entries = [];
    }
  }

  save() {
    fs.mkdirSync(path.dirname(this.file), { recursive: true });
    const tmp = `${this.file}.${process.pid}.tmp`;
    fs.writeFileSync(tmp, JSON.stringify(this.entries));
    fs.renameSync(tmp, this.file);
  }

  list() { return this.entries.slice(); }
  find(id) { return this.entries.find((e) => e.id === id); }

  nextRank() {
    return this.entries.reduce((m, e) => Math.max(m, e.rank || 0), 0) + 1;
  }

  // A fresh id unique in this queue that survives a JSON round trip (below 2^53).
  newId() {
    let id = Date.now() * 1000;
    if (id <= this.lastId) id = this.lastId + 1;
    while (this.find(id)) id++;
    this.lastId = id;
    return id;
  }

  // Adds a record at the end, giving it a rank and, when it has none or a taken one, an id; the
  // stored record, or null when the queue is full.
  insert(data, clientId) {
    if (this.entries.length >= MAX_ENTRIES) return null;
    const rec = cleanRecord(data);
    if (!rec.id || this.find(rec.id)) rec.id = this.newId();
    rec.rank = this.nextRank();
    rec.clientId = String(clientId).slice(0, MAX_TEXT);
    this.entries.push(rec);
    this.save();
    return rec;
  }

  update(data) {
    const id = toInt(data.id);
    const rec = this.find(id);
    if (!rec) return null;
    const upd = cleanRecord({ ...rec, ...data, id, rank: rec.rank });
    Object.assign(rec, upd);
    this.save();
    return rec;
  }

  remove(id) {
    const i = this.entries.findIndex((e) => e.id === toInt(id));
    if (i < 0) return false;
    this.entries.splice(i, 1);
    this.save();
    return true;
  }

  // Puts the listed ids first in that order; entries the list does not name keep their order after
  // them, so a stale order message never loses an entry.
  order(ids) {
    if (!Array.isArray(ids)) return false;
    const seen = new Set();
    const out = [];
    for (const raw of ids) {
      const id = toInt(raw);
      const rec = this.find(id);
      if (rec && !seen.has(id)) { seen.add(id); out.push(rec); }
    }
    for (const rec of this.entries) if (!seen.has(rec.id)) out.push(rec);
    this.entries = out;
    this.save();
    return true;
  }

  ids() { return this.entries.map((e) => e.id); }
}

module.exports = { QueueStore, cleanRecord };
