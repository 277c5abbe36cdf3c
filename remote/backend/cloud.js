'use strict';
// The player's cloud client: one run per request against the cloud server, answering with
// "company: <tag>" and then one reply line that the player reads: "<Marker> {json}" on success,
// "<Marker> err {json}" on failure ("<Marker> err error: Session expired: Timed out" when the
// session ran out).
//
//   node backend/cloud.js <request> [<number>] --company=kca|ptk --path=<cloud folder>
//        --server=https://host[:port] --secrets=stdin [--application=73] [--protocol=1 --use=1
//        --fileType=2|4] [--deviceName=.. --deviceId=..]
//   node backend/cloud.js --company=.. --path=.. --server=.. --secrets=stdin dec --name=<file>
//
// Requests: login, logout, logget, logset, catalog, song, link, dec. The account, developer key,
// session token and decipher id come as one JSON line on standard input, never on the command
// line. Everything goes over https with the certificate checked (NODE_EXTRA_CA_CERTS adds a CA);
// downloads land in <path>/database under a plain file name, written to a temporary file first.
const crypto = require('node:crypto');
const fs = require('node:fs');
const https = require('node:https');
const path = require('node:path');

const MARKERS = {
  login: 'Login', logget: 'Logget', logout: 'Logout', catalog: 'LoadCatalog', song: 'LoadSong',
  link: 'LoadLink', logset: 'LoadLogset', dec: 'Decode',
};
const MAX_REPLY_BYTES = 1 << 20;
const MAX_DOWNLOAD_BYTES = 4 * 1024 * 1024 * 1024;
const TIMEOUT_MS = 60000;

class CloudError extends Error {
  constructor(code, string, details, extra = {}) {
    super(details);
    Object.assign(this, { code, string, details }, extra);
  }
}

function parseArgs(argv) {
  const opts = {};
  const words = [];
  for (const a of argv) {
    const m = /^--([A-Za-z]+)=(.*)$/s.exec(a);
    if (m) opts[m[1]] = m[2];
    else words.push(a);
  }
  const request = words.includes('dec') ? 'dec' : words[0];
  const number = words.length > 1 && /^\d+$/.test(words[1]) ? Number(words[1]) : 0;
  return { request, number, opts };
}

// A name from the server or the player may only name a file right in the folder.
function safeName(name) {
  if (typeof name !== 'string' || name === '' || name.length > 200) return null;
  if (name === '.' || name === '..' || /[\/\\\0:]/.test(name) || name.startsWith('.')) return null;
  return path.basename(name) === name ? name : null;
}

function serverBase(opts) {
  let url;
  try { url = new URL(opts.server || ''); } catch { url = null; }
  // Accounts and tokens never travel in the clear.
  if (!url || url.protocol !== 'https:') throw new CloudError(400, 'Bad server', 'The cloud server must be an https address');
  return url;
}

function request(url, { method = 'GET', body = null } = {}) {
  return new Promise((resolve, reject) => {
    const data = body === null ? null : Buffer.from(JSON.stringify(body));
    const req = https.request(url, {
      method,
      headers: data ? { 'Content-Type': 'application/json', 'Content-Length': data.length } : {},
      timeout: TIMEOUT_MS,
      agent: false,
    }, (res) => resolve(res));
    req.on('timeout', () => req.destroy(new CloudError(504, 'Timeout', 'The cloud server did not answer')));
    req.on('error', (e) => reject(e instanceof CloudError ? e : new CloudError(503, 'Unreachable', e.message)));
    req.end(data);
  });
}

async function readJson(res) {
  const chunks = [];
  let n = 0;
  for await (const c of res) {
    n += c.length;
    if (n > MAX_REPLY_BYTES) throw new CloudError(502, 'Bad reply', 'The cloud server\'s reply is too large');
    chunks.push(c);
  }
  let v;
  try { v = JSON.parse(Buffer.concat(chunks).toString('utf8')); } catch { v = null; }
  if (!v || typeof v !== 'object' || Array.isArray(v)) {
    throw new CloudError(502, 'Bad reply', 'The cloud server\'s reply could not be read');
  }
  return v;
}

