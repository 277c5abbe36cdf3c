'use strict';
// What phones may put into the back end: songs of the songbook by number with bounded texts, a fair
// share of waiting songs each, and identities that no other phone can take over. The last test
// sends random frames to the phones' message reader.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Backend, networkOf } = require('../lib/server');
const { TEXT_LIMITS } = require('../lib/queue');
const { tempRoot, startBackend, connect, connectPlayer, httpGet, sleep, waitFor } = require('./helpers');

const song = (over = {}) => ({ rank: 99, pitch: 0, tempo: 0, number: '101', title: 'Blue Harbour', artist: 'The Testers', customer: 'Ann', ...over });

async function phone(b, opts = {}) {
  const c = await connect(b.port, { origin: `http://127.0.0.1:${b.port}`, ...opts });
  c.id = (await c.next((m) => m.operation === 'hello')).data.clientId;
  return c;
}

// A phone with the cookie a page of the back end gave it.
async function pagePhone(b) {
  const page = await httpGet(b.port, '/');
  const cookie = page.headers.get('set-cookie').split(';')[0];
  const c = await phone(b, { cookie });
  c.cookie = cookie;
  return c;
}

async function queueOf(b) {
  return JSON.parse((await httpGet(b.port, '/samples/server/queue')).body);
}

// Inserts and waits until the back end has answered it: the entry comes back, or a refusal.
async function request(c, data) {
  const before = c.texts.length;
  c.send({ key: 'queue', operation: 'insert', data });
  return c.next((m, i = c.texts.indexOf(m)) => i >= before &&
    ((m.operation === 'insert' && m.clientId === c.id) || m.operation === 'refused'));
}

test('a phone\'s files, folders and songs outside the songbook are never kept as paths', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const player = await connectPlayer(b.port);
  const p = await phone(b);
  const planted = { number: '987654', title: 'PATH-PLANT', file: 'passwd', path: '/etc/', album: '/root' };
  const got = await request(p, song(planted));
  assert.equal(got.operation, 'insert');
  for (const m of ['file', 'path', 'album']) assert.equal(got.data[m], undefined, m);
  const relayed = await player.next((m) => m.operation === 'insert' && m.data.title === 'PATH-PLANT');
  assert.equal(relayed.data.file, undefined);
  // The player's own entries keep theirs.
  player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 77, data: song({ id: 77, number: 'LocalData', file: 'a.mp3', path: '/songs' }) });
  await player.next((m) => m.id === 77);
  await b.close();
  const saved = fs.readFileSync(path.join(b.root, 'data', 'queue.json'), 'utf8');
  assert.ok(!saved.includes('passwd') && !saved.includes('/etc/'), saved);
  assert.ok(saved.includes('a.mp3'));

  // A queue file of an older back end that kept a phone's path: read without it.
  const root = tempRoot();
  fs.mkdirSync(path.join(root, 'data'));
  fs.writeFileSync(path.join(root, 'data', 'queue.json'), JSON.stringify([
    { id: 1, rank: 1, number: '987654', title: 'PATH-PLANT', clientId: 'web-0123456789abcdef01234567', file: 'passwd', path: '/etc/' },
    { id: 2, rank: 2, number: 'LocalData', title: 'Own', clientId: 'localhost', file: 'b.mp3', path: '/music' },
  ]));
  const old = await startBackend(root);
  t.after(() => old.close());
  const q = await queueOf(old);
  assert.deepEqual(q.map((e) => [e.id, e.file, e.path]), [[1, undefined, undefined], [2, 'b.mp3', '/music']]);
});

test('a song the published songbook lacks is refused; the songbook is read again when it changes', async (t) => {
  const root = tempRoot();
  const b = await startBackend(root);
  t.after(() => b.close());
  const p = await phone(b);
  // With no songbook published yet, the player is the judge.
  assert.equal((await request(p, song({ number: '555' }))).operation, 'insert');
  const dir = path.join(root, 'media', 'songbook');
  fs.mkdirSync(dir, { recursive: true });
  const publish = (numbers) => fs.writeFileSync(path.join(dir, 'songbook.json'),
    JSON.stringify({ title: 'Songs', songs: numbers.map((n) => ({ number: n, title: `S${n}`, artist: 'A' })) }));
  publish([101, 102]);
  for (const [number, kept] of [['101', true], ['0102', true], ['987654', false], ['LocalData', false], ['', false], [101, true]]) {
    const got = await request(p, song({ number }));
    assert.equal(got.operation, kept ? 'insert' : 'refused', String(number));
    if (kept) p.send({ key: 'queue', operation: 'delete', data: { id: got.data.id } });
    else assert.equal(got.data.reason, 'songbook');
  }
  publish([101, 102, 987654]);
  assert.equal((await request(p, song({ number: '987654' }))).operation, 'insert');
  assert.ok(b.logLines.some((l) => /insert \(songbook\) refused/.test(l)));
});

