// The WebAssembly core under node against the native program, on every kept fuzz input and on
// the demo save: the same output, standard error and status for the whole session and for the
// JSON dump, and the same output at the point where the session waits for the next line; and for
// the comparison of two saves, as --diff --json; and the records of many saves, as --jsonl and
// --csv write them. And what the bridge does with bytes the core has
// no room for: it refuses them, and the core goes on as it was.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {comparedSaves, fuzzInput, fuzzInputNames, linesAsBytes, loadCore, nativeAtWait,
  readSetup, runNative, scratchDir} from './support.mjs';
import {tourLines, walkLines} from './walks.mjs';

const setup = readSetup(process.argv[2]);
const core = await loadCore(setup);
const dir = scratchDir(setup, 'core-matches-native');

async function compare(name, save, typed) {
  const savePath = path.join(dir, name + '.sav');
  fs.writeFileSync(savePath, save);
  core.setSave(save, savePath);  // named as the native program names it

  const native = runNative(setup, [savePath], typed);
  const run = core.runSession(typed);
  assert.deepEqual(Buffer.from(core.output()), native.output, 'session output');
  assert.deepEqual(Buffer.from(core.error()), native.error, 'session standard error');
  assert.equal(run.status, native.status, 'session status');

  const atWait = await nativeAtWait(setup, savePath, typed);
  assert.equal(run.waited, !atWait.ended, 'whether the session waits for another line');
  assert.deepEqual(Buffer.from(core.output(0, run.shownSize)), atWait.shown,
    'output shown while the session waits');

  const nativeDump = runNative(setup, ['--json', savePath]);
  const dump = core.runJsonDump();
  assert.deepEqual(Buffer.from(core.output()), nativeDump.output, 'JSON dump');
  assert.deepEqual(Buffer.from(core.error()), nativeDump.error, 'JSON dump standard error');
  assert.equal(dump.status, nativeDump.status, 'JSON dump status');
}

for (const name of fuzzInputNames(setup)) {
  test(`fuzz input ${name}`, async () => {
    const {save, typed} = fuzzInput(setup, name);
    await compare(name.replace('/', '-'), save, typed);
  });
}

// Every kept input's save in one run of --jsonl and of --csv, in name order, beside the demo
// save: the core's records of them all, named as the native program names them, are its bytes.
test('every kept input\'s save and the demo save as --jsonl and --csv write them', () => {
  const saves = [{name: setup.demo_save, bytes: fs.readFileSync(setup.demo_save)},
    ...fuzzInputNames(setup).map((name) => {
      const savePath = path.join(dir, `records-${name.replace('/', '-')}.sav`);
      const {save} = fuzzInput(setup, name);
      fs.writeFileSync(savePath, save);
      return {name: savePath, bytes: save};
    })];
  for (const [option, csv] of [['--jsonl', false], ['--csv', true]]) {
    const native = runNative(setup, [option, ...saves.map(({name}) => name)]);
    assert.deepEqual(Buffer.from(core.records(saves, csv)), native.output, option);
  }
});

const demo = fs.readFileSync(setup.demo_save);
const walks = {
  'every page of files 1, 2 and 5': tourLines([1, 2, 5]),
  '200 lines round the main menu': walkLines(200),
  'nothing typed': [],
};
for (const [name, lines] of Object.entries(walks)) {
  test(`demo save, ${name}`, async () => {
    await compare(name.replace(/\W+/g, '-'), demo, linesAsBytes(lines));
  });
}

// The open save against another, each named as the native program names it.
function compareSaves(name, oldSave, newSave) {
  const oldPath = path.join(dir, `${name}-old.sav`);
  const newPath = path.join(dir, `${name}-new.sav`);
  fs.writeFileSync(oldPath, oldSave);
  fs.writeFileSync(newPath, newSave);
  core.setSave(oldSave, oldPath);
  const native = runNative(setup, ['--diff', '--json', oldPath, newPath]);
  const run = core.runComparison(newSave, newPath);
  assert.deepEqual(Buffer.from(core.output()), native.output, 'comparison output');
  assert.deepEqual(Buffer.from(core.error()), native.error, 'comparison standard error');
  assert.equal(run.status, native.status, 'comparison status');
  return run.status;
}

test('comparisons: each kept comparison input\'s two saves, and saves that cannot be loaded',
  () => {
    const kept = fuzzInputNames(setup).flatMap((name) => {
      const saves = comparedSaves(fs.readFileSync(path.join(setup.fuzz_inputs, name)));
      return saves ? [compareSaves(name.replace('/', '-'), saves.oldSave, saves.newSave)] : [];
    });
    assert.ok(kept.includes(1), 'a kept input compares saves that differ');
    const short = demo.subarray(0, 3000);
    for (const [name, oldSave, newSave, status] of [['same', demo, demo, 0],
      ['new-short', demo, short, 2], ['old-short', short, demo, 2],
      ['both-short', short, short, 2]]) {
      assert.equal(compareSaves(name, oldSave, newSave), status, name);
    }
  });

test('bytes the core has no room for are refused, and the last save stays in', async () => {
  const savePath = path.join(dir, 'last.sav');
  fs.writeFileSync(savePath, demo);
  const typed = linesAsBytes(['1', '5', '2']);
  const native = runNative(setup, [savePath], typed);
  core.setSave(demo, savePath);
  // More than the core's memory may grow to, and more than its 32-bit sizes can say.
  for (const size of [2 ** 31 - 16, 2 ** 32]) {
    const huge = new Uint8Array(size);  // never touched, so never given memory
    assert.throws(() => core.setSave(huge, 'huge.sav'), RangeError, `a save of ${size} bytes`);
    assert.throws(() => core.runSession(huge), RangeError, `typed lines of ${size} bytes`);
    assert.throws(() => core.runComparison(huge, 'huge.sav'), RangeError,
      `a save of ${size} bytes to compare with`);
    core.runSession(typed);
    assert.deepEqual(Buffer.from(core.output()), native.output, `after ${size} bytes`);
    assert.deepEqual(Buffer.from(core.error()), native.error);
  }
});
