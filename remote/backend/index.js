'use strict';
// Entry of the local web back end: node backend/index.js [--root <Lyriva folder>] [--host h] [--port p]
// The Lyriva folder defaults to the folder above this script; host and port default to the
// KT420_WEB_HOST and KT420_WEB_PORT environment values, else 127.0.0.1:5000.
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
const host = a.host || process.env.KT420_WEB_HOST || '127.0.0.1';
const rawPort = a.port !== undefined ? a.port : process.env.KT420_WEB_PORT;
const port = rawPort !== undefined && rawPort !== '' ? Number(rawPort) : 5000;
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  process.stderr.write(`bad port: ${rawPort}\n`);
  process.exit(2);
}
// The player's redirector keeps the process ids that a back end reports on lines with "PID: ".
process.stdout.write(`PID: ${process.pid} web back end\n`);
const backend = new Backend({
  root: a.root || path.resolve(__dirname, '..'),
  host,
  port,
});
backend.listen().catch((e) => {
  process.stderr.write(`cannot listen on ${host}:${port}: ${e.message}\n`);
  process.exit(1);
});
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => backend.close().then(() => process.exit(0)));