test('texts are cut to their bounds, never inside an escape or a character', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const p = await phone(b);
  const cases = [
    ['title', 'x'.repeat(12 * 1024), 'x'.repeat(TEXT_LIMITS.title)],
    ['artist', 'a'.repeat(TEXT_LIMITS.artist - 2) + '&amp;b', 'a'.repeat(TEXT_LIMITS.artist - 2)],
    ['customer', 'c'.repeat(TEXT_LIMITS.customer - 1) + '😀', 'c'.repeat(TEXT_LIMITS.customer - 1)],
    ['number', '1'.repeat(500), '1'.repeat(TEXT_LIMITS.number)],
    ['title', 'Tom &amp; Jerry', 'Tom &amp; Jerry'],
  ];
  for (const [member, given, kept] of cases) {
    const got = await request(p, song({ [member]: given }));
    assert.equal(got.data[member], kept, member);
    p.send({ key: 'queue', operation: 'delete', data: { id: got.data.id } });
  }
  // An edit is bounded the same way.
  const mine = await request(p, song());
  p.send({ key: 'queue', operation: 'update', data: { id: mine.data.id, title: 'y'.repeat(50000) } });
  const upd = await p.next((m) => m.operation === 'update');
  assert.equal(upd.data.title.length, TEXT_LIMITS.title);
});

test('one phone cannot fill the queue: its share is refused with a reason, others still queue', async (t) => {
  const b = await startBackend(tempRoot(), { phoneSongs: 3 });
  t.after(() => b.close());
  const player = await connectPlayer(b.port);
  const greedy = await pagePhone(b);
  const other = await pagePhone(b);
  for (let i = 0; i < 3; i++) assert.equal((await request(greedy, song({ title: `Mine ${i}` }))).operation, 'insert');
  for (let i = 0; i < 5; i++) {
    const no = await request(greedy, song({ title: `More ${i}` }));
    assert.equal(no.operation, 'refused');
    assert.equal(no.data.reason, 'phone');
    assert.match(no.data.text, /3 songs waiting/);
  }
  assert.equal((await request(other, song({ title: 'Theirs' }))).operation, 'insert');
  // The same phone again (a reload keeps its cookie) is still the same phone.
  const reloaded = await phone(b, { cookie: greedy.cookie });
  assert.equal(reloaded.id, greedy.id);
  assert.equal((await request(reloaded, song())).operation, 'refused');

  // Once one of its songs plays, it may queue one more; removing one of its own frees one too.
  player.send({ clientId: 'localhost', key: 'command', operation: 'text',
    data: { type: 'play', state: 'Play', time: 0, songNumber: 101, songTitle: 'Blue Harbour - The Testers (Ann)' } });
  const played = await other.next((m) => m.operation === 'update' && m.data.played === true);
  assert.equal(played.data.title, 'Mine 0');
  assert.equal((await request(greedy, song({ title: 'After one played' }))).operation, 'insert');
  assert.equal((await request(greedy, song())).operation, 'refused');
  const q = await queueOf(b);
  greedy.send({ key: 'queue', operation: 'delete', data: { id: q.find((e) => e.title === 'Mine 1').id } });
  await greedy.next((m) => m.operation === 'delete');
  assert.equal((await request(greedy, song({ title: 'After a removal' }))).operation, 'insert');
  assert.deepEqual((await queueOf(b)).filter((e) => e.clientId === greedy.id && !e.played).length, 3);
  assert.ok(b.logLines.some((l) => /insert \(phone\) refused/.test(l)));
});

