'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { Backend, isLoopback, safeSegment, clientIdOfToken } = require('../lib/server');
const { TEXT_LIMITS } = require('../lib/queue');
const { tempRoot, startBackend, connect, connectPlayer, httpGet, sleep, waitFor } = require('./helpers');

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

// A phone as a page of the back end opens it: own origin; resolves with its server-given id.
async function phone(b, opts = {}) {
  const c = await connect(b.port, { origin: `http://127.0.0.1:${b.port}`, ...opts });
  c.id = (await c.next((m) => m.operation === 'hello')).data.clientId;
  return c;
}

async function pair(b) {
  const player = await connectPlayer(b.port);
  const browser = await phone(b);
  return { player, browser };
}

// A marker that travels after everything sent before it, so what did not arrive by then never will.
async function settle(player, browser) {
  const mark = Math.random();
  browser.send({ key: 'command', operation: 'send', data: { number: String(mark) } });
  await player.next((m) => m.operation === 'send' && m.data.number === String(mark));
}

test('handshake: the sub-protocol is given when offered; the state page answers', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  assert.equal((await connect(b.port)).ws.protocol, 'ws-connect');
  assert.equal((await connect(b.port, { protocol: '' })).ws.protocol, '');
  const plain = await httpGet(b.port, '/process/state');
  assert.equal(plain.status, 200);
  assert.equal(JSON.parse(plain.body).state, 'running');
});

test('only pages of the back end\'s own origin may open a websocket', async (t) => {
  const b = await startBackend(tempRoot(), { hostNames: ['karaoke.lan', 'proxy.lan:8443'] });
  t.after(() => b.close());
  const p = b.port;
  const refused = [`http://evil.example:${p}`, `http://127.0.0.1:${p + 1}`, 'null', `file://127.0.0.1:${p}`,
    `http://127.0.0.1.evil.example:${p}`, `http://karaoke.lan:${p + 1}`, 'http://proxy.lan:8444', ''];
  for (const origin of refused) {
    const err = await connect(p, { origin }).then(() => null, (e) => e);
    assert.equal(err && err.status, 403, origin);
    // Not even the player's key opens the door for a foreign page.
    const withKey = await connectPlayer(p, { origin }).then(() => null, (e) => e);
    assert.equal(withKey && withKey.status, 403, origin);
  }
  const accepted = [undefined, `http://127.0.0.1:${p}`, `http://localhost:${p}`, `http://[::1]:${p}`,
    `http://KARAOKE.lan:${p}`, 'https://proxy.lan:8443'];
  for (const origin of accepted) {
    const c = await connect(p, { origin });
    c.close();
  }
  assert.ok(b.logLines.some((l) => /origin http:\/\/evil\.example.* refused/.test(l)));
});

test('the own origins follow the address the back end is bound to', () => {
  const os = require('node:os');
  const name = os.hostname().toLowerCase();
  const cases = [
    ['127.0.0.1', ['127.0.0.1:5000', 'localhost:5000', '[::1]:5000'], [`${name}:5000`, '127.0.0.1:5001']],
    ['::1', ['[::1]:5000', 'localhost:5000'], [`${name}:5000`]],
    ['192.168.1.20', ['192.168.1.20:5000', `${name}:5000`, `${name}.local:5000`], ['localhost:5000', '127.0.0.1:5000']],
    ['0.0.0.0', ['localhost:5000', '127.0.0.1:5000', `${name}:5000`], ['0.0.0.0:5000']],
  ];
  cases.push(['127.0.0.1', ['box.lan:5000', 'box.lan:8080', '[fd00::7]:5000', '[fd00::8]:81'], ['box.lan:5001']]);
  for (const [host, yes, no] of cases) {
    const hostNames = ['Box.lan', 'box.lan:8080', 'fd00::7', '[fd00::8]:81'];
    const b = new Backend({ root: tempRoot(), host, port: 5000, hostNames, log: () => {} });
    const own = b.ownOrigins();
    for (const o of yes) assert.ok(own.has(o), `${host}: ${o}`);
    for (const o of no) assert.ok(!own.has(o), `${host}: ${o}`);
  }
});

