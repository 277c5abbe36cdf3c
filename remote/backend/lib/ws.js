'use strict';
// A small RFC 6455 websocket endpoint over node's own http upgrade: handshake, framing, masking,
// fragmentation, ping/pong and close. Frames are size-capped because every peer is outside input.
const crypto = require('node:crypto');
const { EventEmitter } = require('node:events');

const GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';
const SUBPROTOCOL = 'ws-connect';

function acceptKey(key) {
  return crypto.createHash('sha1').update(key + GUID).digest('base64');
}

function encodeFrame(opcode, payload, mask) {
  const len = payload.length;
  let head;
  if (len < 126) {
    head = Buffer.alloc(2);
    head[1] = len;
  } else if (len < 65536) {
    head = Buffer.alloc(4);
    head[1] = 126;
    head.writeUInt16BE(len, 2);
  } else {
    head = Buffer.alloc(10);
    head[1] = 127;
    head.writeBigUInt64BE(BigInt(len), 2);
  }
  head[0] = 0x80 | opcode;
  if (!mask) return Buffer.concat([head, payload]);
  head[1] |= 0x80;
  const key = crypto.randomBytes(4);
  const body = Buffer.from(payload);
  for (let i = 0; i < body.length; i++) body[i] ^= key[i & 3];
  return Buffer.concat([head, key, body]);
}

// One connection. Emits 'text' (string), 'binary' (Buffer), 'close' (code, reason), 'error'.
class WsConnection extends EventEmitter {
  constructor(socket, { maxBytes = 16 * 1024 * 1024, expectMasked = true, remoteAddress = '' } = {}) {
    super();
    this.socket = socket;
    this.maxBytes = maxBytes;
    this.expectMasked = expectMasked; // server side: clients must mask
    this.remoteAddress = remoteAddress;
    this.buf = Buffer.alloc(0);
    this.fragments = [];
    this.fragmentOpcode = 0;
    this.fragmentBytes = 0;
    this.closed = false;
    socket.setNoDelay(true);
    socket.on('data', (d) => this._onData(d));
    socket.on('close', () => this._finish(1006, ''));
    socket.on('error', (e) => this.emit('error', e));
  }

  get isOpen() { return !this.closed; }

  sendText(text) { this._send(0x1, Buffer.from(text, 'utf8')); }
  sendBinary(buf) { this._send(0x2, Buffer.isBuffer(buf) ? buf : Buffer.from(buf)); }

  close(code = 1000, reason = '') {
    if (this.closed) return;
    const p = Buffer.alloc(2 + Buffer.byteLength(reason));
    p.writeUInt16BE(code, 0);
    p.write(reason, 2);
    this._send(0x8, p);
    this.socket.end();
    this._finish(code, reason);
  }

  _send(opcode, payload) {
    if (this.closed || this.socket.destroyed) return;
    this.socket.write(encodeFrame(opcode, payload, !this.expectMasked));
  }

  _fail(code, why) {
    this.emit('protocolError', why);
    this.close(code, why);
    this.socket.destroy();
  }

  _finish(code, reason) {
    if (this.closed) return;
    this.closed = true;
    this.emit('close', code, reason);
  }

  _onData(chunk) {
    this.buf = this.buf.length ? Buffer.concat([this.buf, chunk]) : chunk;
    while (!this.closed) {
      const b = this.buf;
      if (b.length < 2) return;
      const fin = (b[0] & 0x80) !== 0;
      const opcode = b[0] & 0x0f;
      const masked = (b[1] & 0x80) !== 0;
      let len = b[1] & 0x7f;
      let off = 2;
      if (len === 126) {
        if (b.length < 4) return;
        len = b.readUInt16BE(2);
        off = 4;
      } else if (len === 127) {
        if (b.length < 10) return;
        const big = b.readBigUInt64BE(2);
        if (big > BigInt(this.maxBytes)) return this._fail(1009, 'frame too large');
        len = Number(big);
        off = 10;
      }
      if (masked !== this.expectMasked) return this._fail(1002, 'wrong masking');
      if (len > this.maxBytes) return this._fail(1009, 'frame too large');
      const need = off + (masked ? 4 : 0) + len;
      if (b.length < need) return;
      let payload = b.subarray(off + (masked ? 4 : 0), need);
      if (masked) {
        const key = b.subarray(off, off + 4);
        payload = Buffer.from(payload);
        for (let i = 0; i < payload.length; i++) payload[i] ^= key[i & 3];
      }
      this.buf = b.subarray(need);
      this._onFrame(fin, opcode, payload);
    }
  }

  _onFrame(fin, opcode, payload) {
    if (opcode >= 0x8) {
      if (!fin || payload.length > 125) return this._fail(1002, 'bad control frame');
      if (opcode === 0x8) {
        const code = payload.length >= 2 ? payload.readUInt16BE(0) : 1005;
        this.close(code === 1005 ? 1000 : code, '');
      } else if (opcode === 0x9) {
        this._send(0xa, payload);
      }
      return;
    }
    if (opcode === 0x0) {
      if (!this.fragmentOpcode) return this._fail(1002, 'continuation without start');
    } else if (opcode === 0x1 || opcode === 0x2) {
      if (this.fragmentOpcode) return this._fail(1002, 'new message inside fragmented one');
      this.fragmentOpcode = opcode;
    } else {
      return this._fail(1002, 'unknown opcode');
    }
    this.fragmentBytes += payload.length;
    if (this.fragmentBytes > this.maxBytes) return this._fail(1009, 'message too large');
    this.fragments.push(payload);
    if (!fin) return;
    const whole = Buffer.concat(this.fragments);
    const kind = this.fragmentOpcode;
    this.fragments = [];
    this.fragmentOpcode = 0;
    this.fragmentBytes = 0;
    if (kind === 0x1) this.emit('text', whole.toString('utf8'));
    else this.emit('binary', whole);
  }
}

// Completes a server-side handshake on an http 'upgrade' event; null (socket answered 400) when the
// request is not a websocket request.
function acceptUpgrade(req, socket, head, options = {}) {
  const key = req.headers['sec-websocket-key'];
  const upgrade = String(req.headers.upgrade || '').toLowerCase();
  if (upgrade !== 'websocket' || !key || req.headers['sec-websocket-version'] !== '13') {
    socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    return null;
  }
  const offered = String(req.headers['sec-websocket-protocol'] || '')
    .split(',').map((s) => s.trim()).filter(Boolean);
  const lines = [
    'HTTP/1.1 101 Switching Protocols',
    'Upgrade: websocket',
    'Connection: Upgrade',
    `Sec-WebSocket-Accept: ${acceptKey(key)}`,
  ];
  if (offered.includes(SUBPROTOCOL)) lines.push(`Sec-WebSocket-Protocol: ${SUBPROTOCOL}`);
  socket.write(lines.join('\r\n') + '\r\n\r\n');
  const conn = new WsConnection(socket, { ...options, expectMasked: true, remoteAddress: socket.remoteAddress });
  if (head && head.length) conn._onData(head);
  return conn;
}

module.exports = { WsConnection, acceptUpgrade, acceptKey, encodeFrame, SUBPROTOCOL };
