'use strict';
// The cloud client run as the player runs it (node cloud.js ..., secrets on standard input) against
// a loopback https cloud server whose certificate the run trusts through NODE_EXTRA_CA_CERTS.
const test = require('node:test');
const assert = require('node:assert');
const { execFile } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startCloudServer } = require('./cloudFakeServer');
const { safeName } = require('../cloud');

const SCRIPT = path.join(__dirname, '..', 'cloud.js');

const roots = [];
process.on('exit', () => { for (const r of roots) fs.rmSync(r, { recursive: true, force: true }); });
function tempRoot() {
  const r = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-cloud-'));
  roots.push(r);
  return r;
}

function runCloud(server, cloudFolder, args, secrets) {
  return new Promise((resolve) => {
    const child = execFile(process.execPath, [SCRIPT, ...args, `--path=${cloudFolder}`, `--server=${server.url}`, '--secrets=stdin'],
      { env: { ...process.env, NODE_EXTRA_CA_CERTS: server.ca }, timeout: 30000 },
      (err, stdout) => resolve({ code: err ? err.code : 0, out: stdout }));
    child.stdin.end(JSON.stringify(secrets) + '\n');
  });
}

// The reply as the player reads it: from "company:" on, the marker, " err", the JSON after it.
function reply(out, marker) {
  const text = out.slice(Math.max(0, out.indexOf('company:')));
  const at = text.indexOf(marker);
  assert.ok(at >= 0, `no ${marker} in ${out}`);
  const err = text.includes(`${marker} err`);
  const open = text.indexOf('{', at);
  const json = open >= 0 ? JSON.parse(text.slice(open, text.lastIndexOf('}') + 1)) : null;
  return { err, json, text };
}

async function setup(options) {
  const root = tempRoot();
  const server = await startCloudServer(root, options);
  test.after(() => { server.server.closeAllConnections(); server.server.close(); });
  const cloud = path.join(root, 'cloud');
  return { root, server, cloud };
}

test('login: the right account gets a session, a wrong one the service\'s error', async () => {
  const { server, cloud } = await setup();
  const cases = [
    { company: 'ptk', secrets: { username: 'singer', password: 'secret' }, ok: true },
    { company: 'ptk', secrets: { username: 'singer', password: 'wrong' }, ok: false },
    { company: 'kca', secrets: { email: 'me@example.org', password: 'secret', developerKey: 'k' }, ok: true },
    { company: 'kca', secrets: { email: 'me@example.org', password: '' }, ok: false },
  ];
  for (const c of cases) {
    const r = await runCloud(server, cloud, ['login', `--company=${c.company}`, '--deviceName=KT420Mini II', '--deviceId=d1'], c.secrets);
    const rep = reply(r.out, 'Login');
    assert.strictEqual(rep.err, !c.ok, r.out);
    if (c.ok) {
      assert.strictEqual(rep.json.Success, true);
      assert.match(rep.json.sessionToken, /^tok-/);
      assert.strictEqual(rep.json.requestId, 1);
    } else {
      assert.deepStrictEqual([rep.json.code, rep.json.string, rep.json.details], [401, 'Unauthorized', 'Wrong name or password']);
    }
  }
  // The password went in the request body, never on the command line.
  const login = server.state.calls.find((c) => c.path.endsWith('/ptk/login'));
  assert.strictEqual(login.body.password, 'secret');
  assert.strictEqual(login.body.deviceId, 'd1');
});

test('catalog: downloaded into the database folder under its name, with no temporary file left', async () => {
  const catalog = Buffer.from(JSON.stringify({ items: [[7, 0, 'Song', 'Artist', '3:00']] }));
  const { server, cloud } = await setup({ catalogs: { ptk: catalog, kca: Buffer.from('PK-archive') } });
  const login = await runCloud(server, cloud, ['login', '--company=ptk'], { username: 'singer', password: 'secret' });
  const token = reply(login.out, 'Login').json.sessionToken;
  const r = await runCloud(server, cloud, ['catalog', '--company=ptk'], { username: 'singer', password: 'secret', sessionToken: token, requestId: 1 });
  const rep = reply(r.out, 'LoadCatalog');
  assert.strictEqual(rep.err, false, r.out);
  assert.strictEqual(rep.json.Success, true);
  assert.strictEqual(rep.json.File, path.join(cloud, 'database', 'ptk_catalog.json'));
  assert.strictEqual(rep.json.requestId, 2);
  assert.deepStrictEqual(fs.readFileSync(rep.json.File), catalog);
  assert.deepStrictEqual(fs.readdirSync(path.join(cloud, 'database')), ['ptk_catalog.json']);

  const k = await runCloud(server, cloud, ['catalog', '--company=kca', '--application=73'], { email: 'me@example.org', password: 'secret' });
  const krep = reply(k.out, 'LoadCatalog');
  assert.strictEqual(fs.readFileSync(krep.json.File, 'utf8'), 'PK-archive');
});