test('the player is the connection with the right key; without it or with a wrong one it is a phone', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const watcher = await phone(b);
  const noKey = await connect(b.port);
  const wrongKey = await connectPlayer(b.port, { key: 'guessed' });
  const emptyKey = await connectPlayer(b.port, { key: '' });
  for (const c of [noKey, wrongKey, emptyKey]) {
    // Speaking as the player does not make it the player: its state is not shown, its order not taken.
    c.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'play', state: 'Stop' } });
    c.send({ clientId: 'localhost', key: 'queue', operation: 'order', data: [] });
  }
  assert.equal(JSON.parse((await httpGet(b.port, '/process/state')).body).player, false);

  const player = await connectPlayer(b.port);
  await waitFor(() => b.players.size === 1);
  assert.equal(JSON.parse((await httpGet(b.port, '/process/state')).body).player, true);
  // A message from a phone reaches the player under the phone's own id, never as "localhost".
  noKey.send({ clientId: 'localhost', key: 'command', operation: 'send', data: { clientId: 'localhost', number: '77' } });
  const sent = await player.next((m) => m.operation === 'send');
  assert.match(sent.clientId, /^web-[0-9a-f]{24}$/);
  assert.equal(sent.data.clientId, sent.clientId);
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'play', state: 'Play' } });
  await watcher.next((m) => m.data && m.data.state === 'Play');
  assert.equal(watcher.texts.filter((m) => m.data && m.data.state === 'Stop').length, 0);
  assert.equal(player.texts.filter((m) => m.operation === 'order').length, 0);
  assert.equal(wrongKey.texts.filter((m) => m.operation === 'order').length, 0);
  assert.ok(b.logLines.some((l) => /wrong player key/.test(l)));

  // A back end that was given no key has no player at all.
  const keyless = await startBackend(tempRoot(), { playerKey: '' });
  t.after(() => keyless.close());
  await connectPlayer(keyless.port);
  await connectPlayer(keyless.port, { key: '' });
  await sleep(50);
  assert.equal(keyless.players.size, 0);
});

test('a phone cannot drive the player: transport, power, settings, mixer and order are refused', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  const refusedMessages = [
    { key: 'command', operation: 'code', data: { type: 'play', click: 'stop' } },
    { key: 'command', operation: 'code', data: { type: 'play', click: 'next' } },
    { key: 'command', operation: 'code', data: { type: 'main', click: 'reboot' } },
    { key: 'command', operation: 'code', data: { type: 'mixer', click: 'master-plus' } },
    { key: 'command', operation: 'text', data: { type: 'connect', liveAudio: true } },
    { key: 'command', operation: 'load', data: { file: 'x' } },
    { key: 'command', operation: 'cloud', data: { type: 'catalog' } },
    { key: 'queue', operation: 'order', data: [1, 2] },
  ];
  for (const m of refusedMessages) browser.send({ clientId: 'localhost', ...m });
  await settle(player, browser);
  assert.deepEqual(player.texts.filter((m) => m.operation !== 'welcome').map((m) => m.operation), ['send']);
  assert.ok(b.logLines.some((l) => /"command" "code" refused/.test(l)));
});

