'use strict';
// The phone page in Debian's chromium at a phone's size (390 x 844), as a singer uses it: the page
// at the back end's root address, search the songbook, request a song with a name, watch it play;
// request a second one, see it waiting, then playing while the first is among the played ones.
// Along the way the page must fit the phone's width and keep its buttons big enough for a finger.
//   node phone-road.js <page url> <screenshot folder>
// Prints one line per step; exits 0 when every step was seen.
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [url, shots] = process.argv.slice(2);
const STEP_MS = 60000;
const WIDTH = 390;
const HEIGHT = 844;
const FINGER_PX = 44;

function step(text) { process.stdout.write(`step: ${text}\n`); }

async function textOf(page, sel) { return page.$eval(sel, (e) => e.textContent); }

async function waitText(page, sel, needles, absent = []) {
  try {
    await page.waitForFunction((s, yes, no) => {
      const e = document.querySelector(s);
      return e && yes.every((n) => e.textContent.includes(n)) && !no.some((n) => e.textContent.includes(n));
    }, { timeout: STEP_MS, polling: 100 }, sel, [].concat(needles), absent);
  } catch (e) {
    throw new Error(`${sel} never held ${JSON.stringify(needles)} without ${JSON.stringify(absent)}: "${await textOf(page, sel)}"`);
  }
}

// What a phone-sized page must hold to: no sideways scrolling, and every visible control at least
// a finger's size. Throws with what is wrong.
async function checkPhoneLayout(page, when) {
  const faults = await page.evaluate((finger) => {
    const out = [];
    const doc = document.documentElement;
    if (doc.scrollWidth > window.innerWidth) out.push(`page is ${doc.scrollWidth} px wide in a ${window.innerWidth} px window`);
    for (const e of document.querySelectorAll('button, input, select, summary')) {
      const r = e.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue; // not shown
      if (r.width < finger || r.height < finger) out.push(`${e.tagName.toLowerCase()} "${(e.textContent || e.placeholder || '').trim()}" is ${Math.round(r.width)} x ${Math.round(r.height)} px`);
      if (r.right > window.innerWidth + 0.5 || r.left < -0.5) out.push(`${e.tagName.toLowerCase()} "${(e.textContent || '').trim()}" reaches past the side`);
    }
    return out;
  }, FINGER_PX);
  if (faults.length) throw new Error(`${when}: ${faults.join('; ')}`);
  step(`${when}: fits ${WIDTH} px, every control at least ${FINGER_PX} px`);
}

// The sections from the top: what plays, what waits, what played, then the songbook.
async function checkOrder(page) {
  const tops = await page.evaluate(() => ['now', 'waiting', 'played-box', 'songs']
    .map((id) => document.getElementById(id).getBoundingClientRect().top));
  for (let i = 1; i < tops.length; i++) if (!(tops[i - 1] < tops[i])) throw new Error(`sections out of order: ${tops.join(', ')}`);
  step('now playing, waiting and played come before the songbook');
}

async function requestSong(page, search, singer) {
  await page.$eval('#search', (e) => { e.value = ''; });
  await page.type('#search', search);
  await page.waitForFunction((n) => {
    const items = [...document.querySelectorAll('#songs li.song')];
    return items.length === 1 && items[0].textContent.includes(n);
  }, { timeout: STEP_MS, polling: 100 }, search);
  step(`search "${search}" leaves one song`);
  await page.$eval('#singer', (e) => { e.value = ''; });
  await page.type('#singer', singer);
  await page.tap('#songs li.song button');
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
    await page.setViewport({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    page.on('console', (m) => process.stdout.write(`page: ${m.text()}\n`));
    await page.goto(url, { waitUntil: 'load', timeout: STEP_MS });
    await waitText(page, '#link', 'connected');
    await page.waitForFunction(() => document.querySelectorAll('#songs li.song').length >= 2, { timeout: STEP_MS, polling: 100 });
    step(`songbook shows ${await textOf(page, '#count')}`);
    await checkOrder(page);
    await checkPhoneLayout(page, 'opened');
    await page.screenshot({ path: path.join(shots, 'phone-opened.png') });

    await requestSong(page, 'Harbour', 'Alice');
    await waitText(page, '#now', 'Playing: Blue Harbour');
    step(`now: ${await textOf(page, '#now')}`);

    await requestSong(page, 'Valley', 'Bob');
    await waitText(page, '#waiting', ['Green Valley', 'The Testers', 'Bob'], ['Blue Harbour']);
    // The singer's own entry is marked as such and can be taken back.
    await page.waitForSelector('#waiting li.mine button', { timeout: STEP_MS });
    step(`waiting: ${await textOf(page, '#waiting')}`);
    await checkPhoneLayout(page, 'with a song waiting');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(shots, 'phone-queued.png') });
    await page.screenshot({ path: path.join(shots, 'phone-queued-full.png'), fullPage: true });

    await waitText(page, '#now', 'Playing: Green Valley');
    step(`now: ${await textOf(page, '#now')}`);
    await waitText(page, '#played', ['Blue Harbour', 'Alice'], ['Green Valley']);
    await waitText(page, '#waiting', 'No song is waiting');
    step(`played: ${await textOf(page, '#played')}`);
    await checkPhoneLayout(page, 'while the second song plays');
    await page.screenshot({ path: path.join(shots, 'phone-playing.png') });
    await page.screenshot({ path: path.join(shots, 'phone-playing-full.png'), fullPage: true });
    step('done');
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stdout.write(`failed: ${e && e.message}\n`);
  process.exit(1);
});
