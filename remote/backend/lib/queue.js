'use strict';
// The master copy of the song queue while the back end runs, kept in data/queue.json. Changes are
// gathered and written together at most once per save delay, to a temporary file beside the queue
// that is renamed over it, so a crash leaves the old queue or the new one, never half of either.
// flush() writes what is pending at once (the back end calls it when it ends).
//
// Every text of an entry is bounded, so a full queue stays a file of a few megabytes that one write
// handles quickly. Files and folders ("album", "file", "path") belong to the player's own entries
// only: a phone names a song of the songbook by its number, and whatever else it sends is dropped.
const fs = require('node:fs');
const path = require('node:path');

const PLAYER_ID = 'localhost';
// Bounds in characters, about what the player's own fields hold. Texts travel HTML-escaped, so a
// bound leaves room for the escapes of a long title.
const TEXT_LIMITS = {
  number: 32, title: 300, artist: 300, customer: 80, clientId: 64, album: 300, file: 1024, path: 1024,
};
const PHONE_MEMBERS = ['number', 'title', 'artist', 'customer'];
const PLAYER_MEMBERS = ['album', 'file', 'path'];
// What an update may change; the song, its files and its owner stay as they were queued.
const EDITABLE = ['pitch', 'tempo', 'title', 'artist', 'customer'];
const MAX_ENTRIES = 5000;
const SAVE_DELAY_MS = 1000;

function toInt(v, dflt = 0) {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
  return Number.isSafeInteger(n) ? n : (typeof n === 'number' && Number.isFinite(n) ? Math.trunc(n) : dflt);
}

// The text cut to n characters, never inside a surrogate pair or an HTML escape.
function cutText(v, n) {
  let s = String(v);
  if (s.length <= n) return s;
  s = s.slice(0, n);
  if (/[\uD800-\uDBFF]$/.test(s)) s = s.slice(0, -1);
  const amp = s.lastIndexOf('&');
  if (amp >= 0 && s.indexOf(';', amp) < 0 && s.length - amp <= 10) s = s.slice(0, amp);
  return s;
}

// A queue record from outside input: known members only, of the right types and bounded sizes.
// Only the player's own records keep files and folders.
function cleanRecord(data, owner = data.clientId) {
  const rec = {
    id: toInt(data.id),
    rank: toInt(data.rank),
    pitch: toInt(data.pitch),
    tempo: toInt(data.tempo),
  };
  const members = owner === PLAYER_ID ? [...PHONE_MEMBERS, ...PLAYER_MEMBERS] : PHONE_MEMBERS;
  for (const m of members) {
    if (data[m] === undefined || data[m] === null) continue;
    rec[m] = cutText(data[m], TEXT_LIMITS[m]);
  }
  for (const m of PHONE_MEMBERS) if (rec[m] === undefined) rec[m] = '';
  rec.clientId = cutText(owner === undefined || owner === null ? '' : owner, TEXT_LIMITS.clientId);
  return rec;
}

class QueueStore {
  constructor(file, log = () => {}, { saveDelayMs = SAVE_DELAY_MS, maxEntries = MAX_ENTRIES } = {}) {
    this.file = file;
    this.log = log;
    this.saveDelayMs = saveDelayMs;
    this.maxEntries = Number.isSafeInteger(maxEntries) && maxEntries > 0 ? Math.min(maxEntries, MAX_ENTRIES) : MAX_ENTRIES;
    this.entries = [];
    this.byId = new Map();
    this.maxRank = 0;
    this.lastId = 0;
    this.timer = null;
    this.writes = 0; // files written this run
    this.load();
  }

  // A back end killed while it wrote left its temporary beside the queue; only ones whose writer is
  // gone are removed (another back end may be writing its own).
  removeStaleTemporaries() {
    const dir = path.dirname(this.file);
    const re = new RegExp(`^${path.basename(this.file).replace(/[.]/g, '\\.')}\\.(\\d+)\\.tmp$`);
    let names = [];
    try { names = fs.readdirSync(dir); } catch { return; }
    for (const name of names) {
      const m = re.exec(name);
      if (!m || Number(m[1]) === process.pid) continue;
      try {
        process.kill(Number(m[1]), 0);
        continue; // its writer still runs
      } catch (e) {
        if (e.code !== 'ESRCH') continue;
      }
      try { fs.rmSync(path.join(dir, name), { force: true }); this.log(`stale temporary ${name} removed`); } catch { /* left */ }
    }
  }

  load() {
    this.removeStaleTemporaries();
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
      const list = [];
      let cleaned = false;
      for (const e of arr) {
        if (!e || typeof e !== 'object') continue;
        const rec = cleanRecord(e);
        if (e.played === true) rec.played = true;
        cleaned = cleaned || PLAYER_MEMBERS.some((m) => e[m] !== undefined && rec[m] === undefined);
        if (rec.id && !seen.has(rec.id) && seen.add(rec.id)) list.push(rec);
      }
      this.setEntries(list.slice(0, this.maxEntries));
      // A file of an older back end that kept what phones sent: written again without it.
      if (cleaned) this.changed();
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
  get full() { return this.entries.length >= this.maxEntries; }

  // The entries not sung yet that the predicate holds for.
  waiting(pred) {
    let n = 0;
    for (const e of this.entries) if (!e.played && pred(e)) n++;
    return n;
  }

  // A fresh id unique in this queue that survives a JSON round trip (below 2^53).
  newId() {
    let id = Date.now() * 1000;
    if (id <= this.lastId) id = this.lastId + 1;
    while (this.byId.has(id)) id++;
    this.lastId = id;
    return id;
  }

  // Adds a record of the owner at the end, giving it a rank and, when it has none or a taken one, an
  // id; the stored record, or null when the queue is full.
  insert(data, owner) {
    if (this.full) return null;
    const rec = cleanRecord(data, String(owner));
    if (!rec.id || this.byId.has(rec.id)) rec.id = this.newId();
    rec.rank = ++this.maxRank;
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

  // The entry has been opened for singing; it no longer waits.
  markPlayed(rec) {
    rec.played = true;
    this.changed();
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
    const n = Math.min(ids.length, this.maxEntries);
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

module.exports = { QueueStore, cleanRecord, cutText, PLAYER_ID, MAX_ENTRIES, TEXT_LIMITS };