test('a phone queues songs and edits or removes only its own entries', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  const other = await phone(b);
  assert.notEqual(browser.id, other.id);

  // The id a message names is not the sender's: the server's id is.
  browser.send({ clientId: other.id, key: 'queue', operation: 'insert', data: entry({ id: 5, clientId: other.id, number: 'LocalData', file: 'a.mp3', path: '/songs' }) });
  const ins = await player.next((m) => m.operation === 'insert');
  assert.equal(ins.clientId, browser.id);
  assert.equal(ins.data.clientId, browser.id);
  assert.ok(Number.isSafeInteger(ins.data.id) && ins.data.id !== 5);
  // A phone names a song by its number; files and folders of its own are not kept.
  assert.deepEqual([ins.data.file, ins.data.path], [undefined, undefined]);
  const mine = ins.data.id;
  other.send({ key: 'queue', operation: 'insert', data: entry({ title: 'Theirs' }) });
  const theirs = (await player.next((m) => m.operation === 'insert' && m.data.id !== mine)).data.id;

  // Someone else's entry: neither edited nor removed, and the player hears nothing of it.
  browser.send({ key: 'queue', operation: 'update', data: { id: theirs, title: 'Taken over', clientId: browser.id } });
  browser.send({ key: 'queue', operation: 'delete', data: { id: theirs } });
  await settle(player, browser);
  assert.equal(player.texts.filter((m) => m.operation === 'update' || m.operation === 'delete').length, 0);
  assert.equal(b.queue.find(theirs).title, 'Theirs');
  assert.equal(b.queue.find(theirs).clientId, other.id);

  // Its own entry: the editable members change; the song, its files, rank and owner stay.
  browser.send({ key: 'queue', operation: 'update', data: { id: mine, title: 'New', pitch: -1, clientId: other.id, file: '/etc/passwd', rank: 7 } });
  const upd = await player.next((m) => m.operation === 'update');
  assert.deepEqual([upd.clientId, upd.data.id, upd.data.title, upd.data.pitch, upd.data.rank, upd.data.clientId, upd.data.file],
    [browser.id, mine, 'New', -1, 1, browser.id, undefined]);
  browser.send({ key: 'queue', operation: 'delete', data: { id: mine } });
  const del = await player.next((m) => m.operation === 'delete');
  assert.deepEqual([del.clientId, del.data.id], [browser.id, mine]);
  assert.deepEqual(JSON.parse((await httpGet(b.port, '/samples/server/queue')).body).map((e) => e.id), [theirs]);
  assert.ok(b.logLines.some((l) => /update of another client's entry refused/.test(l)));
});

test('a page keeps its client id across reloads through its cookie; the id does not show the cookie', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const page = await httpGet(b.port, '/');
  const cookie = page.headers.get('set-cookie').split(';')[0];
  assert.match(cookie, /^kt_client=[A-Za-z0-9_-]{22,64}$/);
  assert.match(page.headers.get('set-cookie'), /HttpOnly; SameSite=Strict/);
  assert.equal((await httpGet(b.port, '/', { Cookie: cookie })).headers.get('set-cookie'), null);
  const first = await phone(b, { cookie });
  const again = await phone(b, { cookie });
  const stranger = await phone(b);
  const token = cookie.split('=')[1];
  assert.equal(first.id, clientIdOfToken(token));
  assert.equal(again.id, first.id);
  assert.notEqual(stranger.id, first.id);
  assert.ok(!first.id.includes(token));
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
  assert.deepEqual(JSON.parse(q.body).map((e) => [e.id, e.rank, e.title, e.pitch, e.tempo]),
    [[7001, 1, 'Tom &amp; Jerry', 2, -3], [7002, 2, 'Tom &amp; Jerry', 2, -3]]);
  await b.close();
  const saved = JSON.parse(fs.readFileSync(path.join(b.root, 'data', 'queue.json'), 'utf8'));
  assert.equal(saved.length, 2);
});

test('player delete, order and load are applied; order and load are echoed; load writes the cached configuration', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  for (const id of [11, 12, 13, 14]) {
    player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id, data: entry({ id }) });
    await player.next((m) => m.id === id);
  }
  player.send({ clientId: 'localhost', key: 'queue', operation: 'delete', id: 14, data: entry({ id: 14 }) });
  assert.equal((await browser.next((m) => m.operation === 'delete')).data.id, 14);
  // An order that names some ids only keeps the others after them; unknown ids are passed over.
  player.send({ clientId: 'localhost', key: 'queue', operation: 'order', data: [13, 999, 11] });
  assert.deepEqual((await player.next((m) => m.operation === 'order')).data, [13, 11, 12]);
  assert.deepEqual((await browser.next((m) => m.operation === 'order')).data, [13, 11, 12]);

  player.send({ clientId: 'localhost', key: 'command', operation: 'load', data: { file: 'My Songs' } });
  const load = await player.next((m) => m.operation === 'load');
  assert.deepEqual(load.data, { file: 'My Songs', count: 3 });
  await browser.next((m) => m.operation === 'load');
  const cfg = JSON.parse(fs.readFileSync(path.join(b.root, 'data', 'cache', 'config.json'), 'utf8'));
  assert.equal(cfg.file, 'My Songs');
});

