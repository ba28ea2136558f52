// What the page's tests do in a browser, in any engine (engines.mjs), the way a test from outside
// the project would: they find the save chooser as the page's first file input, the line box as
// its only text input and the panel as its only role="log"; the panel's text without the
// elements marked data-sent (the echoed lines) is the program's output.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {FILE_INPUT, LINE_INPUT, LOG} from './engines.mjs';
import {outputAsText} from './support.mjs';

export {FILE_INPUT, LINE_INPUT, LOG};

// The log's text without the echoed lines: what the program wrote, as the page decoded it.
export const logText = (page) => page.evaluate((log) => {
  const copy = document.querySelector(log).cloneNode(true);
  for (const sent of copy.querySelectorAll('[data-sent]')) sent.remove();
  return copy.textContent;
}, LOG);

// The echoed lines, each with its line break.
export const echoes = (page) => page.evaluate((log) =>
  [...document.querySelectorAll(`${log} [data-sent]`)].map((e) => e.textContent), LOG);

// Waits until the log shows `expected` (the native program's bytes, or text), then compares, so
// that a difference is reported whole.
export async function expectLog(page, expected, message) {
  const text = typeof expected === 'string' ? expected : outputAsText(expected);
  await page.waitFor((log, want) => {
    const copy = document.querySelector(log).cloneNode(true);
    for (const sent of copy.querySelectorAll('[data-sent]')) sent.remove();
    return copy.textContent === want;
  }, LOG, text);
  assert.equal(await logText(page), text, message);
}

// Waits until the element `selector` holds `text`, then compares, as expectLog does.
export async function expectText(page, selector, text, message) {
  await page.waitFor((where, want) => document.querySelector(where).textContent === want,
    selector, text);
  assert.equal(await textOf(page, selector), text, message);
}

export const textOf = (page, selector) =>
  page.evaluate((where) => document.querySelector(where).textContent, selector);

// Whether the element is shown: neither it nor a container is hidden.
export const visible = (page, selector) =>
  page.evaluate((where) => !document.querySelector(where).closest('[hidden]'), selector);

// Waits until the overview, drawn after the first screen, tells what it found.
export const waitForOverview = (page) => page.waitFor(() => {
  const status = document.querySelector('#overview-status').textContent;
  return !status.startsWith('Choose a save file') && !status.endsWith('…');
});

// Waits until the document and every image in it have loaded or failed, then for the tasks
// queued until then, such as their load and error events: whatever a page would run on a load
// has run by the time this returns. Fails when they have not loaded by the deadline.
export async function expectSettled(page) {
  assert.ok(await page.waitFor(() => document.readyState === 'complete' &&
    [...document.images].every((image) => image.complete)), 'the page and its images loaded');
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve)));
}

export const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

// Whether the element `selector` is shown whole inside the window, top to bottom.
export const inWindow = (page, selector) => page.evaluate((where) => {
  const box = document.querySelector(where)?.getBoundingClientRect();
  return box !== undefined && box.height > 0 && box.top >= 0 &&
    box.bottom <= document.documentElement.clientHeight;
}, selector);

