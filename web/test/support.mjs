// What the web tests share: the paths the build wrote, the core loaded under node, the native
// program run on the same save and lines, and the fuzz targets' kept inputs taken apart, the
// comparison's two saves too.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);

// The build's paths, from the file CMake writes beside the tests.
export function readSetup(setupPath) {
  return JSON.parse(fs.readFileSync(setupPath, 'utf8'));
}

export async function loadCore(setup) {
  const createCore = require(setup.core);
  const bridge = require(setup.bridge);
  const wasmBinary = fs.readFileSync(setup.core.replace(/\.js$/, '.wasm'));
  return bridge(await createCore({wasmBinary}));
}

// A fuzz input: byte 0 says how the program is started, bytes 1 and 2 the save's length
// (little-endian, cut to what the input holds); the save's bytes follow, then the typed bytes.
export function splitFuzzInput(bytes) {
  const saveEnd = Math.min(bytes.length, 3 + (bytes[1] | (bytes[2] << 8)));
  return {save: bytes.subarray(3, saveEnd), typed: bytes.subarray(saveEnd)};
}

export function fuzzInput(setup, name) {
  return splitFuzzInput(fs.readFileSync(path.join(setup.fuzz_inputs, name)));
}

// Every kept input, as FOLDER/NAME (one folder for each fuzz target), in name order.
export function fuzzInputNames(setup) {
  return fs.readdirSync(setup.fuzz_inputs).flatMap((folder) =>
    fs.readdirSync(path.join(setup.fuzz_inputs, folder)).map((name) => `${folder}/${name}`)).sort();
}

// A kept input of the session target's comparison mode, or null for another mode: the old save
// as kept, and the new one that the typed input makes from a copy of it (fuzz/fuzz_input.hpp):
// past the byte naming a pair of files, when the input gives one, triples of offset (low byte
// first) and value, each setting a byte, after the copy is cut or grown to the length that the
// last one or two bytes give, if any.
export function comparedSaves(bytes) {
  const COMPARISON_MODE = 1;
  const PAIR_GIVEN = 1;  // of the piece bits, above the three bits of the mode
  if ((bytes[0] & 7) !== COMPARISON_MODE) return null;
  const {save, typed: all} = splitFuzzInput(bytes);
  const typed = (bytes[0] >> 3) & PAIR_GIVEN && all.length > 0 ? all.subarray(1) : all;
  const patched = typed.length - typed.length % 3;
  const length = typed.subarray(patched);
  const changed = new Uint8Array(length.length > 0 ? length[0] | (length[1] ?? 0) << 8
    : save.length);
  changed.set(save.subarray(0, changed.length));
  for (let i = 0; i < patched && changed.length > 0; i += 3) {
    changed[(typed[i] | typed[i + 1] << 8) % changed.length] = typed[i + 2];
  }
  return {oldSave: save, newSave: changed};
}

// A folder of the build's test output for the files a test script writes, emptied first; it goes
// when the script ends with every test passed, and stays for a look when one failed.
export function scratchDir(setup, name) {
  const dir = path.join(setup.output_dir, name);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  process.on('exit', (code) => {
    if (code === 0) fs.rmSync(dir, {recursive: true, force: true});
  });
  return dir;
}

// The native program's input or output file of this process, in a folder of its own that goes
// when the process ends, whatever the tests' result: each run writes the files anew.
let nativeDir = null;
function nativeFile(setup, name) {
  if (nativeDir === null) {
    fs.mkdirSync(setup.output_dir, {recursive: true});
    nativeDir = fs.mkdtempSync(path.join(setup.output_dir, 'native-'));
    process.on('exit', () => fs.rmSync(nativeDir, {recursive: true, force: true}));
  }
  return path.join(nativeDir, name);
}

// The native program's whole run: all of `typed`, then the end of input. The input comes from a
// file, which a program that ends without reading it leaves as it is (a pipe would break). With
// `cwd`, it runs there, so that a save file can be named as the page names it, without a folder.
export function runNative(setup, args, typed = new Uint8Array(), {cwd} = {}) {
  const inputPath = nativeFile(setup, 'input');
  fs.writeFileSync(inputPath, typed);
  const inputFd = fs.openSync(inputPath, 'r');
  try {
    const run = spawnSync(setup.program, args, {stdio: [inputFd, 'pipe', 'pipe'],
      maxBuffer: 1 << 26, cwd});
    if (run.error) throw run.error;
    return {status: run.status, output: run.stdout, error: run.stderr};
  } finally {
    fs.closeSync(inputFd);
  }
}

// Which system call number is read(2), for telling that the program waits on standard input.
const READ_CALL = {x64: 0, arm64: 63, ia32: 3, arm: 3}[process.arch];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function waitsOnStandardInput(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const state = stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3);
    const call = fs.readFileSync(`/proc/${pid}/syscall`, 'utf8').split(' ');
    return state === 'S' && Number(call[0]) === READ_CALL && Number(call[1]) === 0;
  } catch {
    return false;  // it has ended
  }
}

// What a terminal shows after the user typed `typed` into the native program: it runs with its
// input open until it ends by itself or sleeps in a read of standard input with all of `typed`
// delivered (twice in a row, its output unchanged in between). Its output goes to a file, so
// that what it wrote before the read is all there. Then the input is closed, and the whole run's
// output and status come too. `ended` says whether it ended before the input was closed.
// `options` go before the save's path, as `--width N`.
export async function nativeAtWait(setup, savePath, typed, options = []) {
  const outputPath = nativeFile(setup, 'output');
  const outputFd = fs.openSync(outputPath, 'w');
  const child = spawn(setup.program, [...options, savePath], {stdio: ['pipe', outputFd, 'ignore']});
  fs.closeSync(outputFd);
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  let ended = false;
  exited.then(() => { ended = true; });
  child.stdin.on('error', () => {});  // a program that chose Exit reads no further
  await new Promise((resolve) => child.stdin.write(typed, () => resolve()));
  let shown = null;
  for (let seen = -1; !ended;) {
    if (waitsOnStandardInput(child.pid)) {
      const size = fs.statSync(outputPath).size;
      if (size === seen) {
        shown = fs.readFileSync(outputPath);
        break;
      }
      seen = size;
    } else {
      seen = -1;
    }
    await sleep(3);
  }
  child.stdin.end();
  const status = await exited;
  const output = fs.readFileSync(outputPath);
  return {ended: shown === null, shown: shown ?? output, output, status};
}

// The program's output as a terminal that reads UTF-8 shows it, and as the page must.
export function outputAsText(bytes) {
  return new TextDecoder().decode(bytes);
}

export function linesAsBytes(lines) {
  return Buffer.from(lines.map((line) => line + '\n').join(''), 'utf8');
}
