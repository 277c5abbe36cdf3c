'use strict';
// The local web back end: one HTTP server on the player's host and port that serves the browser
// pages, the queue and the prepared song media, and relays WebMessages between the player and the
// browsers over websockets.
//
// Who is who: only a browser page of this back end's own origin may open a websocket (others get
// 403); the player is the connection that presents the per-run key the player handed the back end
// at start, every other connection is a phone (any browser). A phone's client id is the server's
// (derived from the page's client cookie, else fresh per connection), never read from a message, and
// a phone may only queue songs, edit or remove its own entries and ask for song media. A phone is
// told its id in a "command" "hello" message when it connects. The id is a one-way digest of the
// cookie: whoever reads it in the queue cannot turn it back into the cookie that acts.
//
// Fair shares: a phone may have so many songs waiting (phoneSongs), all phones of one address
// together a few times that and all addresses of one network (an IPv4 /24, an IPv6 /64) a few times
// more, so neither a phone nor a crowd of made-up addresses fills the queue for everyone else; and
// phones never take the last room of the queue, which stays for the player's own entries. A phone
// that asks for more is told why in a "command" "refused" message. So is one that asks for a song the
// player's published songbook does not have: the player would never play it.
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { WebSocketServer } = require('ws');
const { QueueStore, PLAYER_ID } = require('./queue');
const { PLAYER_NONCE_HEADER, welcomeText } = require('./handshake');

const SUBPROTOCOL = 'ws-connect';
// The header in which the player's link presents its key on the websocket upgrade.
const PLAYER_KEY_HEADER = 'x-kt420-player-key';
const CLIENT_COOKIE = 'kt_client';
// The player relays live audio and camera bursts; a phone sends small JSON requests only.
const MAX_PLAYER_MESSAGE = 16 * 1024 * 1024;
const MAX_PHONE_MESSAGE = 64 * 1024;
// The player's longest text is an order of a full queue (some 100 KB); parsing one of megabytes
// would hold every other client up for as long.
const MAX_PLAYER_TEXT = 1024 * 1024;
const MAX_REQUEST_TEXT = 64;
// A browser that stops reading is dropped before its backlog eats the back end's memory.
const MAX_BACKLOG = 8 * 1024 * 1024;
const REFUSALS_LOGGED = 5;
const SLOW_MESSAGE_MS = 100;
// Songs one phone may have waiting unless told otherwise, and how many phones' worth one network
// address may have (phones behind one router share an address; a phone that drops its cookie
// to look new does not get past it).
const PHONE_SONGS = 5;
const PHONES_PER_ADDRESS = 4;
// How many phones' worth one network may have: a whole venue's Wi-Fi is one network, a good evening.
const PHONES_PER_NETWORK = 20;
// Entries of the queue that phones never take.
const PLAYER_ROOM = 500;
// How long after the player took an entry out its song's opening is still that entry's.
const RECENT_DELETE_MS = 10000;
// Members of the player's connect state that are the player's secrets; phones get them empty.
const PLAYER_SECRETS = ['lockString', 'inputCode', 'joinString'];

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