test('a browser that joins late gets the last states; the player\'s secrets never reach a phone', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'connect', lockString: '4321', inputCode: '12', joinString: 'abc', karaoke: true } });
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'play', state: 1 } });
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'play', state: 2 } });
  await browser.next((m) => m.data && m.data.state === 2);
  const late = await phone(b);
  const st = await late.next((m) => m.data && m.data.type === 'play');
  assert.equal(st.data.state, 2);
  assert.equal(late.texts.filter((m) => m.data && m.data.type === 'play').length, 1);
  for (const c of [browser, late]) {
    const cs = await c.next((m) => m.data && m.data.type === 'connect');
    assert.deepEqual([cs.data.lockString, cs.data.inputCode, cs.data.joinString, cs.data.karaoke], ['', '', '', true]);
  }
});

test('binary messages go from the player to browsers only', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  player.sendBinary(Buffer.from([1, 2, 3, 4]));
  browser.sendBinary(Buffer.from([9, 9]));
  assert.ok(await waitFor(() => browser.binaries.length > 0));
  assert.deepEqual([...browser.binaries[0]], [1, 2, 3, 4]);
  await settle(player, browser);
  assert.equal(player.binaries.length, 0);
});

test('bad input: not JSON is ignored; oversized messages close that connection only', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  browser.sendText('{not json');
  browser.sendText('[1,2]');
  await settle(player, browser);
  assert.ok(b.logLines.some((l) => /not JSON/.test(l)));

  // A phone's message of more than 64 KiB, and a player's of more than 16 MiB.
  browser.send({ key: 'queue', operation: 'insert', data: entry({ title: 'x'.repeat(100 * 1024) }) });
  assert.equal(await browser.closed, 1009);
  const bigPlayer = await connectPlayer(b.port);
  bigPlayer.sendBinary(Buffer.alloc(17 * 1024 * 1024));
  assert.equal(await bigPlayer.closed, 1009);
  assert.equal(b.queue.entries.length, 0);

  // The back end goes on for everyone else.
  const next = await phone(b);
  player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 1, data: entry({ id: 1 }) });
  await player.next((m) => m.id === 1);
  await next.next((m) => m.id === 1);
  // Texts of an accepted message are cut to their bound.
  next.send({ key: 'queue', operation: 'insert', data: entry({ title: 't'.repeat(5000) }) });
  assert.equal((await player.next((m) => m.operation === 'insert' && m.clientId === next.id)).data.title.length, TEXT_LIMITS.title);
});

test('a 3 MB order of 1.5 million ids is answered at once', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  for (const id of [21, 22, 23]) {
    player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id, data: entry({ id }) });
    await player.next((m) => m.id === id);
  }
  const order = (ids) => JSON.stringify({ clientId: 'localhost', data: ids, key: 'queue', operation: 'order' });
  // Any order is linear in its ids; one as long as a full queue is read and applied.
  const full = order([23, 21, ...new Array(4998).fill(7)]);
  player.sendText(full);
  assert.deepEqual((await player.next((m) => m.operation === 'order')).data, [23, 21, 22]);
  assert.ok(b.lastHandling.ms < 50, `full queue order handled in ${b.lastHandling.ms} ms`);

  const text = order([22, ...new Array(1500000).fill(7)]);
  assert.ok(text.length >= 3e6);
  const before = player.texts.length;
  const t0 = Date.now();
  player.sendText(text);
  // Too long to be a queue's order: not applied, answered with the back end's order.
  const ord = await player.next((m) => m.operation === 'order' && player.texts.indexOf(m) >= before);
  const roundTrip = Date.now() - t0;
  assert.deepEqual(ord.data, [23, 21, 22]);
  assert.equal(b.lastHandling.operation, 'order');
  assert.ok(b.lastHandling.ms < 50, `handled in ${b.lastHandling.ms} ms`);
  assert.ok(roundTrip < 2000, `answered in ${roundTrip} ms`);
  assert.ok(b.logLines.some((l) => /bytes from the player not read; order answered/.test(l)));

  // From a phone the same message ends its connection at once.
  const t1 = Date.now();
  browser.sendText(text);
  assert.equal(await browser.closed, 1009);
  assert.ok(Date.now() - t1 < 2000);
  await phone(b);
});

