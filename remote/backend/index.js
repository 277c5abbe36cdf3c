'use strict';
// Entry of the local web back end: node backend/index.js [--root <Lyriva folder>] [--host h] [--port p]
// The Lyriva folder defaults to the folder above this script.
const path = require('node:path');
const { Backend } = require('./lib/server');

function args(argv) {
  const out = {};
  for (let i = 0; i < argv.length; i++) {
    const m = /^--(root|host|port)(?:=(.*))?$/.exec(argv[i]);
    if (!m) continue;
    out[m[1]] = m[2] !== undefined ? m[2] : argv[++i];
  }
  return out;
}

const a = args(process.argv.slice(2));
const port = a.port !== undefined ? Number(a.port) : 5000;
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  process.stderr.write(`bad port: ${a.port}\n`);
  process.exit(2);
}
const backend = new Backend({
  root: a.root || path.resolve(__dirname, '..'),
  host: a.host || '127.0.0.1',
  port,
});
backend.listen().catch((e) => {
  process.stderr.write(`cannot listen on ${a.host || '127.0.0.1'}:${port}: ${e.message}\n`);
  process.exit(1);
});
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => backend.close().then(() => process.exit(0)));