async function call(base, company, name, body) {
  const url = new URL(`/patchwell/cloud/api/${company}/${name}`, base);
  const res = await request(url, { method: 'POST', body });
  const v = await readJson(res);
  if (v.expired === true) throw new CloudError(440, 'Expired', 'Session expired', { expired: true });
  if (res.statusCode !== 200 || v.success !== true) {
    throw new CloudError(Number.isInteger(v.code) ? v.code : res.statusCode, String(v.string || 'Refused'),
      String(v.details || `The cloud server refused the request (${res.statusCode})`));
  }
  return v;
}

// Streams a download of the same server into folder/name through a temporary file.
async function download(base, from, folder, name) {
  const url = new URL(String(from || ''), base);
  if (url.origin !== base.origin) throw new CloudError(502, 'Bad reply', 'The download lies on another server');
  const res = await request(url);
  if (res.statusCode !== 200) {
    res.resume();
    throw new CloudError(res.statusCode, 'Download failed', `The download answered ${res.statusCode}`);
  }
  fs.mkdirSync(folder, { recursive: true });
  const target = path.join(folder, name);
  const tmp = path.join(folder, `.${name}.${process.pid}.${crypto.randomBytes(4).toString('hex')}.part`);
  const fd = fs.openSync(tmp, 'wx', 0o600);
  try {
    let n = 0;
    for await (const c of res) {
      n += c.length;
      if (n > MAX_DOWNLOAD_BYTES) throw new CloudError(502, 'Bad reply', 'The download is too large');
      fs.writeSync(fd, c);
    }
    if (res.complete === false) throw new CloudError(502, 'Bad reply', 'The download broke off');
    fs.fsyncSync(fd);
    fs.closeSync(fd);
    fs.renameSync(tmp, target);
  } catch (e) {
    try { fs.closeSync(fd); } catch { /* closed already */ }
    fs.rmSync(tmp, { force: true });
    throw e;
  }
  return target;
}

function session(v) {
  const out = {};
  if (typeof v.sessionToken === 'string') out.sessionToken = v.sessionToken;
  if (Number.isInteger(v.requestId)) out.requestId = v.requestId;
  return out;
}

function account(company, secrets, opts) {
  const a = { password: String(secrets.password || '') };
  if (company === 'kca') {
    a.email = String(secrets.email || '');
    a.developerKey = String(secrets.developerKey || '');
    a.application = Number(opts.application || 0);
  } else {
    a.username = String(secrets.username || '');
  }
  if (secrets.sessionToken) a.sessionToken = String(secrets.sessionToken);
  if (Number.isInteger(secrets.requestId)) a.requestId = secrets.requestId;
  return a;
}

