'use strict';
// A stand-in cloud server on loopback https with a certificate made for the run. Used by the cloud
// client's tests and, run as a program, by the player's road test:
//   node cloudFakeServer.js <folder> [<catalogue file> [<song file> <song name>]]
// prints "PORT <n>" and "CA <file>" and serves until stdin ends; a song file is served enciphered
// (AES-256-GCM, tag after the data) to both catalogues, with its key under the song name. With
// CLOUD_FAKE_KCA_CATALOG=<file> "kca" gets that catalogue text as its archive (the entry "catalog"
// of a ZIP file); with CLOUD_FAKE_HOLD=<company> that company's catalogue download waits until a
// line "release" arrives on stdin.
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');

// A ZIP archive of one stored (uncompressed) entry.
function storedZip(name, data) {
  let crc = 0xffffffff;
  for (const b of data) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  crc = (crc ^ 0xffffffff) >>> 0;
  const n = Buffer.from(name);
  // A header: its signature, the versions, then the date, CRC, sizes and name length at "at".
  const header = (sig, size, versions, at) => {
    const b = Buffer.alloc(size);
    b.writeUInt32LE(sig, 0);
    versions.forEach((v, i) => b.writeUInt16LE(v, 4 + 2 * i));
    b.writeUInt16LE(0x21, at);
    b.writeUInt32LE(crc, at + 2);
    b.writeUInt32LE(data.length, at + 6);
    b.writeUInt32LE(data.length, at + 10);
    b.writeUInt16LE(n.length, at + 14);
    return b;
  };
  const local = header(0x04034b50, 30, [20], 12);
  const central = header(0x02014b50, 46, [20, 20], 14);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(46 + n.length, 12);
  end.writeUInt32LE(30 + n.length + data.length, 16);
  return Buffer.concat([local, n, data, central, n, end]);
}

