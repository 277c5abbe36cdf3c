'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Backend, isLoopback, safeSegment } = require('../lib/server');
const { encodeFrame } = require('../lib/ws');
const http = require('node:http');
const { tempRoot, startBackend, connect, httpGet, sleep } = require('./helpers');

function rawGet(port, p) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: p, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

const entry = (over = {}) => ({
  id: 0, rank: 99, pitch: 2, tempo: -3, number: '1234', title: 'Tom &amp; Jerry', artist: 'A', customer: 'Bo', ...over,
});

async function pair(b) {
  const player = await connect(b.port);
  const browser = await connect(b.port);
  // The player is known by its first message.
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'connect' } });
  await browser.next((m) => m.operation === 'text');
  return { player, browser };
}

test('handshake', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const withProto = await connect(b.port);
  assert.match(withProto.handshake, /Sec-WebSocket-Protocol: ws-connect/);
  const without = await connect(b.port, { protocol: '' });
  assert.doesNotMatch(without.handshake, /Sec-WebSocket-Protocol/);
  const plain = await httpGet(b.port, '/process/state');
  assert.equal(plain.status, 200);
  assert.equal(JSON.parse(plain.body).state, 'running');
});

test('player insert is stored, echoed with its rank and shown to browsers', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 7001, data: entry({ id: 7001 }) });
  const echo = await player.next((m) => m.key === 'queue');
  assert.deepEqual([echo.operation, echo.clientId, echo.id, echo.data.rank], ['insert', 'localhost', 7001, 1]);
  const seen = await browser.next((m) => m.key === 'queue');
  assert.equal(seen.data.id, 7001);
  player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 7002, data: entry({ id: 7002 }) });
  assert.equal((await player.next((m) => m.id === 7002)).data.rank, 2);

  const q = await httpGet(b.port, '/samples/server/queue?t=123');
  assert.equal(q.status, 200);
  assert.match(q.type, /^application\/json/);
  const arr = JSON.parse(q.body);
  assert.deepEqual(arr.map((e) => [e.id, e.rank, e.title, e.pitch, e.tempo]),
    [[7001, 1, 'Tom &amp; Jerry', 2, -3], [7002, 2, 'Tom &amp; Jerry', 2, -3]]);
  const saved = JSON.parse(fs.readFileSync(path.join(b.root, 'data', 'queue.json'), 'utf8'));
  assert.equal(saved.length, 2);

  player.send({ clientId: 'localhost', key: 'queue', operation: 'delete', id: 7001, data: entry({ id: 7001 }) });
  const del = await browser.next((m) => m.operation === 'delete');
  assert.equal(del.data.id, 7001);
  assert.deepEqual(JSON.parse((await httpGet(b.port, '/samples/server/queue')).body).map((e) => e.id), [7002]);
});

