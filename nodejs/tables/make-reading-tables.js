#!/usr/bin/env node
// Writes the two reading tables the song library view loads from its Utility folder:
//   dict-zi.js  one line per ideograph, dict[0xCODE]="reading,reading" (pinyin with tone marks,
//               the main reading first), from the readings of the `pinyin` package;
//   cjst.js     the pinyin syllables with their zhuyin spellings (from `pinyin-zhuyin`, with the few
//               syllables it does not spell added here), the tone letters of pinyin with their base
//               letter and tone digit, and the zhuyin tone marks.
// The loader reads these files line by line, not as scripts; the line shapes below are what it
// expects (see library/songindex/ReadingTables.cpp).
//
// usage: node make-reading-tables.js OUTPUT_FOLDER
'use strict';

const fs = require('fs');
const path = require('path');

function fail(message) {
    process.stderr.write(`make-reading-tables: ${message}\n`);
    process.exit(1);
}

let pinyin, pinyinToZhuyin;
try {
    pinyin = require('pinyin').default;
    ({pinyinToZhuyin} = require('pinyin-zhuyin'));
} catch (e) {
    fail(`${e.message}\n(the packages are installed by scripts/install-deps.sh: npm ci in ${__dirname})`);
}

// The ideographs that titles are looked up by; plane-2 ideographs never are, so they get no lines.
const kRanges = [[0x3400, 0x9fcc], [0xfa1e, 0xfa29]];

// Pinyin letters with a tone mark: the base letter and the tone digit. Neutral-tone syllables carry
// no mark and so no digit.
const kToneLetters = {
    a: 'āáǎà', e: 'ēéěè', i: 'īíǐì', o: 'ōóǒò', u: 'ūúǔù', 'ü': 'ǖǘǚǜ', n: '\0ńň\0',
};

// Syllables the zhuyin package leaves unspelt: the nasal interjections and "yo".
const kExtraZhuyin = {n: 'ㄣ', ng: 'ㄫ', hng: 'ㄏㄫ', m: 'ㄇ', hm: 'ㄏㄇ', yo: 'ㄧㄛ'};

// Tone marks by tone digit: tone 1 has none (a blank, which the reader trims), 0 is the neutral dot.
const kZhuyinTones = '˙ ˊˇˋ';

// The loader keeps tone letters of the codes 224..476 only.
const toneOf = new Map();
for (const [base, marks] of Object.entries(kToneLetters)) {
    [...marks].forEach((c, i) => {
        if (c === '\0')
            return;
        if (c.charCodeAt(0) < 224 || c.charCodeAt(0) > 476)
            fail(`tone letter ${c} is outside the codes the loader reads`);
        toneOf.set(c, base + String(i + 1));
    });
}

function plainSyllable(reading) {
    return [...reading].map((c) => (toneOf.has(c) ? toneOf.get(c)[0] : c)).join('');
}

const dictLines = [];
const syllables = new Set();
const options = {heteronym: true, style: pinyin.STYLE_TONE};
for (const [first, last] of kRanges) {
    for (let c = first; c <= last; ++c) {
        const ch = String.fromCodePoint(c);
        const readings = pinyin(ch, options)[0] || [];
        if (readings.length === 0 || (readings.length === 1 && readings[0] === ch))
            continue;
        const clean = readings.filter((r) => r && !/[",|]/.test(r));
        if (clean.length === 0)
            continue;
        dictLines.push(`dict[0x${c.toString(16)}]="${clean.join(',')}";`);
        for (const r of clean)
            syllables.add(plainSyllable(r));
    }
}
if (dictLines.length < 20000)
    fail(`only ${dictLines.length} ideographs have readings; the pinyin package is not the one expected`);

const isZhuyin = (s) => /^[\u3105-\u312f]+$/u.test(s);
const spelt = [];
const unspelt = [];
for (const s of [...syllables].sort()) {
    let z = kExtraZhuyin[s];
    if (z === undefined)
        z = pinyinToZhuyin(s).replace(/[˙ˊˇˋ]$/u, '');
    if (!/^[a-zü]+$/u.test(s) || !isZhuyin(z))
        unspelt.push(s);
    else
        spelt.push(`${s}:'${z}',`);
}
if (unspelt.length > 0)
    fail(`no zhuyin spelling for: ${unspelt.join(' ')}`);

const toneLines = [...toneOf].map(([c, v]) => `'${c}':'${v}',`);

const dictText = [
    '// Readings of the CJK ideographs in pinyin with tone marks, the main reading first.',
    '// Made by nodejs/tables/make-reading-tables.js from the readings of the pinyin package.',
    'var dict = {};',
    ...dictLines,
    'module.exports = dict;',
    '',
].join('\n');

// The syllable block must come first and keep each letter's keys together: the loader indexes them
// by first letter. No brace may stand before it.
const cjstText = [
    '// Pinyin syllables and their zhuyin spellings, pinyin tone letters, zhuyin tone marks.',
    '// Made by nodejs/tables/make-reading-tables.js.',
    'var pinyinToZhuyin = {',
    ...spelt,
    '};',
    'var toneLetters = {',
    ...toneLines,
    '};',
    `var __zhuyinTones = '${kZhuyinTones}';`,
    '',
].join('\n');

// Written beside the target and renamed, so a stopped build never leaves half a table.
function writeReplacing(file, text) {
    const temp = `${file}.tmp`;
    fs.writeFileSync(temp, text, 'utf8');
    fs.renameSync(temp, file);
}

const out = process.argv[2];
if (!out)
    fail('usage: node make-reading-tables.js OUTPUT_FOLDER');
fs.mkdirSync(out, {recursive: true});
writeReplacing(path.join(out, 'dict-zi.js'), dictText);
writeReplacing(path.join(out, 'cjst.js'), cjstText);
console.log(`reading tables: ${dictLines.length} ideographs, ${spelt.length} syllables in ${out}`);
