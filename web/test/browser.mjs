// Driving the page in headless Chromium through puppeteer-core, the way a test from outside the
// project would: the page's only file input, its only text input and the element with
// role="log", nothing else of its markup.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {bytesAsText} from './support.mjs';

export const FILE_INPUT = 'input[type=file]';
export const LINE_INPUT = 'input[type=text]';
export const LOG = '[role=log]';

export async function launch(setup) {
  const require = createRequire(path.join(setup.node_modules, '..', 'package.json'));
  const puppeteer = require('puppeteer-core');
  // As root, Chromium runs only without its sandbox.
  return puppeteer.launch({executablePath: setup.chromium, headless: true,
    args: ['--no-sandbox', '--disable-gpu']});
}

export const pageUrl = (setup) => pathToFileURL(setup.page).href;

// A fresh page at `width` by `height`, with what the tests watch for: dialogs (which nothing
// may open), errors of the page's script, and Content-Security-Policy violations.
export async function openPage(browser, setup, {width = 1280, height = 900} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height});
  const watched = {dialogs: [], errors: []};
  page.on('dialog', async (dialog) => {
    watched.dialogs.push(dialog.message());
    await dialog.dismiss();
  });
  page.on('pageerror', (error) => watched.errors.push(String(error)));
  await page.evaluateOnNewDocument(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation',
      (event) => window.policyViolations.push(event.violatedDirective));
    // The memory of each WebAssembly instance the page makes, to see how far it grows.
    window.wasmMemories = [];
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = async (...args) => {
      const made = await instantiate.apply(WebAssembly, args);
      const exports = (made.instance ?? made).exports;
      window.wasmMemories.push(...Object.values(exports)
        .filter((value) => value instanceof WebAssembly.Memory));
      return made;
    };
  });
  await page.goto(pageUrl(setup));
  page.watched = watched;
  return page;
}

export async function policyViolations(page) {
  return page.evaluate(() => window.policyViolations);
}

// The bytes of the core's WebAssembly memory, as far as it has grown.
export async function coreMemorySize(page) {
  const sizes = await page.evaluate(() => window.wasmMemories.map((m) => m.buffer.byteLength));
  assert.equal(sizes.length, 1, 'the page makes one WebAssembly memory');
  return sizes[0];
}

export async function chooseFile(page, filePath) {
  const input = await page.$(FILE_INPUT);
  await input.uploadFile(filePath);
}

export async function logText(page) {
  return page.$eval(LOG, (log) => log.textContent);
}

// Waits until the log shows `expected` (the native program's bytes), then compares, so that a
// difference is reported whole.
export async function expectLog(page, expected, message) {
  await expectText(page, LOG, typeof expected === 'string' ? expected : bytesAsText(expected),
    message);
}

// Waits until the element `selector` holds `text`, then compares, as expectLog does.
export async function expectText(page, selector, text, message) {
  try {
    await page.waitForFunction((where, want) =>
      document.querySelector(where).textContent === want, {timeout: 5000}, selector, text);
  } catch {
    // reported below
  }
  assert.equal(await page.$eval(selector, (e) => e.textContent), text, message);
}

// Types a line into the line box and sends it with Enter.
export async function typeLine(page, line) {
  await page.focus(LINE_INPUT);
  if (line.length > 0) await page.type(LINE_INPUT, line);
  await page.keyboard.press('Enter');
}

// Puts `text` into the line box in one insertion, as an input method does, and sends it with
// Enter.
export async function insertLine(page, text) {
  await page.focus(LINE_INPUT);
  await page.keyboard.sendCharacter(text);
  await page.keyboard.press('Enter');
}

// Pastes `text` into the line box from the clipboard, as a user does. It is copied in a page of
// its own, so that nothing is added to the page under test.
export async function pasteIntoLine(page, text) {
  const source = await page.browser().newPage();
  const copied = await source.evaluate((content) => {
    document.addEventListener('copy', (event) => {
      event.clipboardData.setData('text/plain', content);
      event.preventDefault();
    });
    return document.execCommand('copy');
  }, text);
  await source.close();
  assert.ok(copied, 'the text is on the clipboard');
  await page.bringToFront();
  await page.focus(LINE_INPUT);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Control');
}

// The clickable elements inside the log, by their text.
export async function logButtons(page) {
  return page.$$eval(`${LOG} button`, (buttons) => buttons.map((b) => b.textContent));
}

// Clicks the one entry of the log that begins with `start`.
export async function clickLogEntry(page, start) {
  const matching = [];
  for (const button of await page.$$(`${LOG} button`)) {
    if ((await button.evaluate((b) => b.textContent)).startsWith(start)) matching.push(button);
  }
  assert.equal(matching.length, 1, `one clickable entry ${JSON.stringify(start)} in the log; ` +
    `there are ${JSON.stringify(await logButtons(page))}`);
  await matching[0].click();
}

export async function screenshot(page, setup, name) {
  const dir = path.join(setup.output_dir, 'screenshots');
  fs.mkdirSync(dir, {recursive: true});
  await page.screenshot({path: path.join(dir, `${name}.png`), fullPage: true});
}