test('1,000 inserts write the queue file a few times, each write whole', async (t) => {
  const b = await startBackend(tempRoot(), { phoneSongs: 500, saveDelayMs: 100 });
  t.after(() => b.close());
  const { player, browser } = await pair(b);
  const file = path.join(b.root, 'data', 'queue.json');
  let reads = 0;
  let reading = true;
  const reader = (async () => {
    while (reading) {
      let text = null;
      try { text = fs.readFileSync(file, 'utf8'); } catch { /* not written yet */ }
      if (text !== null) {
        assert.ok(Array.isArray(JSON.parse(text)));
        reads++;
      }
      await sleep(2);
    }
  })();
  // Ten bursts over half a second or so, from the player and a phone.
  const t0 = Date.now();
  for (let burst = 0; burst < 10; burst++) {
    for (let i = burst * 50; i < burst * 50 + 50; i++) {
      player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 100000 + i, data: entry({ id: 100000 + i }) });
      browser.send({ key: 'queue', operation: 'insert', data: entry({ customer: `c${i}` }) });
    }
    await player.next((m) => m.id === 100000 + burst * 50 + 49);
    await sleep(40);
  }
  await waitFor(() => b.queue.entries.length === 1000);
  assert.ok(await waitFor(() => !b.queue.pending));
  const readsBefore = reads;
  await waitFor(() => reads > readsBefore);
  reading = false;
  await reader;
  assert.equal(JSON.parse(fs.readFileSync(file, 'utf8')).length, 1000);
  // At most one write per save delay, whatever the number of changes.
  const most = Math.max(6, Math.ceil((Date.now() - t0) / b.queue.saveDelayMs) + 1);
  assert.ok(b.queue.writes >= 2 && b.queue.writes <= most, `${b.queue.writes} writes`);
  assert.ok(readsBefore > 0);
  assert.deepEqual(fs.readdirSync(path.dirname(file)).filter((n) => n.endsWith('.tmp')), []);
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
  const p = await connectPlayer(b1.port);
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

test('a start removes the temporaries of a back end killed while it wrote, not a running one\'s', async () => {
  const { spawnSync, spawn } = require('node:child_process');
  const root = tempRoot();
  const data = path.join(root, 'data');
  fs.mkdirSync(data, { recursive: true });
  // A writer that is gone (a process that ended), one that still runs, and names that are not ours.
  const gone = spawnSync(process.execPath, ['-e', 'process.stdout.write(String(process.pid))']).stdout.toString();
  const alive = spawn(process.execPath, ['-e', 'setTimeout(() => {}, 30000)']);
  const names = [`queue.json.${gone}.tmp`, `queue.json.${alive.pid}.tmp`, 'queue.json.tmp', 'queue.json.1x.tmp', 'songs.json.1.tmp'];
  for (const n of names) fs.writeFileSync(path.join(data, n), '[');
  const lines = [];
  try {
    const b = new Backend({ root, port: 0, log: (l) => lines.push(l) });
    assert.equal(b.queue.entries.length, 0);
    assert.deepEqual(fs.readdirSync(data).sort(), names.slice(1).sort());
    assert.ok(lines.some((l) => l.includes(`queue.json.${gone}.tmp removed`)));
  } finally {
    alive.kill('SIGKILL');
  }
});

