'use strict';
// Entry of the local web back end:
//   node backend/index.js [--root <Lyriva folder>] [--host h] [--port p] [--hostname name]... [--key-stdin]
// The Lyriva folder defaults to the folder above this script; host and port default to the
// KT420_WEB_HOST and KT420_WEB_PORT environment values, else 127.0.0.1:5000. --hostname (repeatable;
// also KT420_WEB_HOSTNAMES, comma separated) adds a name that browsers reach the back end by.
// With --key-stdin the first line of standard input is the key the player's connection presents
// (it never appears on a command line); later lines ".exit" or "q", or the end of the input, end
// the back end.
const path = require('node:path');

let Backend;
try {
  ({ Backend } = require('./lib/server'));
} catch (e) {
  if (e.code !== 'MODULE_NOT_FOUND') throw e;
  process.stderr.write(`the web back end is incomplete (${e.message.split('\n')[0]}); run "npm ci" in ${__dirname}\n`);
  process.exit(3);
}

const KEY_WAIT_MS = 10000;

function args(argv) {
  const out = { hostname: [] };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--key-stdin') {
      out.keyStdin = true;
      continue;
    }
    const m = /^--(root|host|port|hostname)(?:=(.*))?$/.exec(argv[i]);
    if (!m) continue;
    const v = m[2] !== undefined ? m[2] : argv[++i];
    if (m[1] === 'hostname') out.hostname.push(v);
    else out[m[1]] = v;
  }
  return out;
}

// The first line of standard input, then every later line to onLine and the end to onEnd.
function readStdinLines(onLine, onEnd) {
  let pending = '';
  process.stdin.setEncoding('utf8');
  process.stdin.on('data', (d) => {
    pending += d;
    for (let n = pending.indexOf('\n'); n >= 0; n = pending.indexOf('\n')) {
      const line = pending.slice(0, n).replace(/\r$/, '');
      pending = pending.slice(n + 1);
      onLine(line);
    }
    if (pending.length > 4096) pending = ''; // no line of ours is that long
  });
  process.stdin.on('end', onEnd);
  process.stdin.on('error', onEnd);
}

async function main() {
  const a = args(process.argv.slice(2));
  const host = a.host || process.env.KT420_WEB_HOST || '127.0.0.1';
  const rawPort = a.port !== undefined ? a.port : process.env.KT420_WEB_PORT;
  const port = rawPort !== undefined && rawPort !== '' ? Number(rawPort) : 5000;
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    process.stderr.write(`bad port: ${rawPort}\n`);
    process.exit(2);
  }
  const hostNames = [...a.hostname, ...String(process.env.KT420_WEB_HOSTNAMES || '').split(',')]
    .map((s) => s.trim()).filter(Boolean);

  let backend = null;
  let ending = false;
  const end = () => {
    if (ending) return;
    ending = true;
    if (!backend) process.exit(0);
    backend.close().then(() => process.exit(0));
  };

  let playerKey = '';
  if (a.keyStdin) {
    playerKey = await new Promise((resolve) => {
      let first = true;
      const timer = setTimeout(() => { first = false; resolve(''); }, KEY_WAIT_MS);
      readStdinLines((line) => {
        if (first) {
          first = false;
          clearTimeout(timer);
          resolve(line.trim());
        } else if (line.trim() === '.exit' || line.trim() === 'q') {
          end();
        }
      }, () => {
        if (first) { first = false; clearTimeout(timer); resolve(''); }
        end();
      });
    });
    if (!playerKey) process.stderr.write('no player key on standard input: no connection is the player\n');
  }
  if (ending) return;

  // The player's redirector keeps the process ids that a back end reports on lines with "PID: ".
  process.stdout.write(`PID: ${process.pid} web back end\n`);
  backend = new Backend({ root: a.root || path.resolve(__dirname, '..'), host, port, playerKey, hostNames });
  for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, end);
  // Whatever ends the process, the queue's last changes are written.
  process.on('exit', () => backend.queue.flush());
  try {
    await backend.listen();
  } catch (e) {
    process.stderr.write(`cannot listen on ${host}:${port}: ${e.message}\n`);
    process.exit(1);
  }
}

main();