async function run({ request: req, number, opts }, secrets) {
  const company = opts.company;
  if (company !== 'kca' && company !== 'ptk') throw new CloudError(400, 'Bad request', 'Unknown catalogue');
  const base = serverBase(opts);
  const database = path.join(path.resolve(opts.path || '.'), 'database');
  const body = account(company, secrets, opts);
  switch (req) {
    case 'login': {
      if (opts.deviceId !== undefined) Object.assign(body, { deviceName: opts.deviceName || '', deviceId: opts.deviceId });
      const v = await call(base, company, 'login', body);
      return { Success: true, ...session(v) };
    }
    case 'logget':
    case 'logout':
    case 'logset': {
      if (number) body.number = number;
      const v = await call(base, company, req, body);
      return { Success: true, ...session(v) };
    }
    case 'catalog': {
      const v = await call(base, company, 'catalog', body);
      const name = safeName(v.name);
      if (!name) throw new CloudError(502, 'Bad reply', 'The catalogue\'s file name is not a plain name');
      const file = await download(base, v.download, database, name);
      return { Success: true, File: file, ...session(v) };
    }
    case 'song': {
      Object.assign(body, { number, protocol: Number(opts.protocol || 0), use: Number(opts.use || 0), fileType: Number(opts.fileType || 0) });
      const v = await call(base, company, 'song', body);
      // Songs are kept under the names the player looks for.
      const ext = v.type === 'zip' && company === 'kca' ? 'zip.enc' : 'mp4.enc';
      const file = await download(base, v.download, database, `${company}_${number}.${ext}`);
      return { Success: true, File: file, ...session(v) };
    }
    case 'link': {
      Object.assign(body, { number, protocol: Number(opts.protocol || 0), use: Number(opts.use || 0), fileType: Number(opts.fileType || 0) });
      const v = await call(base, company, 'link', body);
      const url = typeof v.url === 'string' ? v.url : '';
      const preview = typeof v.preview === 'string' ? v.preview : url;
      return company === 'kca' ? { Success: true, Data: { URL: url } } : { Success: true, Url: url, Preview: preview, ...session(v) };
    }
    case 'dec': {
      const name = safeName(opts.name);
      if (!name || !name.endsWith('.enc')) throw new CloudError(400, 'Bad request', 'Not a plain name of an enciphered file');
      body.name = name;
      body.uuid = String(secrets.uuid || '');
      const v = await call(base, company, 'key', body);
      const source = fs.readFileSync(path.join(database, name));
      if (source.length < 16) throw new CloudError(422, 'Bad file', 'The file is too short');
      let plain;
      try {
        const d = crypto.createDecipheriv('aes-256-gcm', Buffer.from(String(v.key), 'hex'), Buffer.from(String(v.iv), 'hex'));
        d.setAuthTag(source.subarray(source.length - 16));
        plain = Buffer.concat([d.update(source.subarray(0, source.length - 16)), d.final()]);
      } catch {
        throw new CloudError(422, 'Bad file', 'The file does not decipher with its key');
      }
      const outName = name.slice(0, -4);
      const target = path.join(database, outName);
      const tmp = path.join(database, `.${outName}.${process.pid}.part`);
      fs.writeFileSync(tmp, plain, { mode: 0o600 });
      fs.renameSync(tmp, target);
      return { Success: true, File: target };
    }
    default:
      throw new CloudError(400, 'Bad request', 'Unknown request');
  }
}

function readSecrets(opts) {
  if (opts.secrets !== 'stdin') return Promise.resolve({});
  return new Promise((resolve) => {
    let text = '';
    process.stdin.setEncoding('utf8');
    process.stdin.on('data', (d) => {
      text += d;
      // The first line is all there is; the player may keep the pipe open.
      if (text.includes('\n')) { process.stdin.pause(); done(); }
    });
    process.stdin.on('end', done);
    process.stdin.on('error', done);
    let finished = false;
    function done() {
      if (finished) return;
      finished = true;
      let v = {};
      try { v = JSON.parse(text.split('\n')[0] || '{}'); } catch { v = {}; }
      resolve(v && typeof v === 'object' ? v : {});
    }
  });
}

async function main(argv, out = (s) => process.stdout.write(s)) {
  const args = parseArgs(argv);
  const marker = MARKERS[args.request] || 'LoadCatalog';
  out(`company: ${args.opts.company || ''}\n`);
  try {
    const secrets = await readSecrets(args.opts);
    const reply = await run(args, secrets);
    out(`${marker} ${JSON.stringify(reply)}\n`);
    return 0;
  } catch (e) {
    if (e && e.expired) {
      out(`${marker} err error: Session expired: Timed out\n`);
    } else {
      const err = e instanceof CloudError ? e : new CloudError(500, 'Failed', String(e && e.message || e));
      out(`${marker} err ${JSON.stringify({ code: err.code, details: err.details, string: err.string, time: 5 })}\n`);
    }
    return 1;
  }
}

if (require.main === module) {
  main(process.argv.slice(2)).then((code) => process.stdout.write('', () => process.exit(code)));
}

module.exports = { main, parseArgs, safeName };
