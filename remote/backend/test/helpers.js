'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { WsConnection, acceptKey } = require('../lib/ws');
const { Backend } = require('../lib/server');

const roots = [];
process.on('exit', () => { for (const r of roots) fs.rmSync(r, { recursive: true, force: true }); });

function tempRoot() {
  const r = fs.mkdtempSync(path.join(os.tmpdir(), 'kt-backend-'));
  roots.push(r);
  return r;
}

async function startBackend(root = tempRoot()) {
  const lines = [];
  const b = new Backend({ root, host: '127.0.0.1', port: 0, log: (s) => lines.push(s) });
  await b.listen();
  b.logLines = lines;
  return b;
}

// A websocket client over a raw socket; resolves once the handshake is done. Collects text frames.
function connect(port, { protocol = 'ws-connect', localAddress } = {}) {
  return new Promise((resolve, reject) => {
    const sock = net.connect({ port, host: '127.0.0.1', localAddress });
    const key = crypto.randomBytes(16).toString('base64');
    let buf = Buffer.alloc(0);
    sock.once('error', reject);
    sock.on('connect', () => {
      sock.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
        `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n` +
        (protocol ? `Sec-WebSocket-Protocol: ${protocol}\r\n` : '') + '\r\n');
    });
    const onData = (d) => {
      buf = Buffer.concat([buf, d]);
      const end = buf.indexOf('\r\n\r\n');
      if (end < 0) return;
      sock.off('data', onData);
      const head = buf.subarray(0, end).toString();
      if (!head.startsWith('HTTP/1.1 101') || !head.includes(`Sec-WebSocket-Accept: ${acceptKey(key)}`)) {
        reject(new Error('handshake failed: ' + head));
        return;
      }
      const conn = new WsConnection(sock, { expectMasked: false });
      conn.handshake = head;
      conn.texts = [];
      conn.binaries = [];
      conn.waiters = [];
      conn.on('text', (t) => {
        conn.texts.push(JSON.parse(t));
        conn.waiters = conn.waiters.filter((w) => !w());
      });
      conn.on('binary', (b2) => conn.binaries.push(b2));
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
      conn.send = (obj) => conn.sendText(JSON.stringify(obj) + '\n');
      const rest = buf.subarray(end + 4);
      if (rest.length) conn._onData(rest);
      resolve(conn);
    };
    sock.on('data', onData);
  });
}

async function httpGet(port, p) {
  const r = await fetch(`http://127.0.0.1:${port}${p}`);
  const body = Buffer.from(await r.arrayBuffer());
  return { status: r.status, type: r.headers.get('content-type') || '', body, headers: r.headers };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

module.exports = { tempRoot, startBackend, connect, httpGet, sleep };