test('a phone that drops its cookie to look new is held by its address\'s share', async (t) => {
  const b = await startBackend(tempRoot(), { phoneSongs: 2 });
  t.after(() => b.close());
  let accepted = 0;
  let refusal = null;
  for (let i = 0; i < 12 && !refusal; i++) {
    const fresh = await phone(b);
    for (let j = 0; j < 2; j++) {
      const got = await request(fresh, song({ title: `T${i}-${j}` }));
      if (got.operation === 'insert') accepted++;
      else refusal = got.data;
    }
    fresh.close();
  }
  assert.equal(accepted, 8);
  assert.equal(refusal && refusal.reason, 'address');
});

test('a network is one share: made-up addresses and cookies fill at most their networks\' shares', { timeout: 120000 }, async (t) => {
  // Two songs a phone, so 8 an address and 40 a network; 1,600 entries of which 300 are the player's.
  const b = await startBackend(tempRoot(), { phoneSongs: 2, queueEntries: 1600, playerRoom: 300 });
  t.after(() => b.close());
  const player = await connectPlayer(b.port);
  // Every address asks with fresh cookies until it is refused.
  const crowd = async (nets, perNet, tag) => {
    const reasons = new Map();
    for (const n of nets) {
      await Promise.all(Array.from({ length: perNet }, async (_, a) => {
        const from = `127.0.${n}.${a + 1}`;
        for (let k = 0; k < 20; k++) {
          const fresh = await phone(b, { from });
          const got = await request(fresh, song({ title: `${tag} ${from} ${k}` }));
          fresh.close();
          if (got.operation !== 'refused') continue;
          reasons.set(got.data.reason, (reasons.get(got.data.reason) || 0) + 1);
          assert.ok(got.data.text.length > 0);
          break;
        }
      }));
    }
    return reasons;
  };
  const nets = Array.from({ length: 30 }, (_, i) => i + 1);
  const reasons = await crowd(nets, 10, 'Crowd');
  let q = await queueOf(b);
  assert.equal(q.length, 30 * 40, 'each of the 30 networks fills its share of 40, no more');
  assert.ok(reasons.get('network') > 0);
  const byNet = new Map();
  for (const e of q) {
    const net = / 127\.0\.(\d+)\./.exec(e.title)[1];
    byNet.set(net, (byNet.get(net) || 0) + 1);
  }
  assert.deepEqual([...new Set(byNet.values())], [40]);

  // A phone on another network still gets its songs in.
  const newcomer = await phone(b, { from: '127.0.99.7' });
  assert.equal((await request(newcomer, song({ title: 'Newcomer 1' }))).operation, 'insert');
  assert.equal((await request(newcomer, song({ title: 'Newcomer 2' }))).operation, 'insert');

  // More networks take what phones may have, and then phones are told the queue has no room for them.
  const more = await crowd([31, 32, 33], 10, 'Late');
  assert.equal((await queueOf(b)).length, 1300);
  assert.ok(more.get('full') > 0);
  const late = await phone(b, { from: '127.0.120.1' });
  const no = await request(late, song({ title: 'Too late' }));
  assert.equal(no.operation, 'refused');
  assert.equal(no.data.reason, 'full');
  assert.match(no.data.text, /no more room for requests from phones/);

  // The player's own reservations still fit, up to the queue's room.
  for (let i = 0; i < 300; i++) {
    player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id: 9000 + i,
      data: { ...song({ title: `Reserved ${i}`, customer: 'Host' }), id: 9000 + i } });
  }
  await player.next((m) => m.operation === 'insert' && m.data.title === 'Reserved 299');
  q = await queueOf(b);
  assert.equal(q.length, 1600);
  assert.equal(q.filter((e) => e.clientId === 'localhost').length, 300);
  assert.ok(b.logLines.some((l) => /insert \(network\) refused/.test(l)));
});

test('shares count networks by their IPv4 /24 and IPv6 /64', () => {
  const same = [
    ['192.168.1.7', '192.168.1.250'], ['192.168.1.7', '::ffff:192.168.1.9'],
    ['2001:db8:aa:bb::1', '2001:db8:aa:bb:ffff:1:2:3'], ['2001:DB8:AA:BB:0:0:0:1', '2001:db8:aa:bb::2'],
    ['2001:db8:0:0:1::1', '2001:db8::2'], ['fe80::1%eth0', 'fe80::2'],
  ];
  const apart = [
    ['192.168.1.7', '192.168.2.7'], ['10.0.0.1', '11.0.0.1'], ['2001:db8:aa:bb::1', '2001:db8:aa:bc::1'],
    ['2001:db8::1', '2001:db9::1'], ['::ffff:10.1.1.1', '10.1.2.1'], ['1::2::3', '1::2::4'],
  ];
  for (const [a, b] of same) assert.equal(networkOf(a), networkOf(b), `${a} ${b}`);
  for (const [a, b] of apart) assert.notEqual(networkOf(a), networkOf(b), `${a} ${b}`);
});

