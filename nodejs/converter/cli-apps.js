#!/usr/bin/env node
// Gives the Japanese songs of the song index their readings, so that the songbook sorts them by how
// they are read rather than by their characters.
//
// usage: node cli-apps.js INPUT OUTPUT
// INPUT is the player's index lines (UTF-8, a byte-order mark allowed): fields separated by "|", the
// language tag "lang=xxx" in the ninth. OUTPUT gets one line for each non-empty input line, in the
// same order: a Japanese line ("lang=jpn") cut after its language tag and extended by the reading of
// its title and of its artist (hiragana, the angle-bracket prefix "<...>" left out), every other line
// as it came. On success the last line printed says "file successfully"; the player waits for it.
'use strict';

const fs = require('fs');
const path = require('path');

function fail(message) {
    process.stderr.write(`cli-apps: ${message}\n`);
    process.exitCode = 1;
}

function languageOf(line) {
    const n = line.indexOf('lang=');
    return n < 0 ? '' : line.substr(n + 5, 3);
}

function stripPrefix(text) {
    const t = text.trim();
    if (!t.startsWith('<'))
        return t;
    const n = t.indexOf('>');
    return n < 0 ? t : t.slice(n + 1).trim();
}

// Katakana sort among hiragana: the analyzer leaves words written in katakana as they are.
function toHiragana(text) {
    return text.replace(/[\u30a1-\u30f6]/gu, (c) => String.fromCharCode(c.charCodeAt(0) - 0x60));
}

async function main(argv) {
    if (argv.length !== 2) {
        fail('usage: node cli-apps.js INPUT OUTPUT');
        return;
    }
    const [input, output] = argv.map((p) => path.resolve(p));
    let text;
    try {
        text = fs.readFileSync(input, 'utf8');
    } catch (e) {
        fail(`cannot read ${input}: ${e.message}`);
        return;
    }
    if (text.charCodeAt(0) === 0xfeff)
        text = text.slice(1);
    const lines = text.split('\n').map((l) => l.replace(/\r$/, '').trim()).filter((l) => l.length > 0);

    const Kuroshiro = require('kuroshiro').default;
    const KuromojiAnalyzer = require('kuroshiro-analyzer-kuromoji');
    const kuroshiro = new Kuroshiro();
    await kuroshiro.init(new KuromojiAnalyzer());
    // Artists repeat across songs: each text is read once.
    const readings = new Map();
    const readingOf = async (field) => {
        const plain = stripPrefix(field || '');
        if (!readings.has(plain))
            readings.set(plain, plain ? toHiragana(await kuroshiro.convert(plain, {to: 'hiragana'})) : '');
        return readings.get(plain).replace(/\|/g, ' ');
    };

    const out = [];
    let nJapanese = 0;
    for (const line of lines) {
        if (languageOf(line) !== 'jpn') {
            out.push(line);
            continue;
        }
        const fields = line.split('|');
        const nTag = fields.findIndex((f) => f.startsWith('lang='));
        if (nTag < 1) {
            out.push(line);
            continue;
        }
        const kept = fields.slice(0, nTag + 1);
        kept.push(await readingOf(fields[1]), await readingOf(fields[2]));
        out.push(kept.join('|'));
        ++nJapanese;
    }

    // Written beside the target and renamed: the player never reads half an answer.
    const temp = `${output}.tmp`;
    try {
        fs.writeFileSync(temp, out.map((l) => `${l}\r\n`).join(''), 'utf8');
        fs.renameSync(temp, output);
    } catch (e) {
        fail(`cannot write ${output}: ${e.message}`);
        return;
    }
    console.log(`${out.length} lines, ${nJapanese} Japanese: file successfully written to ${output}`);
}

main(process.argv.slice(2)).catch((e) => fail(e && e.stack ? e.stack : String(e)));
