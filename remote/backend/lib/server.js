'use strict';
// The local web back end: one HTTP server on the player's host and port that serves the browser
// pages, the queue and the prepared song media, and relays WebMessages between the player and the
// browsers over websockets.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { acceptUpgrade } = require('./ws');
const { QueueStore } = require('./queue');

const PLAYER_ID = 'localhost';
const MAX_TEXT_FRAME = 4 * 1024 * 1024;
const MAX_BINARY_FRAME = 16 * 1024 * 1024;

const MIME = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
  '.mp3': 'audio/mpeg', '.aac': 'audio/aac', '.mp4': 'video/mp4', '.avi': 'video/x-msvideo',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
};

function isLoopback(addr) {
  return addr === '127.0.0.1' || addr === '::1' || addr === '::ffff:127.0.0.1' ||
    (typeof addr === 'string' && (addr.startsWith('127.') || addr.startsWith('::ffff:127.')));
}

// A single path segment that cannot leave its folder.
function safeSegment(s) {
  return typeof s === 'string' && s.length > 0 && s.length <= 255 && s !== '.' && s !== '..' &&
    !/[\\/\0]/.test(s);
}

function envelope(clientId, key, operation, data, id) {
  const m = { clientId, key, operation, data };
  if (id !== undefined) m.id = id;
  return JSON.stringify(m) + '\n';
}

// The lines of a media folder's list file (<number>.txt), in UTF-8 or UTF-16 with a byte-order mark.
function readListFile(file) {
  const raw = fs.readFileSync(file);
  let text;
  if (raw.length >= 2 && raw[0] === 0xff && raw[1] === 0xfe) text = raw.subarray(2).toString('utf16le');
  else if (raw.length >= 2 && raw[0] === 0xfe && raw[1] === 0xff) text = Buffer.from(raw.subarray(2)).swap16().toString('utf16le');
  else text = raw.toString('utf8').replace(/^\uFEFF/, '');
  const out = { music: [], lyric: [], error: '' };
  for (const line of text.split(/\r?\n/)) {
    if (line.startsWith('MusicFile:')) out.music.push(line.slice(10));
    else if (line.startsWith('LyricFile:')) out.lyric.push(line.slice(10));
    else if (line.startsWith('error:')) out.error = line.slice(6);
  }
  return out;
}

class Backend {
  constructor({ root, host = '127.0.0.1', port = 5000, log = (s) => process.stdout.write(s + '\n') } = {}) {
    this.root = path.resolve(root);
    this.host = host;
    this.port = port;
    this.log = log;
    this.dataDir = path.join(this.root, 'data');
    this.mediaDir = path.join(this.root, 'media');
    this.publicDir = path.join(__dirname, '..', 'public');
    this.queue = new QueueStore(path.join(this.dataDir, 'queue.json'), log);
    this.conns = new Set();
    this.players = new Set();
    this.idOwners = new Map(); // browser client id -> the connection that first used it
    this.stateCache = new Map(); // last state message per kind, for browsers that join later
    this.started = Date.now();
    this.server = http.createServer((req, res) => this.onRequest(req, res));
    this.server.on('upgrade', (req, socket, head) => this.onUpgrade(req, socket, head));
    this.server.on('clientError', (err, socket) => socket.destroy());
  }