test('catalog: an old catalogue stays whole when a new download breaks off', async () => {
  const { server, cloud } = await setup({ mode: 'broken', catalogs: { kca: Buffer.from('new') } });
  fs.mkdirSync(path.join(cloud, 'database'), { recursive: true });
  const file = path.join(cloud, 'database', 'kca_catalog.zip');
  fs.writeFileSync(file, 'old');
  const r = await runCloud(server, cloud, ['catalog', '--company=kca'], { email: 'me@example.org', password: 'secret' });
  assert.strictEqual(reply(r.out, 'LoadCatalog').err, true, r.out);
  assert.strictEqual(fs.readFileSync(file, 'utf8'), 'old');
  assert.deepStrictEqual(fs.readdirSync(path.join(cloud, 'database')), ['kca_catalog.zip']);
});

test('a file name that would leave the database folder is refused', async () => {
  const { root, server, cloud } = await setup({ mode: 'traversal', catalogs: { kca: Buffer.from('x') } });
  const r = await runCloud(server, cloud, ['catalog', '--company=kca'], { email: 'me@example.org', password: 'secret' });
  const rep = reply(r.out, 'LoadCatalog');
  assert.strictEqual(rep.err, true);
  assert.strictEqual(rep.json.string, 'Bad reply');
  assert.ok(!fs.existsSync(path.join(root, 'escaped.txt')));
  assert.ok(!fs.existsSync(path.join(cloud, 'escaped.txt')));
  for (const bad of ['../x', '..', 'a/b', 'a\\b', '/etc/passwd', '.hidden', '', 'x\0y']) assert.strictEqual(safeName(bad), null, bad);
  assert.strictEqual(safeName('kca_12.zip.enc'), 'kca_12.zip.enc');
});

test('a server that answers garbage gives the request\'s error line', async () => {
  const { server, cloud } = await setup({ mode: 'garbage' });
  for (const [req, marker] of [['login', 'Login'], ['catalog', 'LoadCatalog'], ['song', 'LoadSong']]) {
    const r = await runCloud(server, cloud, [req, '7', '--company=ptk'], { username: 'singer', password: 'secret', sessionToken: 't' });
    const rep = reply(r.out, marker);
    assert.strictEqual(rep.err, true, r.out);
    assert.deepStrictEqual([rep.json.code, rep.json.string], [502, 'Bad reply']);
    assert.ok(rep.text.startsWith(`company: ptk\n${marker} err {`), r.out);
  }
});

test('an expired session gives the line that makes the player drop its token', async () => {
  const { server, cloud } = await setup({ mode: 'expired' });
  const r = await runCloud(server, cloud, ['catalog', '--company=ptk'], { username: 'singer', sessionToken: 'old' });
  assert.match(r.out, /LoadCatalog err error: Session expired: Timed out\n/);
  assert.ok(!r.out.includes('{'));
});

test('songs are kept as <tag>_<number>, links come in each catalogue\'s form, and a file deciphers', async () => {
  const key = crypto.randomBytes(32);
  const iv = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', key, iv);
  const enc = Buffer.concat([c.update('the song'), c.final(), c.getAuthTag()]);
  const { server, cloud } = await setup({ songs: { kca: enc }, keys: { 'kca_12.zip.enc': { key: key.toString('hex'), iv: iv.toString('hex') } } });
  const kca = { email: 'me@example.org', password: 'secret' };
  const s = await runCloud(server, cloud, ['song', '12', '--company=kca', '--protocol=1', '--use=1', '--fileType=2'], kca);
  const file = reply(s.out, 'LoadSong').json.File;
  assert.strictEqual(path.basename(file), 'kca_12.zip.enc');
  assert.strictEqual(server.state.calls.find((x) => x.path.endsWith('/song')).body.fileType, 2);

  const l = await runCloud(server, cloud, ['link', '12', '--company=kca', '--protocol=1', '--use=1', '--fileType=4'], kca);
  assert.deepStrictEqual(reply(l.out, 'LoadLink').json, { Success: true, Data: { URL: 'https://127.0.0.1/stream/12' } });

  const d = await runCloud(server, cloud, ['--company=kca', 'dec', '--name=kca_12.zip.enc'], { ...kca, uuid: '{u}' });
  const dec = reply(d.out, 'Decode').json;
  assert.strictEqual(fs.readFileSync(dec.File, 'utf8'), 'the song');
  const bad = await runCloud(server, cloud, ['--company=kca', 'dec', '--name=../kca_12.zip.enc'], kca);
  assert.strictEqual(reply(bad.out, 'Decode').err, true);
});

test('plain http is refused before any secret is sent', async () => {
  const root = tempRoot();
  const r = await new Promise((resolve) => {
    const child = execFile(process.execPath, [SCRIPT, 'login', '--company=ptk', `--path=${root}`, '--server=http://127.0.0.1:9', '--secrets=stdin'],
      (err, stdout) => resolve(stdout));
    child.stdin.end('{"username":"a","password":"b"}\n');
  });
  const rep = reply(r, 'Login');
  assert.strictEqual(rep.err, true);
  assert.strictEqual(rep.json.string, 'Bad server');
});