// The network an address belongs to, as shares count it: an IPv4 address (also one mapped into
// IPv6) by its /24, an IPv6 address by its /64; anything else stands for itself.
function networkOf(addr) {
  const s = String(addr || '').trim().toLowerCase().replace(/%.*$/, '');
  const v4 = /^(?:::ffff:)?(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.\d{1,3}$/.exec(s);
  if (v4) return `${Number(v4[1])}.${Number(v4[2])}.${Number(v4[3])}.0/24`;
  const halves = s.split('::');
  if (!s.includes(':') || halves.length > 2) return s;
  const groups = (h) => (h === '' ? [] : h.split(':').flatMap((g) => (g.includes('.') ? ['0', '0'] : [g])));
  const head = groups(halves[0]);
  const tail = halves.length === 2 ? groups(halves[1]) : [];
  const all = halves.length === 2 ? [...head, ...Array(Math.max(0, 8 - head.length - tail.length)).fill('0'), ...tail] : head;
  if (all.length !== 8 || !all.every((g) => /^[0-9a-f]{1,4}$/.test(g))) return s;
  return `${all.slice(0, 4).map((g) => parseInt(g, 16).toString(16)).join(':')}::/64`;
}

// A single path segment that cannot leave its folder.
function safeSegment(s) {
  return typeof s === 'string' && s.length > 0 && s.length <= 255 && s !== '.' && s !== '..' &&
    !/[\\/\0]/.test(s);
}

// The leading whole number of a song number ("0123", 123, "123 (x)"), 0 when there is none.
const toNumber = (v) => { const m = /^\s*(\d{1,15})/.exec(String(v)); return m ? Number(m[1]) : 0; };
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const digest = (s) => crypto.createHash('sha256').update(String(s)).digest();

function envelope(clientId, key, operation, data, id) {
  const m = { clientId, key, operation, data };
  if (id !== undefined) m.id = id;
  return JSON.stringify(m) + '\n';
}

// A host as the hostname of a URL gives it: lower case, IPv6 in brackets.
function urlHost(h) {
  const s = String(h).trim().toLowerCase();
  return s.includes(':') && !s.startsWith('[') ? `[${s}]` : s;
}

function cookieValue(header, name) {
  for (const part of String(header || '').split(';')) {
    const i = part.indexOf('=');
    if (i > 0 && part.slice(0, i).trim() === name) return part.slice(i + 1).trim();
  }
  return '';
}

// A queue text as the page shows it (texts travel HTML-escaped).
function unescapeHtml(s) {
  return String(s || '').replace(/&(#x[0-9a-f]+|#[0-9]+|amp|lt|gt|quot|apos);/gi, (m, e) => {
    const named = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }[e.toLowerCase()];
    if (named) return named;
    const n = e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10);
    return n > 0 && n <= 0x10ffff ? String.fromCodePoint(n) : m;
  });
}

// An entry as the player's play state names the song it plays: "title - artist (singer)".
const shownTitle = (e) => `${unescapeHtml(e.title)} - ${unescapeHtml(e.artist)}` +
  (e.customer ? ` (${unescapeHtml(e.customer)})` : '');