test('play states mark the entry that plays; an entry the player took out for it is not counted twice', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const player = await connectPlayer(b.port);
  const p = await phone(b);
  const ids = [];
  for (const customer of ['Ann', 'Ann', 'Bo']) ids.push((await request(p, song({ customer }))).data.id);
  const play = (over) => player.send({ clientId: 'localhost', key: 'command', operation: 'text',
    data: { type: 'play', state: 'Play', time: 0, songNumber: 101, songTitle: 'Blue Harbour - The Testers (Ann)', ...over } });
  const playedIds = async () => (await queueOf(b)).filter((e) => e.played).map((e) => e.id);

  play({ time: 0 });
  play({ time: 1 });
  play({ time: 30 });
  await p.next((m) => m.operation === 'update' && m.data.id === ids[0]);
  assert.deepEqual(await playedIds(), [ids[0]]);
  // The same song from its start again is the next such entry; a song by number only falls back.
  play({ time: 0 });
  await p.next((m) => m.operation === 'update' && m.data.id === ids[1]);
  play({ songTitle: 'Something else', time: 0 });
  await p.next((m) => m.operation === 'update' && m.data.id === ids[2]);
  assert.deepEqual(await playedIds(), ids);

  // Request mode: the player deletes the entry as it opens it, then shows it playing.
  const again = [];
  for (let i = 0; i < 2; i++) again.push((await request(p, song({ customer: 'Cy' }))).data.id);
  player.send({ clientId: 'localhost', key: 'command', operation: 'text', data: { type: 'play', state: 'Stop' } });
  player.send({ clientId: 'localhost', key: 'queue', operation: 'delete', id: again[0], data: { id: again[0] } });
  play({ songTitle: 'Blue Harbour - The Testers (Cy)' });
  await p.next((m) => m.operation === 'delete' && m.data.id === again[0]);
  await sleep(200);
  assert.ok(!(await playedIds()).includes(again[1]));
  await b.close();
  const saved = JSON.parse(fs.readFileSync(path.join(b.root, 'data', 'queue.json'), 'utf8'));
  assert.deepEqual(saved.filter((e) => e.played).map((e) => e.id), ids);
});

test('the queue file stays small and a burst of edits is one write', async (t) => {
  const b = await startBackend(tempRoot(), { phoneSongs: 5, saveDelayMs: 300 });
  t.after(() => b.close());
  // Forty phones of five songs with every text as long as a phone may send.
  const big = song({ title: 'T'.repeat(20000), artist: 'A'.repeat(20000), customer: 'C'.repeat(20000), number: '9'.repeat(1000) });
  const phones = [];
  for (let i = 0; i < 40; i++) {
    const p = await phone(b, { from: `127.0.${i + 2}.1` });
    phones.push(p);
    for (let j = 0; j < 5; j++) assert.equal((await request(p, big)).operation, 'insert');
  }
  assert.ok(await waitFor(() => !b.queue.pending));
  const file = path.join(b.root, 'data', 'queue.json');
  const size = fs.statSync(file).size;
  assert.ok(size < 200 * 1200, `${size} bytes for 200 entries`);
  // A hundred edits in a row are written together.
  const writes = b.queue.writes;
  const p = phones[0];
  const mine = (await queueOf(b)).filter((e) => e.clientId === p.id).map((e) => e.id);
  const t0 = Date.now();
  for (let i = 0; i < 100; i++) p.send({ key: 'queue', operation: 'update', data: { id: mine[i % mine.length], pitch: i % 5 } });
  await waitFor(() => p.texts.filter((x) => x.operation === 'update').length >= 100);
  assert.ok(await waitFor(() => !b.queue.pending));
  // At most one write per save delay however many edits came in it.
  const most = Math.ceil((Date.now() - t0) / b.queue.saveDelayMs) + 1;
  assert.ok(b.queue.writes - writes <= most, `${b.queue.writes - writes} writes, at most ${most}`);
  assert.ok(fs.statSync(file).size < 200 * 1200);
});