test('helpers: loopback test and path segments', () => {
  for (const a of ['127.0.0.1', '::1', '::ffff:127.0.0.1', '127.3.4.5']) assert.ok(isLoopback(a), a);
  for (const a of ['10.0.0.1', '::ffff:192.168.1.2', '', undefined]) assert.ok(!isLoopback(a), String(a));
  for (const s of ['a.mp3', '123.txt']) assert.ok(safeSegment(s), s);
  for (const s of ['', '.', '..', 'a/b', 'a\\b', 'a\0b']) assert.ok(!safeSegment(s), s);
});

function startScript(root, extra = []) {
  const { spawn } = require('node:child_process');
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'index.js'), '--root', root, '--port', '0', ...extra],
    { env: { ...process.env, KT420_WEB_HOST: '127.0.0.1' } });
  child.out = '';
  child.err = '';
  child.stderr.on('data', (d) => { child.err += d; });
  child.exited = new Promise((resolve) => child.on('exit', (c) => resolve(c)));
  child.port = new Promise((resolve, reject) => {
    child.on('exit', () => reject(new Error('ended: ' + child.out)));
    const t = setTimeout(() => reject(new Error('no listening line: ' + child.out)), 10000);
    child.stdout.on('data', (d) => {
      child.out += d;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(child.out);
      if (m) { clearTimeout(t); resolve(Number(m[1])); }
    });
  });
  return child;
}

test('the entry script reports its pid, listens where it is told and ends on SIGTERM', async () => {
  const root = tempRoot();
  const child = startScript(root);
  const port = await child.port;
  assert.match(child.out, new RegExp(`^PID: ${child.pid} `));
  assert.equal((await httpGet(port, '/process/state')).status, 200);
  // A change made just before the end is in the queue file after it.
  const c = await connect(port);
  c.send({ key: 'queue', operation: 'insert', data: entry({ title: 'Last' }) });
  await c.next((m) => m.operation === 'insert');
  child.kill('SIGTERM');
  assert.equal(await child.exited, 0);
  assert.deepEqual(JSON.parse(fs.readFileSync(path.join(root, 'data', 'queue.json'), 'utf8')).map((e) => e.title), ['Last']);

  // A back end that cannot serve says why on a line of its own and ends.
  const held = http.createServer();
  await new Promise((resolve) => held.listen(0, '127.0.0.1', resolve));
  const heldPort = held.address().port;
  const cases = [
    [['--port', 'x'], 2, 'cannot start: the port "x" is not a number from 1 to 65535'],
    [['--port=5e3'], 2, 'cannot start: the port "5e3" is not a number from 1 to 65535'],
    [['--port=70000'], 2, 'cannot start: the port "70000" is not a number from 1 to 65535'],
    [[`--port=${heldPort}`], 1, `cannot start: port ${heldPort} on 127.0.0.1 is in use by another program`],
  ];
  for (const [extra, code, line] of cases) {
    const bad = startScript(root, extra);
    bad.port.catch(() => {});
    assert.equal(await bad.exited, code, extra.join(' '));
    assert.ok(bad.err.split('\n').includes(line), bad.err);
  }
  held.close();
});

test('the entry script takes the player key from its input, never its arguments, and ends on ".exit" with the queue written', async () => {
  const root = tempRoot();
  const key = 'k'.repeat(64);
  const child = startScript(root, ['--key-stdin']);
  child.stdin.write(`${key}\n`);
  const port = await child.port;
  assert.ok(!fs.readFileSync(`/proc/${child.pid}/cmdline`, 'utf8').includes(key));
  const player = await connectPlayer(port, { key });
  player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 41, data: entry({ id: 41 }) });
  await player.next((m) => m.id === 41);
  assert.equal(JSON.parse((await httpGet(port, '/process/state')).body).player, true);
  child.stdin.write('.exit\n');
  assert.equal(await child.exited, 0);
  assert.deepEqual(JSON.parse(fs.readFileSync(path.join(root, 'data', 'queue.json'), 'utf8')).map((e) => e.id), [41]);

  // The end of the input (the player went away) ends it as well.
  const orphan = startScript(root, ['--key-stdin']);
  orphan.stdin.write(`${key}\n`);
  await orphan.port;
  orphan.stdin.end();
  assert.equal(await orphan.exited, 0);
});
