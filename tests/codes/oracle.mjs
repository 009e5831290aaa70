// Our legacy-v1 codes against the csgo-sharecode package, both ways:
//
//   node oracle.mjs ORACLE_TOOL PACKAGE_FOLDER
//
// 1. The package encodes made-up crosshairs; our decoder must read every code to the fields the
//    package was given. 2. Our encoder writes made-up crosshairs; the package must decode every
//    code to the fields we gave. Exits 1 on any difference, or when either side cannot run.
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [tool, packageFolder] = process.argv.slice(2);
if (!tool || !packageFolder) {
    console.error('usage: node oracle.mjs ORACLE_TOOL PACKAGE_FOLDER');
    process.exit(2);
}
const entry = path.join(packageFolder, 'node_modules', 'csgo-sharecode', 'dist', 'index.js');
const lib = await import(pathToFileURL(entry).href);
const count = 60;

// A small seeded generator, so that a failure can be run again as it was.
let state = 20261217;
const random = (lo, hi) => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return lo + ((state >>> 8) % (hi - lo + 1));
};
const flag = () => random(0, 1) === 1;

function madeUp() {
    return {
        gap: random(-128, 127) / 10,
        outline: random(0, 255) / 2,
        red: random(0, 255),
        green: random(0, 255),
        blue: random(0, 255),
        alpha: random(0, 255),
        splitDistance: random(0, 7),
        followRecoil: flag(),
        fixedCrosshairGap: random(-128, 127) / 10,
        color: random(0, 7),
        outlineEnabled: flag(),
        innerSplitAlpha: random(0, 15) / 10,
        outerSplitAlpha: random(0, 15) / 10,
        splitSizeRatio: random(0, 15) / 10,
        thickness: random(0, 255) / 10,
        centerDotEnabled: flag(),
        deployedWeaponGapEnabled: flag(),
        alphaEnabled: flag(),
        tStyleEnabled: flag(),
        style: random(0, 7),
        length: random(0, 255) / 10,
    };
}

const same = (a, b) => JSON.stringify(a, Object.keys(a).sort()) === JSON.stringify(b, Object.keys(b).sort());
let failures = 0;

const theirs = [];
for (let i = 0; i < count; i++) {
    const fields = madeUp();
    theirs.push({ code: lib.encodeCrosshair(fields), fields });
}
const ours = execFileSync(tool, ['decode'], { input: theirs.map((t) => t.code).join('\n') + '\n' })
    .toString()
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line));
if (ours.length !== theirs.length) {
    console.error(`our decoder answered ${ours.length} of ${theirs.length} codes`);
    process.exit(1);
}
theirs.forEach((t, i) => {
    if (!same(ours[i], t.fields)) {
        failures++;
        console.error(`their ${t.code}: they gave ${JSON.stringify(t.fields)}, we read ${JSON.stringify(ours[i])}`);
    }
});
console.log(`their codes read by us: ${theirs.length - failures} of ${theirs.length} equal`);

const ourCodes = execFileSync(tool, ['encode', String(count), '7'])
    .toString()
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line));
let ourFailures = 0;
for (const o of ourCodes) {
    let decoded;
    try {
        decoded = lib.decodeCrosshairShareCode(o.code);
    } catch (e) {
        decoded = { error: String(e) };
    }
    if (!same(decoded, o.fields)) {
        ourFailures++;
        console.error(`our ${o.code}: we gave ${JSON.stringify(o.fields)}, they read ${JSON.stringify(decoded)}`);
    }
}
console.log(`our codes read by them: ${ourCodes.length - ourFailures} of ${ourCodes.length} equal`);
process.exit(failures + ourFailures === 0 && ourCodes.length === count ? 0 : 1);
