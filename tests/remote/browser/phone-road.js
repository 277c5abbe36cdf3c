'use strict';
// The phone page in Debian's chromium, as a singer uses it: search the songbook, request a song with
// a name, watch it play; request a second one, see it queued, then playing.
//   node phone-road.js <page url> <screenshot folder>
// Prints one line per step; exits 0 when every step was seen.
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [url, shots] = process.argv.slice(2);
const STEP_MS = 60000;

function step(text) { process.stdout.write(`step: ${text}\n`); }

async function textOf(page, sel) { return page.$eval(sel, (e) => e.textContent); }

async function waitText(page, sel, needle) {
  await page.waitForFunction((s, n) => {
    const e = document.querySelector(s);
    return e && e.textContent.includes(n);
  }, { timeout: STEP_MS, polling: 100 }, sel, needle);
}

async function requestSong(page, search, singer) {
  await page.$eval('#search', (e) => { e.value = ''; });
  await page.type('#search', search);
  await page.waitForFunction((n) => {
    const items = [...document.querySelectorAll('#songs li')];
    return items.length === 1 && items[0].textContent.includes(n);
  }, { timeout: STEP_MS, polling: 100 }, search);
  step(`search "${search}" leaves one song`);
  await page.$eval('#singer', (e) => { e.value = ''; });
  await page.type('#singer', singer);
  await page.click('#songs li button');
  step(`requested "${search}" for ${singer}`);
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.KT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 420, height: 900 });
    page.on('console', (m) => process.stdout.write(`page: ${m.text()}\n`));
    await page.goto(url, { waitUntil: 'load', timeout: STEP_MS });
    await waitText(page, '#link', 'connected');
    await page.waitForFunction(() => document.querySelectorAll('#songs li').length >= 2, { timeout: STEP_MS, polling: 100 });
    step(`songbook shows ${await textOf(page, '#count')}`);

    await requestSong(page, 'Harbour', 'Alice');
    await waitText(page, '#now', 'Playing: Blue Harbour');
    step(`now: ${await textOf(page, '#now')}`);

    await requestSong(page, 'Valley', 'Bob');
    await waitText(page, '#queue', 'Green Valley - The Testers (Bob)');
    step(`queue: ${await textOf(page, '#queue')}`);
    await page.screenshot({ path: path.join(shots, 'phone-queued.png'), fullPage: true });

    await waitText(page, '#now', 'Playing: Green Valley');
    step(`now: ${await textOf(page, '#now')}`);
    await page.screenshot({ path: path.join(shots, 'phone-playing.png'), fullPage: true });
    step('done');
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stdout.write(`failed: ${e && e.message}\n`);
  process.exit(1);
});