test('browser queue changes reach the player with the browser id', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  browser.send({ clientId: 'web-42', key: 'queue', operation: 'insert', data: entry({ id: 5, number: 'LocalData', file: 'a.mp3', path: '/songs' }) });
  const ins = await player.next((m) => m.operation === 'insert');
  assert.equal(ins.clientId, 'web-42');
  assert.equal(ins.data.clientId, 'web-42');
  assert.ok(Number.isSafeInteger(ins.data.id) && ins.data.id > 0);
  assert.equal(ins.data.file, 'a.mp3');
  const id1 = ins.data.id;
  browser.send({ clientId: 'web-42', key: 'queue', operation: 'insert', data: entry() });
  const id2 = (await player.next((m) => m.operation === 'insert' && m.data.id !== id1)).data.id;

  browser.send({ clientId: 'web-42', key: 'queue', operation: 'update', data: { id: id1, title: 'New', pitch: -1 } });
  const upd = await player.next((m) => m.operation === 'update');
  assert.deepEqual([upd.data.id, upd.data.title, upd.data.pitch, upd.data.rank], [id1, 'New', -1, 1]);

  // An order that names one id only keeps the other entry after it.
  browser.send({ clientId: 'web-42', key: 'queue', operation: 'order', data: [id2, 999] });
  const ord = await player.next((m) => m.operation === 'order');
  assert.deepEqual(ord.data, [id2, id1]);

  browser.send({ clientId: 'web-42', key: 'queue', operation: 'delete', data: { id: id2 } });
  await player.next((m) => m.operation === 'delete');
  assert.deepEqual(JSON.parse((await httpGet(b.port, '/samples/server/queue')).body).map((e) => e.id), [id1]);

  // An update for an unknown id changes nothing and is not relayed.
  browser.send({ clientId: 'web-42', key: 'queue', operation: 'update', data: { id: 123456, title: 'X' } });
  browser.send({ clientId: 'web-42', key: 'command', operation: 'code', data: { type: 'button', click: 'next' } });
  const code = await player.next((m) => m.operation === 'code');
  assert.equal(code.clientId, 'web-42');
  assert.equal(player.texts.filter((m) => m.operation === 'update').length, 1);
});

test('player order and load are echoed; load writes the cached configuration', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  for (const id of [11, 12, 13]) {
    player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id, data: entry({ id }) });
    await player.next((m) => m.id === id);
  }
  player.send({ clientId: 'localhost', key: 'queue', operation: 'order', data: [13, 11, 12] });
  assert.deepEqual((await player.next((m) => m.operation === 'order')).data, [13, 11, 12]);
  assert.deepEqual((await browser.next((m) => m.operation === 'order')).data, [13, 11, 12]);

  player.send({ clientId: 'localhost', key: 'command', operation: 'load', data: { file: 'My Songs' } });
  const load = await player.next((m) => m.operation === 'load');
  assert.deepEqual(load.data, { file: 'My Songs', count: 3 });
  await browser.next((m) => m.operation === 'load');
  const cfg = JSON.parse(fs.readFileSync(path.join(b.root, 'data', 'cache', 'config.json'), 'utf8'));
  assert.equal(cfg.file, 'My Songs');
});

test('a browser that joins late gets the last play state; commands a browser may not send are dropped', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'play', state: 1 } });
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'play', state: 2 } });
  await browser.next((m) => m.data && m.data.state === 2);
  const late = await connect(b.port);
  const st = await late.next((m) => m.data && m.data.type === 'play');
  assert.equal(st.data.state, 2);
  assert.equal(late.texts.filter((m) => m.data && m.data.type === 'play').length, 1);

  browser.send({ clientId: 'web-1', key: 'command', operation: 'cloud', data: { type: 'catalog' } });
  browser.send({ clientId: 'web-1', key: 'command', operation: 'send', data: { clientId: 'web-1', number: '12' } });
  const sent = await player.next((m) => m.operation === 'send');
  assert.equal(sent.data.number, '12');
  assert.equal(player.texts.filter((m) => m.operation === 'cloud').length, 0);
});

test('a browser cannot speak with the id of the player or of another browser', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  const other = await connect(b.port);
  browser.send({ clientId: 'web-a', key: 'command', operation: 'code', data: { n: 1 } });
  other.send({ clientId: 'web-a', key: 'command', operation: 'code', data: { n: 2 } });
  browser.send({ clientId: 'web-b', key: 'command', operation: 'code', data: { n: 3 } });
  other.send({ clientId: 'web-c', key: 'command', operation: 'code', data: { n: 4 } });
  await player.next((m) => m.data && m.data.n === 4);
  assert.deepEqual(player.texts.filter((m) => m.operation === 'code').map((m) => [m.clientId, m.data.n]),
    [['web-a', 1], ['web-c', 4]]);
  // Once its first owner leaves, the id is free again.
  const closed = new Promise((res) => browser.on('close', res));
  browser.close();
  await closed;
  for (let i = 0; i < 50 && b.idOwners.get('web-a'); i++) await sleep(20);
  const third = await connect(b.port);
  third.send({ clientId: 'web-a', key: 'command', operation: 'code', data: { n: 5 } });
  await player.next((m) => m.data && m.data.n === 5);
});