// The page's scroll position once it has stopped moving, as after a smooth scroll: the same for
// ten frames running.
export const settledScroll = (page) => page.evaluate(() => new Promise((resolve) => {
  let last = window.scrollY;
  let same = 0;
  const frame = () => {
    same = window.scrollY === last ? same + 1 : 0;
    last = window.scrollY;
    if (same >= 10) resolve(Math.round(last));
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}));

// Types a line into the line box and sends it with Enter.
export async function typeLine(page, line) {
  await page.focus(LINE_INPUT);
  if (line.length > 0) await page.type(line);
  await page.press('Enter');
}

// Puts `text` into the line box in one insertion, as an input method or a drop does, and sends
// it with Enter.
export async function insertLine(page, text) {
  await page.focus(LINE_INPUT);
  await page.evaluate((content) => document.execCommand('insertText', false, content), text);
  await page.press('Enter');
}

// The clickable entries inside the log, by their text.
export const logButtons = (page) => page.evaluate((log) =>
  [...document.querySelectorAll(`${log} button`)].map((b) => b.textContent), LOG);

// Clicks the one entry of the log that begins with `start`.
export async function clickLogEntry(page, start) {
  const buttons = await logButtons(page);
  assert.equal(buttons.filter((b) => b.startsWith(start)).length, 1,
    `one clickable entry ${JSON.stringify(start)} in the log; there are ` +
    JSON.stringify(buttons));
  await page.clickWhere((log, begin) => [...document.querySelectorAll(`${log} button`)]
    .find((b) => b.textContent.startsWith(begin)), LOG, start);
}

// The key pad's keys: each one's own text, without the name that a card's key shows under it.
export const padKeys = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#keys button')].map((b) => [...b.childNodes]
    .filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.data).join('')));

// The name that each key shows under its own text, or null.
export const padKeyNames = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#keys button')].map((b) => b.firstElementChild?.textContent ??
    null));

export async function clickPadKey(page, text) {
  const keys = await padKeys(page);
  const at = keys.indexOf(text);
  assert.ok(at >= 0, `a key ${JSON.stringify(text)} on the pad; there are ` +
    JSON.stringify(keys));
  await page.clickWhere((i) => document.querySelectorAll('#keys button')[i], at);
}

// A drag come over the page, as when a file is dragged onto it from outside.
export const dragEnter = (page) => page.evaluate(() => document.querySelector('main')
  .dispatchEvent(new DragEvent('dragenter', {dataTransfer: new DataTransfer(), bubbles: true,
    cancelable: true})));

// A file dropped on the page, made in it: its name may be one no file on disk can have.
export const dropFile = (page, bytes, name) => page.evaluate((content, fileName) => {
  const transfer = new DataTransfer();
  transfer.items.add(new File([new Uint8Array(content)], fileName));
  document.querySelector('main').dispatchEvent(new DragEvent('drop',
    {dataTransfer: transfer, bubbles: true, cancelable: true}));
}, [...bytes], name);

// Files dropped on the page together, each [bytes, name].
export const dropFiles = (page, files) => page.evaluate((dropped) => {
  const transfer = new DataTransfer();
  for (const [content, fileName] of dropped) {
    transfer.items.add(new File([new Uint8Array(content)], fileName));
  }
  document.querySelector('main').dispatchEvent(new DragEvent('drop',
    {dataTransfer: transfer, bubbles: true, cancelable: true}));
}, files.map(([bytes, name]) => [[...bytes], name]));

// The bytes of the core's WebAssembly memory, as far as it has grown.
export async function coreMemorySize(page) {
  const sizes = await page.evaluate(() => window.wasmMemories.map((m) => m.buffer.byteLength));
  assert.equal(sizes.length, 1, 'the page makes one WebAssembly memory');
  return sizes[0];
}

export const policyViolations = (page) => page.evaluate(() => window.policyViolations);

// What the page hands the browser to save, in place of the download itself: the files' names
// and contents. For the engines whose downloads a test cannot reach.
export async function catchDownloads(page) {
  await page.evaluate(() => {
    window.savedFiles = [];
    const links = new Map();
    const create = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      const url = create.call(URL, blob);
      links.set(url, blob);
      return url;
    };
    HTMLAnchorElement.prototype.click = function saved() {
      const blob = links.get(this.href);
      window.savedFiles.push(blob.text().then((text) => ({name: this.download, text})));
    };
  });
}
export const caughtDownloads = (page) => page.evaluate(() => Promise.all(window.savedFiles));

// A screenshot of what the window shows, under the build folder: screenshots/ENGINE/NAME.png.
export async function screenshot(page, setup, name) {
  const dir = path.join(setup.output_dir, 'screenshots', page.engine);
  fs.mkdirSync(dir, {recursive: true});
  await page.screenshot(path.join(dir, `${name}.png`));
}
