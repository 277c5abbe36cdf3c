'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const WebSocket = require('ws');
const { Backend, PLAYER_KEY_HEADER } = require('../lib/server');

const PLAYER_KEY = 'test-player-key-0123456789abcdef';

const roots = [];
process.on('exit', () => { for (const r of roots) fs.rmSync(r, { recursive: true, force: true }); });

function tempRoot() {
  const r = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-backend-'));
  roots.push(r);
  return r;
}

async function startBackend(root = tempRoot(), options = {}) {
  const lines = [];
  const b = new Backend({ root, host: '127.0.0.1', port: 0, playerKey: PLAYER_KEY, log: (s) => lines.push(s), ...options });
  await b.listen();
  b.logLines = lines;
  return b;
}

function headersOf({ origin, key, cookie, nonce }) {
  const h = {};
  if (nonce !== undefined) h['X-KT420-Player-Nonce'] = nonce;
  if (origin !== undefined) h.Origin = origin;
  if (key !== undefined) h[PLAYER_KEY_HEADER] = key;
  if (cookie !== undefined) h.Cookie = cookie;
  return h;
}

// A websocket client; resolves once the handshake is done. Collects text messages (parsed) and
// binary ones. Options: origin, key (the player key header), cookie, protocol, from (a loopback
// address of its own, as another device on the network would have).
function connect(port, { protocol = 'ws-connect', from, ...rest } = {}) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/`, protocol ? [protocol] : [],
      { headers: headersOf(rest), ...(from ? { localAddress: from } : {}) });
    const conn = { ws, texts: [], binaries: [], waiters: [] };
    ws.on('message', (data, isBinary) => {
      if (isBinary) { conn.binaries.push(data); return; }
      conn.texts.push(JSON.parse(data.toString()));
      conn.waiters = conn.waiters.filter((w) => !w());
    });
    ws.on('error', reject);
    ws.on('unexpected-response', (req, res) => reject(Object.assign(new Error(`refused ${res.statusCode}`), { status: res.statusCode })));
    ws.on('open', () => resolve(conn));
    conn.closed = new Promise((res) => ws.on('close', (code) => res(code)));
    // Resolves with the first received message that matches.
    conn.next = (pred, ms = 5000) => new Promise((res, rej) => {
      let idx = 0;
      const check = () => {
        for (; idx < conn.texts.length; idx++) if (pred(conn.texts[idx])) { res(conn.texts[idx++]); return true; }
        return false;
      };
      if (check()) return;
      const t = setTimeout(() => rej(new Error('no matching message')), ms);
      conn.waiters.push(() => { if (check()) { clearTimeout(t); return true; } return false; });
    });
    conn.send = (obj) => ws.send(JSON.stringify(obj) + '\n');
    conn.sendText = (text) => ws.send(text);
    conn.sendBinary = (buf) => ws.send(buf, { binary: true });
    conn.close = () => ws.close();
  });
}

const connectPlayer = (port, opts = {}) => connect(port, { key: PLAYER_KEY, ...opts });

async function httpGet(port, p, headers = {}) {
  const r = await fetch(`http://127.0.0.1:${port}${p}`, { headers });
  const body = Buffer.from(await r.arrayBuffer());
  return { status: r.status, type: r.headers.get('content-type') || '', body, headers: r.headers };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(cond, ms = 5000) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (cond()) return true;
    await sleep(10);
  }
  return cond();
}

module.exports = { PLAYER_KEY, tempRoot, startBackend, connect, connectPlayer, httpGet, sleep, waitFor };