const validToken = (t) => /^[A-Za-z0-9_-]{22,64}$/.test(t);
// A phone's id as the player and the queue see it; it names the client without giving its cookie.
const clientIdOfToken = (t) => 'web-' + digest(t).toString('hex').slice(0, 24);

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
  // playerKey: the key the player presents on its websocket upgrade (none: no connection is the
  // player); hostNames: further names (or name:port) browsers reach the back end by.
  // phoneSongs: the songs one phone may have waiting; queueEntries: the queue's room, of which
  // playerRoom entries are the player's alone.
  constructor({ root, host = '127.0.0.1', port = 5000, playerKey = '', hostNames = [], saveDelayMs,
    phoneSongs = PHONE_SONGS, queueEntries, playerRoom = PLAYER_ROOM,
    log = (s) => process.stdout.write(s + '\n') } = {}) {
    this.root = path.resolve(root);
    this.host = host;
    this.port = port;
    this.log = log;
    this.playerKeyDigest = playerKey ? digest(playerKey) : null;
    this.playerKey = playerKey;
    this.hostNames = hostNames;
    this.phoneSongs = Number.isSafeInteger(phoneSongs) && phoneSongs > 0 ? phoneSongs : PHONE_SONGS;
    this.entryOrigin = new Map(); // entry id -> { addr, net } of the phone that queued it
    this.opened = null; // { key, time } of the song the player's play state last showed open
    this.lastDeleted = null; // { shown, number, at } of the entry the player took out last
    this.songbook = null; // { stamp, numbers } of the songbook file last read
    this.origins = new Set();
    this.dataDir = path.join(this.root, 'data');
    this.mediaDir = path.join(this.root, 'media');
    this.publicDir = path.join(__dirname, '..', 'public');
    this.queue = new QueueStore(path.join(this.dataDir, 'queue.json'), log, { saveDelayMs, maxEntries: queueEntries });
    const room = Number.isSafeInteger(playerRoom) && playerRoom >= 0 ? playerRoom : PLAYER_ROOM;
    this.phoneRoom = Math.max(0, this.queue.maxEntries - room);
    this.players = new Set();
    this.phones = new Set();
    this.stateCache = new Map(); // last state message per kind, for browsers that join later
    this.lastHandling = null; // { key, operation, ms } of the last websocket message
    this.started = Date.now();
    const wsOptions = {
      noServer: true, perMessageDeflate: false, clientTracking: false,
      handleProtocols: (offered) => (offered.has(SUBPROTOCOL) ? SUBPROTOCOL : false),
    };
    this.playerWss = new WebSocketServer({ ...wsOptions, maxPayload: MAX_PLAYER_MESSAGE });
    this.phoneWss = new WebSocketServer({ ...wsOptions, maxPayload: MAX_PHONE_MESSAGE });
    this.server = http.createServer((req, res) => this.onRequest(req, res));
    this.server.on('upgrade', (req, socket, head) => this.onUpgrade(req, socket, head));
    this.server.on('clientError', (err, socket) => socket.destroy());
  }

  listen() {
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.port, this.host, () => {
        this.port = this.server.address().port;
        this.origins = this.ownOrigins();
        this.log(`listening on ${this.host}:${this.port}`);
        resolve(this.port);
      });
    });
  }

  // Ends every connection and writes what the queue still has pending.
  close() {
    this.queue.flush();
    for (const c of this.conns) c.terminate();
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
    // The phone page is what a phone gets at the back end's address.
    if (rel === '/' || rel === '' || rel === '/index.html') rel = '/phone.html';
    const parts = rel.split('/').filter(Boolean);
    if (!parts.every(safeSegment)) return this.send(res, 400, 'text/plain', 'bad address');
    // A page gets the browser's client cookie, by which its websocket is known across reloads.
    const extra = {};
    if (/\.html$/i.test(rel) && !validToken(cookieValue(req.headers.cookie, CLIENT_COOKIE))) {
      extra['Set-Cookie'] = `${CLIENT_COOKIE}=${crypto.randomBytes(18).toString('base64url')}; Path=/; ` +
        'HttpOnly; SameSite=Strict; Max-Age=31536000';
    }
    return this.serveFile(req, res, path.join(this.publicDir, ...parts), extra);
  }

  serveFile(req, res, file, extra = {}) {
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
        'Cache-Control': 'no-store', ...extra,
      };
      if (status === 206) headers['Content-Range'] = `bytes ${start}-${end}/${st.size}`;
      res.writeHead(status, headers);
      if (req.method === 'HEAD' || st.size === 0) return res.end();
      fs.createReadStream(file, { start, end }).on('error', () => res.destroy()).pipe(res);
    });
  }

  // ---- websocket ----
  // The origins a browser page of this back end has: its own address, the loopback names when it is
  // bound to loopback or to every address, the machine's addresses and names when reachable from
  // outside, and the names it was told it is reached by ("name" or "name:port").
  ownOrigins() {
    const out = new Set();
    const add = (h) => out.add(`${urlHost(h)}:${this.port}`);
    const host = urlHost(this.host);
    const wildcard = host === '0.0.0.0' || host === '[::]' || host === '';
    const loopback = host === 'localhost' || isLoopback(host.replace(/^\[|\]$/g, ''));
    if (!wildcard) add(host);
    if (wildcard || loopback) for (const h of ['localhost', '127.0.0.1', '[::1]']) add(h);
    if (wildcard) {
      for (const list of Object.values(os.networkInterfaces())) for (const a of list || []) add(a.address);
    }
    if (!loopback) {
      const name = os.hostname().toLowerCase();
      add(name);
      add(`${name}.local`);
    }
    for (const h of this.hostNames) {
      const s = String(h).trim().toLowerCase();
      const m = /^(\[[^\]]+\]|[^:]+)(?::(\d+))?$/.exec(s) || [s, s, undefined];
      if (m[1]) out.add(`${urlHost(m[1])}:${m[2] || this.port}`);
    }
    return out;
  }

  // A request without an Origin does not come from a browser page; with one it must be our own.
  originAllowed(origin) {
    if (origin === undefined) return true;
    let u;
    try {
      u = new URL(origin);
    } catch {
      return false;
    }
    if (u.protocol !== 'http:' && u.protocol !== 'https:') return false;
    const port = u.port || (u.protocol === 'https:' ? '443' : '80');
    return this.origins.has(`${u.hostname}:${port}`);
  }

  isPlayerKey(given) {
    if (!this.playerKeyDigest || typeof given !== 'string' || given === '') return false;
    return crypto.timingSafeEqual(digest(given), this.playerKeyDigest);
  }

  onUpgrade(req, socket, head) {
    socket.on('error', () => {});
    const addr = socket.remoteAddress;
    if (!this.originAllowed(req.headers.origin)) {
      this.log(`websocket from ${addr} with origin ${String(req.headers.origin).slice(0, 200)} refused`);
      socket.end('HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    const player = this.isPlayerKey(req.headers[PLAYER_KEY_HEADER]);
    if (req.headers[PLAYER_KEY_HEADER] !== undefined && !player) {
      this.log(`websocket from ${addr} with a wrong player key: a phone client`);
    }
    const wss = player ? this.playerWss : this.phoneWss;
    wss.handleUpgrade(req, socket, head, (ws) => this.onConnection(ws, req, player, addr));
  }

  onConnection(ws, req, player, addr) {
    ws.remoteAddress = addr;
    ws.isPlayer = player;
    ws.refusals = 0;
    if (player) {
      ws.clientId = PLAYER_ID;
      this.players.add(ws);
      this.sendTo(ws, welcomeText(this.playerKey, req.headers[PLAYER_NONCE_HEADER]));
    } else {
      const token = cookieValue(req.headers.cookie, CLIENT_COOKIE);
      ws.clientId = validToken(token) ? clientIdOfToken(token) : 'web-' + crypto.randomBytes(12).toString('hex');
      this.phones.add(ws);
    }
    ws.on('message', (data, isBinary) => this.onMessage(ws, data, isBinary));
    ws.on('error', (e) => this.log(`websocket from ${addr} dropped: ${e.message}`));
    ws.on('close', () => {
      this.players.delete(ws);
      this.phones.delete(ws);
    });
    if (player) return;
    // A phone learns the id it is known by, and sees the player's last state at once.
    this.sendTo(ws, envelope(ws.clientId, 'command', 'hello', { clientId: ws.clientId }));
    for (const text of this.stateCache.values()) this.sendTo(ws, text);
  }

  get conns() { return new Set([...this.players, ...this.phones]); }

  sendTo(ws, payload, binary = false) {
    if (ws.readyState !== ws.OPEN) return;
    if (ws.bufferedAmount > MAX_BACKLOG) {
      this.log(`websocket client ${ws.clientId} from ${ws.remoteAddress} does not read; dropped`);
      ws.terminate();
      return;
    }
    ws.send(payload, { binary });
  }

  toBrowsers(text) { for (const c of this.phones) this.sendTo(c, text); }
  toPlayers(text) { for (const c of this.players) this.sendTo(c, text); }

  refuse(ws, what) {
    if (++ws.refusals <= REFUSALS_LOGGED) {
      this.log(`websocket client ${ws.clientId} from ${ws.remoteAddress}: ${what} refused`);
    }
  }

  onMessage(ws, data, isBinary) {
    const t0 = performance.now();
    if (isBinary) {
      // Live audio and camera data come from the player only.
      if (ws.isPlayer) for (const c of this.phones) this.sendTo(c, data, true);
      return;
    }
    if (ws.isPlayer && data.length > MAX_PLAYER_TEXT) return this.tooLong(ws, data, t0);
    let msg;
    try {
      msg = JSON.parse(data.toString('utf8'));
    } catch {
      this.log(`websocket from ${ws.remoteAddress}: not JSON, ignored`);
      return;
    }
    if (!isObject(msg)) return;
    const key = typeof msg.key === 'string' ? msg.key : '';
    const op = typeof msg.operation === 'string' ? msg.operation.trim() : '';
    if (ws.isPlayer) this.fromPlayer(ws, key, op, msg);
    else this.fromBrowser(ws, key, op, msg.data);
    const ms = performance.now() - t0;
    this.lastHandling = { key, operation: op, ms };
    if (ms > SLOW_MESSAGE_MS) this.log(`websocket message ${key} ${op.slice(0, 32)} took ${Math.round(ms)} ms`);
  }

  // A text from the player too long to read. The player writes its members in name order, so an
  // order says so at its end: it gets the back end's order back, which its list then follows.
  tooLong(ws, data, t0) {
    const end = data.subarray(Math.max(0, data.length - 64)).toString('latin1');
    const order = /"key"\s*:\s*"queue"\s*,\s*"operation"\s*:\s*"order"\s*}\s*$/.test(end);
    this.log(`websocket message of ${data.length} bytes from the player not read${order ? '; order answered' : ''}`);
    if (order) this.sendTo(ws, envelope(PLAYER_ID, 'queue', 'order', this.queue.ids()));
    this.lastHandling = { key: order ? 'queue' : '', operation: order ? 'order' : '', ms: performance.now() - t0 };
  }

  fromPlayer(conn, key, op, msg) {
    const data = msg.data;
    if (key === 'queue') {
      if (op === 'insert' && isObject(data)) {
        const id = Number.isSafeInteger(msg.id) ? msg.id : data.id;
        const rec = this.queue.insert({ ...data, id }, PLAYER_ID);
        if (!rec) return;
        const out = envelope(PLAYER_ID, 'queue', 'insert', rec, rec.id);
        this.toBrowsers(out);
        this.sendTo(conn, out); // the echo tells the player the rank given to its entry
      } else if (op === 'delete') {
        const id = Number.isSafeInteger(msg.id) ? msg.id : isObject(data) && data.id;
        const rec = this.queue.find(id);
        if (rec && this.remove(rec.id)) {
          // In request mode the player takes an entry out of the queue as it opens it.
          this.lastDeleted = { shown: shownTitle(rec), number: toNumber(rec.number), at: Date.now() };
          this.toBrowsers(envelope(PLAYER_ID, 'queue', 'delete', { id: rec.id }, rec.id));
        }
      } else if (op === 'order' && Array.isArray(data)) {
        this.queue.order(data);
        const out = envelope(PLAYER_ID, 'queue', 'order', this.queue.ids());
        this.toBrowsers(out);
        this.sendTo(conn, out);
      }
      return;
    }
    if (key !== 'command') return;
    if (op === 'load') {
      const file = isObject(data) && typeof data.file === 'string' ? data.file : '';
      if (file) this.writeConfig({ file });
      this.toBrowsers(JSON.stringify(msg) + '\n');
      this.sendTo(conn, envelope(PLAYER_ID, 'command', 'load', { file, count: this.queue.entries.length }));
      return;
    }
    const kind = op === 'text' && isObject(data) && typeof data.type === 'string' ? `text:${data.type}` : op;
    let shown = msg;
    if (kind === 'text:connect' && PLAYER_SECRETS.some((m) => data[m] !== undefined)) {
      shown = { ...msg, data: { ...data } };
      for (const m of PLAYER_SECRETS) if (data[m] !== undefined) shown.data[m] = '';
    }
    if (kind === 'text:play') this.notePlaying(data);
    const text = JSON.stringify(shown) + '\n';
    if (['text:connect', 'text:play', 'mixer', 'client'].includes(kind)) this.stateCache.set(kind, text);
    this.toBrowsers(text);
  }

  // What a phone may do: queue a song, edit or remove an entry it queued, ask for a song's media.
  fromBrowser(conn, key, op, data) {
    const id = conn.clientId;
    if (key === 'queue' && op === 'insert' && isObject(data)) {
      const refusal = this.insertRefusal(conn, data);
      if (refusal) {
        this.sendTo(conn, envelope(id, 'command', 'refused', refusal));
        return this.refuse(conn, `insert (${refusal.reason})`);
      }
      const rec = this.queue.insert({ ...data, id: 0 }, id);
      this.entryOrigin.set(rec.id, { addr: conn.remoteAddress, net: networkOf(conn.remoteAddress) });
      const out = envelope(id, 'queue', 'insert', rec, rec.id);
      this.toPlayers(out);
      this.toBrowsers(out);
      return;
    }
    if (key === 'queue' && (op === 'update' || op === 'delete') && isObject(data)) {
      const rec = this.queue.find(data.id);
      if (!rec) return;
      if (rec.clientId !== id) return this.refuse(conn, `${op} of another client's entry`);
      const out = op === 'update'
        ? envelope(id, 'queue', 'update', this.queue.update(data))
        : (this.remove(rec.id), envelope(id, 'queue', 'delete', { id: rec.id }));
      this.toPlayers(out);
      this.toBrowsers(out);
      return;
    }
    if (key === 'command' && op === 'send' && isObject(data)) {
      // The requester is the sender, whoever the message names.
      const req = { clientId: id };
      for (const m of ['number', 'type', 'lang']) {
        const v = data[m];
        if (typeof v === 'string') req[m] = v.slice(0, MAX_REQUEST_TEXT);
        else if (Number.isSafeInteger(v)) req[m] = v;
      }
      this.toPlayers(envelope(id, 'command', 'send', req));
      return;
    }
    this.refuse(conn, `"${key.slice(0, 32)}" "${op.slice(0, 32)}"`);
  }

  // The song numbers of the songbook the player published for the phones (media/songbook), read
  // again when the file changes; null while there is none to read.
  songbookNumbers() {
    const file = path.join(this.mediaDir, 'songbook', 'songbook.json');
    let st;
    try {
      st = fs.statSync(file);
    } catch {
      this.songbook = null;
      return null;
    }
    const stamp = `${st.mtimeMs}|${st.size}`;
    if (this.songbook && this.songbook.stamp === stamp) return this.songbook.numbers;
    let numbers = null;
    try {
      const book = JSON.parse(fs.readFileSync(file, 'utf8'));
      if (book && Array.isArray(book.songs)) numbers = new Set(book.songs.map((x) => toNumber(x && x.number)).filter((n) => n > 0));
    } catch (e) {
      this.log(`songbook ${file} unreadable (${e.message}); requests are not checked against it`);
    }
    this.songbook = { stamp, numbers };
    return numbers;
  }

  // Why this phone may not queue the song now, or null when it may.
  insertRefusal(conn, data) {
    const numbers = this.songbookNumbers();
    if (numbers && !numbers.has(toNumber(data.number))) {
      return { reason: 'songbook', text: 'That song is not in the songbook.' };
    }
    if (this.queue.entries.length >= this.phoneRoom) {
      return { reason: 'full', text: 'The queue has no more room for requests from phones. Please try again once some songs have played.' };
    }
    const mine = this.queue.waiting((e) => e.clientId === conn.clientId);
    if (mine >= this.phoneSongs) {
      return { reason: 'phone', limit: this.phoneSongs,
        text: `You have ${mine} songs waiting, as many as one phone may. Request more once one has played.` };
    }
    const addr = conn.remoteAddress;
    const net = networkOf(addr);
    let ofAddress = 0;
    let ofNetwork = 0;
    for (const e of this.queue.entries) {
      const o = !e.played && this.entryOrigin.get(e.id);
      if (!o || o.net !== net) continue;
      ofNetwork++;
      if (o.addr === addr) ofAddress++;
    }
    if (ofAddress >= this.phoneSongs * PHONES_PER_ADDRESS) {
      return { reason: 'address', limit: this.phoneSongs * PHONES_PER_ADDRESS,
        text: 'The phones at your address have as many songs waiting as they may. Please wait until one has played.' };
    }
    if (ofNetwork >= this.phoneSongs * PHONES_PER_NETWORK) {
      return { reason: 'network', limit: this.phoneSongs * PHONES_PER_NETWORK,
        text: 'The phones of your network have as many songs waiting as they may. Please wait until one has played.' };
    }
    return null;
  }

  remove(id) {
    const rec = this.queue.find(id);
    if (!rec || !this.queue.remove(rec.id)) return false;
    this.entryOrigin.delete(rec.id);
    return true;
  }

  // The player's play state names the open song by its number and "title - artist (singer)". When
  // a song has been opened since the last state (another song, or the same one from its start
  // again), the first waiting entry of it is the one being sung: it no longer waits, and the phones
  // see it among the played ones.
  notePlaying(d) {
    const state = String(d.state || '');
    if (state !== 'Play' && state !== 'Pause') {
      this.opened = null;
      return;
    }
    const number = toNumber(d.songNumber);
    const title = String(d.songTitle || '');
    const key = `${number}|${title}`;
    const time = Number(d.time) || 0;
    const last = this.opened;
    this.opened = { key, time };
    if (last && last.key === key && !(time + 2 < last.time && time < 5)) return;
    // The entry the player just took out for this song is the one that plays.
    const gone = this.lastDeleted;
    this.lastDeleted = null;
    if (gone && Date.now() - gone.at < RECENT_DELETE_MS && (gone.shown === title || (number > 0 && gone.number === number))) return;
    const waiting = this.queue.entries.filter((e) => !e.played);
    const rec = waiting.find((e) => shownTitle(e) === title) ||
      (number > 0 ? waiting.find((e) => toNumber(e.number) === number) : undefined);
    if (!rec) return;
    this.queue.markPlayed(rec);
    this.toBrowsers(envelope(PLAYER_ID, 'queue', 'update', rec, rec.id));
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

module.exports = { Backend, readListFile, isLoopback, networkOf, safeSegment, clientIdOfToken, PLAYER_KEY_HEADER, CLIENT_COOKIE };
