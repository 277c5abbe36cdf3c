'use strict';
// Entry of the local web back end:
//   node backend/index.js [--root <Lyriva folder>] [--host h] [--port p] [--hostname name]...
//                         [--phone-songs n] [--key-stdin]
// The Lyriva folder defaults to the folder above this script; host and port default to the
// KT420_WEB_HOST and KT420_WEB_PORT environment values, else 127.0.0.1:5000. --hostname (repeatable;
// also KT420_WEB_HOSTNAMES, comma separated) adds a name that browsers reach the back end by.
// --phone-songs (also KT420_WEB_PHONE_SONGS) is how many songs one phone may have waiting, 5 unless
// given. A back end that cannot serve says why on one line that starts with "cannot start: " (the
// player shows that line to its user) and ends with a code other than 0.
// With --key-stdin the first line of standard input is the key the player's connection presents
// (it never appears on a command line); later lines ".exit" or "q", or the end of the input, end
// the back end.
const path = require('node:path');

let Backend;
try {
  ({ Backend } = require('./lib/server'));
} catch (e) {
  if (e.code !== 'MODULE_NOT_FOUND') throw e;
  process.stderr.write(`cannot start: the web back end is incomplete (${e.message.split('\n')[0]}); run "npm ci" in ${__dirname}\n`);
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
    const m = /^--(root|host|port|hostname|phone-songs)(?:=(.*))?$/.exec(argv[i]);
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

// Why the back end cannot listen, in the words its user needs.
function listenFailure(e, host, port) {
  switch (e.code) {
    case 'EADDRINUSE': return `port ${port} on ${host} is in use by another program`;
    case 'EADDRNOTAVAIL': return `${host} is not an address of this machine`;
    case 'EACCES': return `no permission to listen on port ${port} (ports below 1024 need it)`;
    case 'ENOTFOUND': case 'EAI_AGAIN': return `the host name ${host} is not known`;
    default: return `cannot listen on ${host}:${port}: ${e.message}`;
  }
}

async function main() {
  const a = args(process.argv.slice(2));
  const host = a.host || process.env.KT420_WEB_HOST || '127.0.0.1';
  const rawPort = a.port !== undefined ? a.port : process.env.KT420_WEB_PORT;
  // 0 (any free port) is for tests that start the back end by hand.
  const port = rawPort !== undefined && rawPort !== '' ? Number(rawPort) : 5000;
  if (!/^\d{1,5}$/.test(String(rawPort === undefined || rawPort === '' ? port : rawPort)) || port > 65535) {
    process.stderr.write(`cannot start: the port "${String(rawPort).slice(0, 40)}" is not a number from 1 to 65535\n`);
    process.exit(2);
  }
  const rawSongs = a['phone-songs'] !== undefined ? a['phone-songs'] : process.env.KT420_WEB_PHONE_SONGS;
  let phoneSongs;
  if (rawSongs !== undefined && rawSongs !== '') {
    phoneSongs = /^\d{1,4}$/.test(String(rawSongs).trim()) ? Number(rawSongs) : 0;
    if (phoneSongs < 1) {
      process.stderr.write(`songs per phone "${String(rawSongs).slice(0, 40)}" is not a number from 1 to 9999; the default is used\n`);
      phoneSongs = undefined;
    }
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
  backend = new Backend({ root: a.root || path.resolve(__dirname, '..'), host, port, playerKey, hostNames, phoneSongs });
  for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, end);
  // Whatever ends the process, the queue's last changes are written.
  process.on('exit', () => backend.queue.flush());
  try {
    await backend.listen();
  } catch (e) {
    process.stderr.write(`cannot start: ${listenFailure(e, host, port)}\n`);
    process.exit(1);
  }
}

main();