test('phones are known by a secret cookie; the id others see cannot act', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const page = await httpGet(b.port, '/');
  assert.match(page.headers.get('set-cookie'), /^kt_client=[A-Za-z0-9_-]{22,64}; Path=\/; HttpOnly; SameSite=Strict/);
  const first = await pagePhone(b);
  const token = first.cookie.split('=')[1];
  const mine = await request(first, song({ title: 'First\'s' }));
  // What a reader of the queue learns about the owner: the id, never the cookie.
  const shown = (await queueOf(b))[0].clientId;
  assert.equal(shown, first.id);
  const everything = (await httpGet(b.port, '/samples/server/queue')).body.toString() + JSON.stringify(first.texts);
  assert.ok(!everything.includes(token));

  // A second phone that copies the shown id (whole, or without its prefix) into its cookie.
  for (const forged of [shown, shown.replace(/^web-/, ''), `${shown}${shown}`.slice(0, 64)]) {
    const second = await phone(b, { cookie: `kt_client=${forged}` });
    assert.notEqual(second.id, first.id, forged);
    second.send({ key: 'queue', operation: 'update', data: { id: mine.data.id, title: 'Taken over', clientId: shown } });
    second.send({ clientId: shown, key: 'queue', operation: 'delete', data: { id: mine.data.id } });
    const mark = await request(second, song({ title: 'Marker' }));
    assert.equal(mark.data.clientId, second.id);
    second.close();
  }
  const q = await queueOf(b);
  const entry = q.find((e) => e.id === mine.data.id);
  assert.deepEqual([entry.title, entry.clientId], ['First\'s', first.id]);
  assert.ok(b.logLines.some((l) => /update of another client's entry refused/.test(l)));
  assert.ok(b.logLines.some((l) => /delete of another client's entry refused/.test(l)));
});

// A small deterministic generator, so that a failure can be run again with its seed.
function generator(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let x = s;
    x = Math.imul(x ^ (x >>> 15), x | 1);
    x ^= x + Math.imul(x ^ (x >>> 7), x | 61);
    return ((x ^ (x >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (arr) => arr[int(arr.length)];
  const text = (max) => {
    const n = int(max);
    let out = '';
    for (let i = 0; i < n; i++) {
      const r = next();
      out += r < 0.7 ? String.fromCharCode(32 + int(95)) : r < 0.8 ? pick(['&amp;', '&', ';', '|', '\n', '\0', '\\', '"'])
        : r < 0.9 ? String.fromCharCode(int(0x3000)) : String.fromCharCode(0xd800 + int(0x800));
    }
    return out;
  };
  const value = (depth = 0) => {
    switch (int(depth > 3 ? 6 : 9)) {
      case 0: return null;
      case 1: return next() < 0.5;
      case 2: return pick([0, -1, 1, 2 ** 53, -(2 ** 63), 1e308, 0.5, NaN, 127, 128, 255]);
      case 3: return text(40);
      case 4: return String(int(1e6));
      case 5: return text(next() < 0.05 ? 3000 : 20);
      case 6: return Array.from({ length: int(5) }, () => value(depth + 1));
      default: {
        const o = {};
        for (let i = int(6); i > 0; i--) o[pick(MEMBERS)] = value(depth + 1);
        return o;
      }
    }
  };
  return { next, int, pick, text, value };
}

const MEMBERS = ['id', 'rank', 'pitch', 'tempo', 'number', 'title', 'artist', 'customer', 'clientId', 'album', 'file',
  'path', 'played', 'type', 'click', 'lang', 'state', '__proto__', 'constructor', 'x'];
const KEYS = ['queue', 'command', 'mixer', '', 'Queue', 7];
const OPERATIONS = ['insert', 'update', 'delete', 'order', 'send', 'code', 'text', 'load', 'cloud', 'hello', 'refused', ' insert '];

function randomFrame(g, knownIds) {
  const r = g.next();
  if (r < 0.1) return { binary: Buffer.from(Array.from({ length: g.int(200) }, () => g.int(256))) };
  if (r < 0.2) return { text: g.text(200) };
  if (r < 0.3) return { text: JSON.stringify(g.value()) };
  const msg = { key: g.pick(KEYS), operation: g.pick(OPERATIONS), data: g.value() };
  if (g.next() < 0.5) msg.clientId = g.pick(['localhost', 'web-1', g.text(10)]);
  if (g.next() < 0.4 && msg.data && typeof msg.data === 'object' && !Array.isArray(msg.data)) {
    msg.data.id = knownIds.length && g.next() < 0.7 ? g.pick(knownIds) : g.value();
  }
  let text = JSON.stringify(msg);
  // Cut short, or with bytes flipped.
  if (g.next() < 0.1) text = text.slice(0, g.int(text.length));
  else if (g.next() < 0.1) text = [...text].map((c) => (g.next() < 0.05 ? String.fromCharCode(g.int(128)) : c)).join('');
  return { text };
}

test('property: random frames from phones never break the back end or its rules', { timeout: 120000 }, async (t) => {
  const seed = Number(process.env.KT_PROPERTY_SEED) || 0x4b543432;
  const count = Number(process.env.KT_PROPERTY_FRAMES) || 8000;
  const g = generator(seed);
  const b = await startBackend(tempRoot(), { phoneSongs: 4, saveDelayMs: 50 });
  t.after(() => b.close());
  const player = await connectPlayer(b.port);
  const ownIds = [];
  for (const id of [501, 502]) {
    player.send({ clientId: 'localhost', key: 'queue', operation: 'insert', id, data: song({ id, number: 'LocalData', file: 'own.mp3', path: '/songs' }) });
    await player.next((m) => m.id === id);
    ownIds.push(id);
  }
  const phones = [];
  for (let i = 0; i < 3; i++) phones.push(await phone(b));
  const ids = new Set(phones.map((p) => p.id));
  for (let i = 0; i < count; i++) {
    const k = g.int(phones.length);
    let p = phones[k];
    if (p.ws.readyState !== p.ws.OPEN) {
      p = phones[k] = await phone(b);
      ids.add(p.id);
    }
    const known = [...ownIds, ...b.queue.ids()];
    const frame = randomFrame(g, known);
    if (frame.binary) p.sendBinary(frame.binary);
    else p.sendText(frame.text);
    if (i % 200 === 199) {
      // Everything sent so far has been handled by the time a marker comes through.
      const mark = `mark-${i}`;
      if (p.ws.readyState !== p.ws.OPEN) {
        p = phones[k] = await phone(b);
        ids.add(p.id);
      }
      p.send({ key: 'command', operation: 'send', data: { number: mark } });
      await player.next((m) => m.operation === 'send' && m.data.number === mark, 20000);
    }
  }
  const state = await httpGet(b.port, '/process/state');
  assert.equal(state.status, 200, `seed ${seed}`);

  // The player heard only what a phone may say, under the phone's own id.
  for (const m of player.texts) {
    if (m.clientId === 'localhost') continue;
    assert.ok(ids.has(m.clientId), `seed ${seed}: ${JSON.stringify(m).slice(0, 200)}`);
    assert.ok(['queue insert', 'queue update', 'queue delete', 'command send'].includes(`${m.key} ${m.operation}`),
      `seed ${seed}: ${m.key} ${m.operation}`);
  }
  // The queue holds the player's entries as they were and phones' entries within every bound.
  const q = await queueOf(b);
  for (const id of ownIds) {
    const own = q.find((e) => e.id === id);
    assert.ok(own && own.file === 'own.mp3' && own.clientId === 'localhost', `seed ${seed}: own entry ${id}`);
  }
  for (const e of q.filter((x) => x.clientId !== 'localhost')) {
    assert.ok(ids.has(e.clientId), `seed ${seed}: owner ${e.clientId}`);
    for (const m of ['file', 'path', 'album']) assert.equal(e[m], undefined, `seed ${seed}: ${m}`);
    for (const [m, n] of Object.entries(TEXT_LIMITS)) assert.ok(e[m] === undefined || e[m].length <= n, `seed ${seed}: ${m}`);
    for (const m of ['id', 'rank', 'pitch', 'tempo']) assert.ok(Number.isSafeInteger(e[m]), `seed ${seed}: ${m}`);
    assert.equal(e.played, undefined, `seed ${seed}: played`);
  }
  for (const id of ids) assert.ok(q.filter((e) => e.clientId === id).length <= 4, `seed ${seed}: share of ${id}`);
  // What it wrote reads back as the same queue.
  b.queue.changed();
  b.queue.flush();
  const again = new Backend({ root: b.root, port: 0, log: () => {} });
  assert.deepEqual(again.queue.list(), b.queue.list());
});