function makeCertificate(folder) {
  const key = path.join(folder, 'server.key');
  const cert = path.join(folder, 'server.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
    '-days', '2', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  return { key, cert };
}

// accounts: { kca: {name: password}, ptk: {...} }; catalogs: { kca: Buffer, ptk: Buffer };
// keys: { <file name>: {key, iv} }; mode: '' | 'garbage' | 'traversal' | 'expired' | 'broken'.
function startCloudServer(folder, options = {}) {
  const { key, cert } = makeCertificate(folder);
  const state = {
    accounts: options.accounts || { kca: { 'me@example.org': 'secret' }, ptk: { singer: 'secret' } },
    catalogs: options.catalogs || {},
    songs: options.songs || {},
    keys: options.keys || {},
    mode: options.mode || '',
    held: options.hold ? { company: options.hold, waiting: [] } : null,
    calls: [],
    tokens: new Set(),
  };
  let nextToken = 1;
  const json = (res, status, v) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(v));
  };
  const server = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, (req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const url = new URL(req.url, 'https://127.0.0.1');
      let body = {};
      try { body = chunks.length ? JSON.parse(Buffer.concat(chunks).toString()) : {}; } catch { body = {}; }
      state.calls.push({ method: req.method, path: url.pathname, body });
      const dl = /^\/files\/(kca|ptk)\/(catalog|song)$/.exec(url.pathname);
      if (dl) {
        const bytes = dl[2] === 'catalog' ? state.catalogs[dl[1]] : state.songs[dl[1]];
        if (!bytes) return json(res, 404, {});
        if (state.mode === 'broken') {
          // Announces more than it sends, then drops the connection.
          res.writeHead(200, { 'Content-Length': bytes.length + 1000 });
          res.write(bytes);
          return setTimeout(() => res.destroy(), 50);
        }
        const send = () => {
          res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
          res.end(bytes);
        };
        if (dl[2] === 'catalog' && state.held && state.held.company === dl[1]) return state.held.waiting.push(send);
        return send();
      }
      const m = /^\/patchwell\/cloud\/api\/(kca|ptk)\/(\w+)$/.exec(url.pathname);
      if (!m) return json(res, 404, { success: false, code: 404, string: 'Not found', details: url.pathname });
      if (state.mode === 'garbage') {
        res.writeHead(200, { 'Content-Type': 'text/html' });
        return res.end('<html>Service temporarily unavailable');
      }
      const [, company, what] = m;
      const name = company === 'kca' ? body.email : body.username;
      if (what === 'login') {
        if (state.accounts[company] && state.accounts[company][name] === body.password) {
          const token = `tok-${nextToken++}`;
          state.tokens.add(token);
          return json(res, 200, { success: true, sessionToken: token, requestId: 1 });
        }
        return json(res, 401, { success: false, code: 401, string: 'Unauthorized', details: 'Wrong name or password' });
      }
      // A key is asked for with the account's login, not a session.
      const loggedIn = company === 'kca' || what === 'key'
        ? state.accounts[company] && state.accounts[company][name] === body.password
        : state.tokens.has(body.sessionToken);
      if (state.mode === 'expired' || !loggedIn) {
        if (company === 'ptk') return json(res, 401, { success: false, expired: true });
        return json(res, 401, { success: false, code: 401, string: 'Unauthorized', details: 'Not logged in' });
      }
      const session = company === 'ptk' ? { sessionToken: body.sessionToken, requestId: (body.requestId || 0) + 1 } : {};
      switch (what) {
        case 'logout': state.tokens.delete(body.sessionToken); return json(res, 200, { success: true });
        case 'logget': case 'logset': return json(res, 200, { success: true, ...session });
        case 'catalog': {
          const fileName = state.mode === 'traversal' ? '../../escaped.txt' : `${company}_catalog.${company === 'kca' ? 'zip' : 'json'}`;
          return json(res, 200, { success: true, name: fileName, download: `/files/${company}/catalog`, ...session });
        }
        case 'song':
          return json(res, 200, { success: true, type: company === 'kca' ? 'zip' : 'mp4', download: `/files/${company}/song`, ...session });
        case 'key':
          if (!state.keys[body.name]) return json(res, 404, { success: false, code: 404, string: 'No key', details: body.name });
          return json(res, 200, { success: true, ...state.keys[body.name] });
        case 'link':
          return json(res, 200, { success: true, url: `https://127.0.0.1/stream/${body.number}`, preview: 'p', ...session });
        default:
          return json(res, 404, { success: false, code: 404, string: 'Not found', details: what });
      }
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({ server, state, port: server.address().port, ca: cert, url: `https://127.0.0.1:${server.address().port}` });
  }));
}

module.exports = { startCloudServer };

if (require.main === module) {
  const folder = process.argv[2] || fs.mkdtempSync(path.join(os.tmpdir(), 'kt-cloud-'));
  const catalogFile = process.argv[3];
  const catalogs = catalogFile ? { ptk: fs.readFileSync(catalogFile), kca: fs.readFileSync(catalogFile) } : {};
  const songs = {};
  const keys = {};
  if (process.argv[4] && process.argv[5]) {
    const key = crypto.randomBytes(32);
    const iv = crypto.randomBytes(12);
    const c = crypto.createCipheriv('aes-256-gcm', key, iv);
    const sealed = Buffer.concat([c.update(fs.readFileSync(process.argv[4])), c.final(), c.getAuthTag()]);
    songs.kca = songs.ptk = sealed;
    keys[process.argv[5]] = { key: key.toString('hex'), iv: iv.toString('hex') };
  }
  if (process.env.CLOUD_FAKE_KCA_CATALOG) catalogs.kca = storedZip('catalog', fs.readFileSync(process.env.CLOUD_FAKE_KCA_CATALOG));
  startCloudServer(folder, { catalogs, songs, keys, hold: process.env.CLOUD_FAKE_HOLD }).then((s) => {
    process.stdout.write(`PORT ${s.port}\nCA ${s.ca}\n`);
    process.stdin.on('data', (d) => {
      if (!String(d).split('\n').includes('release') || !s.state.held) return;
      const waiting = s.state.held.waiting;
      s.state.held = null;
      for (const send of waiting) send();
    });
    process.stdin.on('end', () => { s.server.closeAllConnections(); s.server.close(() => process.exit(0)); });
  });
}