test('binary frames go from the player to browsers only', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  player.sendBinary(Buffer.from([1, 2, 3, 4]));
  browser.sendBinary(Buffer.from([9, 9]));
  for (let i = 0; i < 100 && browser.binaries.length === 0; i++) await sleep(20);
  assert.deepEqual([...browser.binaries[0]], [1, 2, 3, 4]);
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'mark' } });
  await browser.next((m) => m.data && m.data.type === 'mark');
  assert.equal(player.binaries.length, 0);
});

test('bad frames: not JSON is ignored, fragments are joined, ping is answered, oversize closes', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  browser.sendText('{not json');
  browser.sendText('[1,2]');
  // A text message in two fragments, masked as a client must.
  const whole = Buffer.from(JSON.stringify({ clientId: 'web-9', key: 'command', operation: 'code', data: { type: 'x' } }));
  const f1 = encodeFrame(0x1, whole.subarray(0, 10), true);
  f1[0] &= 0x7f; // not final
  const f2 = encodeFrame(0x0, whole.subarray(10), true);
  browser.socket.write(Buffer.concat([f1, f2]));
  assert.equal((await player.next((m) => m.operation === 'code')).clientId, 'web-9');

  const pong = new Promise((res) => browser.socket.on('data', (d) => { if ((d[0] & 0x0f) === 0xa) res(d); }));
  browser.socket.write(encodeFrame(0x9, Buffer.from('hi'), true));
  assert.ok(await pong);

  // A frame header announcing more than the cap ends that connection only.
  const closed = new Promise((res) => browser.on('close', res));
  const head = Buffer.alloc(14);
  head[0] = 0x82; head[1] = 0x80 | 127;
  head.writeBigUInt64BE(BigInt(64) << 20n, 2);
  browser.socket.write(head);
  await closed;
  player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 1, data: entry({ id: 1 }) });
  await player.next((m) => m.id === 1);
  assert.ok(b.logLines.some((l) => /not JSON/.test(l)));
  assert.ok(b.logLines.some((l) => /too large/.test(l)));
});

test('media folders are served from the prepared list file, with ranges, and no path leaves them', async (t) => {
  const root = tempRoot();
  const folder = path.join(root, 'media', '123');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, '123.txt'), 'MusicFile:a song.mp3\r\nLyricFile:123.mp4\r\n');
  fs.writeFileSync(path.join(folder, 'a song.mp3'), Buffer.from('0123456789'));
  fs.mkdirSync(path.join(root, 'media', '9'), { recursive: true });
  fs.writeFileSync(path.join(root, 'media', '9', '9.txt'), 'error:This format is not supported.\r\n');
  fs.writeFileSync(path.join(root, 'secret.txt'), 'no');
  const b = await startBackend(root);
  t.after(() => b.close());

  const list = await httpGet(b.port, '/samples/server/media/123');
  assert.equal(list.status, 200);
  const j = JSON.parse(list.body);
  assert.deepEqual(j.music, ['/samples/server/media/123/a%20song.mp3']);
  assert.deepEqual(j.lyric, ['/samples/server/media/123/123.mp4']);
  assert.equal(JSON.parse((await httpGet(b.port, '/samples/server/media/9')).body).error, 'This format is not supported.');

  const file = await httpGet(b.port, j.music[0]);
  assert.equal(file.status, 200);
  assert.equal(file.type, 'audio/mpeg');
  assert.equal(file.body.toString(), '0123456789');
  const r = await fetch(`http://127.0.0.1:${b.port}${j.music[0]}`, { headers: { Range: 'bytes=2-4' } });
  assert.equal(r.status, 206);
  assert.equal(Buffer.from(await r.arrayBuffer()).toString(), '234');
  const tail = await fetch(`http://127.0.0.1:${b.port}${j.music[0]}`, { headers: { Range: 'bytes=-3' } });
  assert.equal(Buffer.from(await tail.arrayBuffer()).toString(), '789');
  const bad = await fetch(`http://127.0.0.1:${b.port}${j.music[0]}`, { headers: { Range: 'bytes=20-' } });
  assert.equal(bad.status, 416);

  const cases = [
    ['/samples/server/media/123/..%2F..%2Fsecret.txt', 400],
    ['/samples/server/media/..%2Fsecret.txt', 400],
    ['/samples/server/media/77', 404],
    ['/samples/server/media/123/missing.mp3', 404],
    ['/samples/server/media/123/%E0%A4%A', 400],
  ];
  for (const [p, status] of cases) assert.equal((await httpGet(b.port, p)).status, status, p);
  // Raw paths as a hostile client sends them, without a client's own clean-up.
  for (const p of ['/../secret.txt', '/samples/server/media/../../secret.txt', '/%2e%2e/secret.txt',
    '/samples/server/media/123/../../../secret.txt', '/..%5csecret.txt']) {
    const got = await rawGet(b.port, p);
    assert.notEqual(got.status, 200, p);
    assert.notEqual(got.body, 'no', p);
  }
  assert.equal((await httpGet(b.port, '/')).status, 200);
});

