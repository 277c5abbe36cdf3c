'use strict';
// The master copy of the song queue while the back end runs, kept in data/queue.json. Changes are
// gathered and written together at most once per save delay, to a temporary file beside the queue
// that is renamed over it, so a crash leaves the old queue or the new one, never half of either.
// flush() writes what is pending at once (the back end calls it when it ends).
const fs = require('node:fs');
const path = require('node:path');

const TEXT_MEMBERS = ['number', 'title', 'artist', 'customer', 'clientId', 'album', 'file', 'path'];
// What an update may change; the song, its files and its owner stay as they were queued.
const EDITABLE = ['pitch', 'tempo', 'title', 'artist', 'customer'];
const MAX_TEXT = 2048;
const MAX_ENTRIES = 5000;
const SAVE_DELAY_MS = 250;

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
  constructor(file, log = () => {}, { saveDelayMs = SAVE_DELAY_MS } = {}) {
    this.file = file;
    this.log = log;
    this.saveDelayMs = saveDelayMs;
    this.entries = [];
    this.byId = new Map();
    this.maxRank = 0;
    this.lastId = 0;
    this.timer = null;
    this.writes = 0; // files written this run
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
      const seen = new Set();
      this.setEntries(arr.filter((e) => e && typeof e === 'object').map(cleanRecord)
        .filter((e) => e.id && !seen.has(e.id) && seen.add(e.id)).slice(0, MAX_ENTRIES));
    } catch (e) {
      // Keep the unreadable file for a person to look at; start empty.
      this.log(`queue file ${this.file} unreadable (${e.message}); kept as .bad`);
      try { fs.renameSync(this.file, this.file + '.bad'); } catch { /* nothing more to do */ }
      this.setEntries([]);
    }
  }

  setEntries(list) {
    this.entries = list;
    this.byId = new Map(list.map((e) => [e.id, e]));
    this.maxRank = list.reduce((m, e) => Math.max(m, e.rank || 0), 0);
  }

  // Marks the queue changed; the write follows within the save delay, one for all changes until then.
  changed() {
    if (this.timer) return;
    this.timer = setTimeout(() => this.flush(), this.saveDelayMs);
  }

  get pending() { return this.timer !== null; }

  flush() {
    if (!this.timer) return;
    clearTimeout(this.timer);
    this.timer = null;
    const tmp = `${this.file}.${process.pid}.tmp`;
    try {
      fs.mkdirSync(path.dirname(this.file), { recursive: true });
      fs.writeFileSync(tmp, JSON.stringify(this.entries));
      fs.renameSync(tmp, this.file);
      this.writes++;
    } catch (e) {
      // The queue stays in memory; the next change tries again.
      this.log(`cannot write ${this.file}: ${e.message}`);
      try { fs.rmSync(tmp, { force: true }); } catch { /* nothing more to do */ }
    }
  }

  list() { return this.entries.slice(); }
  find(id) { return this.byId.get(toInt(id)); }

  // A fresh id unique in this queue that survives a JSON round trip (below 2^53).
  newId() {
    let id = Date.now() * 1000;
    if (id <= this.lastId) id = this.lastId + 1;
    while (this.byId.has(id)) id++;
    this.lastId = id;
    return id;
  }

  // Adds a record at the end, giving it a rank and, when it has none or a taken one, an id; the
  // stored record, or null when the queue is full.
  insert(data, clientId) {
    if (this.entries.length >= MAX_ENTRIES) return null;
    const rec = cleanRecord(data);
    if (!rec.id || this.byId.has(rec.id)) rec.id = this.newId();
    rec.rank = ++this.maxRank;
    rec.clientId = String(clientId).slice(0, MAX_TEXT);
    this.entries.push(rec);
    this.byId.set(rec.id, rec);
    this.changed();
    return rec;
  }

  // Changes the editable members of the entry with data's id; the entry, or null when none has it.
  update(data) {
    const rec = this.find(data.id);
    if (!rec) return null;
    const given = {};
    for (const m of EDITABLE) if (data[m] !== undefined) given[m] = data[m];
    const upd = cleanRecord({ ...rec, ...given });
    for (const m of EDITABLE) rec[m] = upd[m];
    this.changed();
    return rec;
  }

  remove(id) {
    const rec = this.find(id);
    if (!rec) return false;
    this.entries.splice(this.entries.indexOf(rec), 1);
    this.byId.delete(rec.id);
    this.changed();
    return true;
  }

  // Puts the listed ids first in that order; entries the list does not name keep their order after
  // them, so a stale order message never loses an entry. A list can name each entry once, so ids past
  // the queue's capacity are not looked at.
  order(ids) {
    if (!Array.isArray(ids)) return false;
    const seen = new Set();
    const out = [];
    const n = Math.min(ids.length, MAX_ENTRIES);
    for (let i = 0; i < n; i++) {
      const rec = this.find(ids[i]);
      if (rec && !seen.has(rec)) { seen.add(rec); out.push(rec); }
    }
    for (const rec of this.entries) if (!seen.has(rec)) out.push(rec);
    this.entries = out;
    this.changed();
    return true;
  }

  ids() { return this.entries.map((e) => e.id); }
}

module.exports = { QueueStore, cleanRecord, MAX_ENTRIES, MAX_TEXT };
