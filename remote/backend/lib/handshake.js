'use strict';
// The player's link proves nothing by connecting: a second player on the same address reaches this
// back end too. So the back end shows the link it took for the player's that it holds the key the
// player gave it: its first message is a "command" "welcome" whose proof is the HMAC-SHA256 of the
// nonce the link sent, under that key. A link that gets anything else leaves before it reads a thing.
const crypto = require('node:crypto');

const PLAYER_NONCE_HEADER = 'x-kt420-player-nonce';

function playerProof(key, nonce) {
  return crypto.createHmac('sha256', String(key)).update(String(nonce)).digest('hex');
}

// The welcome for the player's link whose upgrade carried this nonce header (empty without one).
function welcomeText(key, nonceHeader) {
  const nonce = typeof nonceHeader === 'string' ? nonceHeader.slice(0, 128) : '';
  const data = { proof: nonce ? playerProof(key, nonce) : '' };
  return JSON.stringify({ clientId: 'localhost', key: 'command', operation: 'welcome', data }) + '\n';
}

module.exports = { PLAYER_NONCE_HEADER, playerProof, welcomeText };