test('the queue survives a restart; an unreadable queue file is set aside', async () => {
  const root = tempRoot();
  const b1 = await startBackend(root);
  const p = await connect(b1.port);
  p.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 31, data: entry({ id: 31 }) });
  await p.next((m) => m.id === 31);
  await b1.close();
  const b2 = await startBackend(root);
  assert.deepEqual(JSON.parse((await httpGet(b2.port, '/samples/server/queue')).body).map((e) => e.id), [31]);
  await b2.close();

  const file = path.join(root, 'data', 'queue.json');
  fs.writeFileSync(file, '[{"id":1,');
  const b3 = new Backend({ root, port: 0, log: () => {} });
  assert.equal(b3.queue.entries.length, 0);
  assert.equal(fs.readFileSync(file + '.bad', 'utf8'), '[{"id":1,');
});

test('helpers: loopback test and path segments', () => {
  for (const a of ['127.0.0.1', '::1', '::ffff:127.0.0.1', '127.3.4.5']) assert.ok(isLoopback(a), a);
  for (const a of ['10.0.0.1', '::ffff:192.168.1.2', '', undefined]) assert.ok(!isLoopback(a), String(a));
  for (const s of ['a.mp3', '123.txt']) assert.ok(safeSegment(s), s);
  for (const s of ['', '.', '..', 'a/b', 'a\\b', 'a\0b']) assert.ok(!safeSegment(s), s);
});

test('the entry script reports its pid, listens where it is told and ends on SIGTERM', async () => {
  const { spawn } = require('node:child_process');
  const root = tempRoot();
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'index.js'), '--root', root, '--port', '0'],
    { env: { ...process.env, KT420_WEB_HOST: '127.0.0.1' } });
  let out = '';
  const port = await new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error('no listening line: ' + out)), 10000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (m) { clearTimeout(t); resolve(Number(m[1])); }
    });
  });
  assert.match(out, new RegExp(`^PID: ${child.pid} `));
  assert.equal((await httpGet(port, '/process/state')).status, 200);
  const code = await new Promise((resolve) => { child.on('exit', (c) => resolve(c)); child.kill('SIGTERM'); });
  assert.equal(code, 0);

  const bad = spawn(process.execPath, [path.join(__dirname, '..', 'index.js'), '--root', root, '--port', 'x']);
  assert.equal(await new Promise((resolve) => bad.on('exit', resolve)), 2);
});