  listen() {
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.port, this.host, () => {
        this.port = this.server.address().port;
        this.log(`listening on ${this.host}:${this.port}`);
        resolve(this.port);
      });
    });
  }

  close() {
    for (const c of this.conns) c.close(1001, 'shutting down');
    const done = new Promise((resolve) => this.server.close(() => resolve()));
    this.server.closeAllConnections();
    return done;
  }

  // ---- HTTP ----
  onRequest(req, res) {
    let url;
    try {
      url = new URL(req.url, 'http://localhost');
    } catch {
      return this.send(res, 400, 'text/plain', 'bad address');
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') return this.send(res, 405, 'text/plain', 'method not allowed');
    const p = url.pathname;
    if (p === '/samples/server/queue') {
      return this.send(res, 200, 'application/json', JSON.stringify(this.queue.list()));
    }
    if (p === '/process/state') {
      return this.send(res, 200, 'application/json', JSON.stringify({
        state: 'running', pid: process.pid, uptime: Math.round((Date.now() - this.started) / 1000),
        clients: this.conns.size, player: this.players.size > 0,
      }));
    }
    const media = /^\/samples\/server\/media\/([^/]+)(?:\/([^/]+))?$/.exec(p);
    if (media) return this.serveMedia(req, res, media[1], media[2]);
    return this.serveStatic(req, res, p);
  }

  send(res, status, type, body, extra = {}) {
    res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store', ...extra });
    res.end(body);
  }

  serveMedia(req, res, rawNumber, rawName) {
    let number, name;
    try {
      number = decodeURIComponent(rawNumber);
      name = rawName === undefined ? undefined : decodeURIComponent(rawName);
    } catch {
      return this.send(res, 400, 'text/plain', 'bad address');
    }
    if (!/^[A-Za-z0-9_-]{1,32}$/.test(number) || (name !== undefined && !safeSegment(name))) {
      return this.send(res, 400, 'text/plain', 'bad media name');
    }
    const folder = path.join(this.mediaDir, number);
    if (name === undefined) {
      let list;
      try {
        list = readListFile(path.join(folder, `${number}.txt`));
      } catch {
        return this.send(res, 404, 'application/json', JSON.stringify({ number, error: 'not prepared' }));
      }
      const base = `/samples/server/media/${encodeURIComponent(number)}/`;
      return this.send(res, 200, 'application/json', JSON.stringify({
        number, error: list.error,
        music: list.music.map((n) => base + encodeURIComponent(n)),
        lyric: list.lyric.map((n) => base + encodeURIComponent(n)),
      }));
    }
    return this.serveFile(req, res, path.join(folder, name));
  }

  serveStatic(req, res, p) {
    let rel;
    try {
      rel = decodeURIComponent(p);
    } catch {
      return this.send(res, 400, 'text/plain', 'bad address');
    }
    if (rel === '/' || rel === '') rel = '/index.html';
    const parts = rel.split('/').filter(Boolean);
    if (!parts.every(safeSegment)) return this.send(res, 400, 'text/plain', 'bad address');
    return this.serveFile(req, res, path.join(this.publicDir, ...parts));
  }

  serveFile(req, res, file) {
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) return this.send(res, 404, 'text/plain', 'not found');
      const type = MIME[path.extname(file).toLowerCase()] || 'application/octet-stream';
      let start = 0;
      let end = st.size - 1;
      let status = 200;
      const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || '');
      if (range && (range[1] || range[2])) {
        if (range[1]) {
          start = Number(range[1]);
          if (range[2]) end = Math.min(Number(range[2]), st.size - 1);
        } else {
          start = Math.max(0, st.size - Number(range[2]));
        }
        if (start > end || start >= st.size) {
          return this.send(res, 416, 'text/plain', '', { 'Content-Range': `bytes */${st.size}` });
        }
        status = 206;
      }
      const headers = {
        'Content-Type': type, 'Accept-Ranges': 'bytes', 'Content-Length': st.size ? end - start + 1 : 0,
        'Cache-Control': 'no-store',
      };
      if (status === 206) headers['Content-Range'] = `bytes ${start}-${end}/${st.size}`;
      res.writeHead(status, headers);
      if (req.method === 'HEAD' || st.size === 0) return res.end();
      fs.createReadStream(file, { start, end }).on('error', () => res.destroy()).pipe(res);
    });
  }

  // ---- websocket ----
  onUpgrade(req, socket, head) {
    const conn = acceptUpgrade(req, socket, head, { maxBytes: MAX_BINARY_FRAME });
    if (!conn) return;
    this.conns.add(conn);
    conn.on('text', (t) => this.onText(conn, t));
    conn.on('binary', (b) => this.onBinary(conn, b));
    conn.on('protocolError', (why) => this.log(`websocket from ${conn.remoteAddress} dropped: ${why}`));
    conn.on('error', () => {});
    conn.on('close', () => {
      this.conns.delete(conn);
      this.players.delete(conn);
      if (conn.clientId && this.idOwners.get(conn.clientId) === conn) this.idOwners.delete(conn.clientId);
    });
    // A newcomer sees the player's last state at once.
    for (const text of this.stateCache.values()) conn.sendText(text);
  }

  browsers() { return [...this.conns].filter((c) => !this.players.has(c)); }
  toBrowsers(text, except) { for (const c of this.browsers()) if (c !== except) c.sendText(text); }
  toPlayers(text) { for (const c of this.players) c.sendText(text); }

  onBinary(conn, buf) {
    // Live audio and camera data come from the player only.
    if (this.players.has(conn)) for (const c of this.browsers()) c.sendBinary(buf);
  }

  onText(conn, text) {
    if (text.length > MAX_TEXT_FRAME) return;
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      this.log(`websocket from ${conn.remoteAddress}: not JSON, ignored`);
      return;
    }
    if (!msg || typeof msg !== 'object' || Array.isArray(msg)) return;
    const clientId = typeof msg.clientId === 'string' ? msg.clientId.slice(0, 64) : '';
    const key = typeof msg.key === 'string' ? msg.key : '';
    const op = typeof msg.operation === 'string' ? msg.operation.trim() : '';
    if (clientId === PLAYER_ID) {
      // Only the player on this machine may speak as the player.
      if (!isLoopback(conn.remoteAddress)) {
        this.log(`websocket from ${conn.remoteAddress} claimed the player's id; ignored`);
        return;
      }
      this.players.add(conn);
      return this.fromPlayer(conn, key, op, msg);
    }
    if (!clientId) return;
    // A browser keeps the id it first spoke with, and no other connection may speak with it, so
    // the ids the player sees are the senders' own.
    if (conn.clientId && conn.clientId !== clientId) {
      this.log(`websocket from ${conn.remoteAddress} changed its id; ignored`);
      return;
    }
    const owner = this.idOwners.get(clientId);
    if (owner && owner !== conn) {
      this.log(`websocket from ${conn.remoteAddress} used another client's id; ignored`);
      return;
    }
    conn.clientId = clientId;
    this.idOwners.set(clientId, conn);
    return this.fromBrowser(conn, clientId, key, op, msg);
  }

  fromPlayer(conn, key, op, msg) {
    const data = msg.data;
    if (key === 'queue') {
      if (op === 'insert' && data && typeof data === 'object') {
        const id = Number.isSafeInteger(msg.id) ? msg.id : data.id;
        const rec = this.queue.insert({ ...data, id }, PLAYER_ID);
        if (!rec) return;
        const out = envelope(PLAYER_ID, 'queue', 'insert', rec, rec.id);
        this.toBrowsers(out);
        conn.sendText(out); // the echo tells the player the rank given to its entry
      } else if (op === 'delete') {
        const id = Number.isSafeInteger(msg.id) ? msg.id : data && data.id;
        if (this.queue.remove(id)) this.toBrowsers(envelope(PLAYER_ID, 'queue', 'delete', { id }, id));
      } else if (op === 'order' && Array.isArray(data)) {
        this.queue.order(data);
        const out = envelope(PLAYER_ID, 'queue', 'order', this.queue.ids());
        this.toBrowsers(out);
        conn.sendText(out);
      }
      return;
    }
    if (key !== 'command') return;
    const text = JSON.stringify(msg) + '\n';
    if (op === 'load') {
      if (data && typeof data === 'object' && typeof data.file === 'string') this.writeConfig({ file: data.file });
      this.toBrowsers(text);
      conn.sendText(envelope(PLAYER_ID, 'command', 'load', {
        file: data && typeof data.file === 'string' ? data.file : '', count: this.queue.entries.length,
      }));
      return;
    }
    const kind = op === 'text' && data && typeof data.type === 'string' ? `text:${data.type}` : op;
    if (['text:connect', 'text:play', 'mixer', 'client'].includes(kind)) this.stateCache.set(kind, text);
    this.toBrowsers(text);
  }

  fromBrowser(conn, clientId, key, op, msg) {
    const data = msg.data;
    if (key === 'queue') {
      let out = null;
      if (op === 'insert' && data && typeof data === 'object') {
        const rec = this.queue.insert({ ...data, id: 0 }, clientId);
        if (rec) out = envelope(clientId, 'queue', 'insert', rec, rec.id);
      } else if (op === 'update' && data && typeof data === 'object') {
        const rec = this.queue.update(data);
        if (rec) out = envelope(clientId, 'queue', 'update', rec);
      } else if (op === 'delete' && data && typeof data === 'object') {
        if (this.queue.remove(data.id)) out = envelope(clientId, 'queue', 'delete', { id: data.id });
      } else if (op === 'order' && Array.isArray(data)) {
        if (this.queue.order(data)) out = envelope(clientId, 'queue', 'order', this.queue.ids());
      }
      if (out) {
        this.toPlayers(out);
        this.toBrowsers(out);
      }
      return;
    }
    if (key === 'command' && ['send', 'code', 'text', 'load'].includes(op)) {
      this.toPlayers(envelope(clientId, 'command', op, data === undefined ? null : data));
    }
  }

  writeConfig(obj) {
    const dir = path.join(this.dataDir, 'cache');
    try {
      fs.mkdirSync(dir, { recursive: true });
      const file = path.join(dir, 'config.json');
      const tmp = `${file}.${process.pid}.tmp`;
      fs.writeFileSync(tmp, JSON.stringify(obj));
      fs.renameSync(tmp, file);
    } catch (e) {
      this.log(`cannot write config.json: ${e.message}`);
    }
  }
}

module.exports = { Backend, readListFile, isLoopback, safeSegment };
