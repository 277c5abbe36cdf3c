'use strict';
// The back end shows the player's link that it holds the player's key; another link gets no proof.
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('node:crypto');
const { PLAYER_KEY, startBackend, connect, connectPlayer, sleep } = require('./helpers');

test('the player link is welcomed first with the proof of its nonce under the key; a phone never is', async (t) => {
  const b = await startBackend();
  t.after(() => b.close());
  const nonce = 'a1b2c3d4e5f60718293a4b5c6d7e8f90';
  const player = await connectPlayer(b.port, { nonce });
  const welcome = await player.next(() => true);
  assert.equal(welcome.operation, 'welcome');
  assert.equal(welcome.data.proof, crypto.createHmac('sha256', PLAYER_KEY).update(nonce).digest('hex'));
  // A second player's link, with its own key, learns nothing that would prove this back end its own.
  const other = await connectPlayer(b.port, { key: 'another-players-key-0123456789ab', nonce });
  const phone = await connect(b.port, { nonce });
  await sleep(100);
  for (const c of [other, phone]) assert.equal(c.texts.filter((m) => m.operation === 'welcome').length, 0);
});
