#!/usr/bin/env node
// Measures the web page in each browser engine installed: the time from navigation to the first
// screen with the demo save chosen as soon as the page can take it, the time the page takes for
// one line after 200 lines (the whole session run again, and the panel updated), the same re-run
// of the core alone under node, and the page's size. Prints a Markdown table with the goals.
//
//   node bench/web.mjs [--runs N] [--engines chromium,firefox,webkit]
//
// Builds the web preset first (emscripten, node, npm and the engines, as for its tests).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const GOALS = {firstScreen: 150, rerun: 5, pageBytes: 200 * 1000};
const LINES_BEFORE = 200;

const option = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
};
const runs = Number(option('--runs') ?? 21);

execFileSync('cmake', ['--preset', 'web'], {cwd: SOURCE, stdio: ['ignore', 'ignore', 'inherit']});
execFileSync('cmake', ['--build', '--preset', 'web', '-j4'],
  {cwd: SOURCE, stdio: ['ignore', 'ignore', 'inherit']});

const {ENGINES, FILE_INPUT, LINE_INPUT, LOG, launchEngine, pageUrl} =
  await import(path.join(SOURCE, 'web/test/engines.mjs'));
const {linesAsBytes, loadCore, readSetup} = await import(path.join(SOURCE, 'web/test/support.mjs'));
const {walkLines} = await import(path.join(SOURCE, 'web/test/walks.mjs'));
const setup = readSetup(path.join(SOURCE, 'build/web/web/test-setup.json'));
const installed = {chromium: setup.chromium, firefox: setup.firefox,
  webkit: setup.webkit_driver && setup.minibrowser && setup.xvfb};
const engines = option('--engines')?.split(',') ?? ENGINES.filter((engine) => installed[engine]);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(value < 10 ? 2 : 0)} ms`;

// Notes the first text in the log, and the frame drawn after it; and when a file was chosen.
function watchFirstScreen(log) {
  const watch = () => new MutationObserver((changes, observer) => {
    const panel = document.querySelector(log);
    if (!panel || panel.textContent === '') return;
    observer.disconnect();
    window.textAt = performance.now();
    requestAnimationFrame(() => { window.drawnAt = performance.now(); });
  }).observe(document, {subtree: true, childList: true, characterData: true});
  document.addEventListener('change', () => { window.chosenAt = performance.now(); }, true);
  watch();
}

// Navigation to the first screen drawn. Chromium and Firefox choose the file as soon as the
// chooser is there, as a user who drops it at once would; WebKit's driver only once the page
// has loaded. Times are from the navigation's start.
async function firstScreen(browser) {
  let page;
  if (browser.puppeteer) {
    page = await browser.puppeteer.newPage();
    await page.evaluateOnNewDocument(watchFirstScreen, LOG);
    await page.goto(pageUrl(setup), {waitUntil: 'domcontentloaded'});
    await (await page.$(FILE_INPUT)).uploadFile(setup.demo_save);
    await page.waitForFunction(() => window.drawnAt !== undefined);
  } else {
    page = await browser.newPage();
    await page.evaluate(watchFirstScreen, LOG);
    await page.chooseFile(setup.demo_save);
    await page.waitFor(() => window.drawnAt !== undefined);
  }
  const times = await page.evaluate(() => ({chosen: window.chosenAt, text: window.textAt,
    drawn: window.drawnAt}));
  await page.close();
  return times;
}

// One line handled after LINES_BEFORE lines: the keydown handler runs the session again on all
// lines and updates the panel; the layout it forces is counted too.
async function lineAfterMany(browser) {
  const page = await browser.newPage();
  await page.chooseFile(setup.demo_save);
  await page.waitFor((log) => document.querySelector(log).textContent !== '', LOG);
  return page.evaluate((selectors, lines, measured) => {
    const line = document.querySelector(selectors.line);
    const log = document.querySelector(selectors.log);
    const send = (text) => {
      line.value = text;
      line.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
    };
    lines.slice(0, lines.length - measured).forEach(send);
    const times = [];
    for (const text of lines.slice(lines.length - measured)) {
      const start = performance.now();
      send(text);
      void log.scrollHeight;
      times.push(performance.now() - start);
    }
    return {times, shown: log.textContent.length};
  }, {line: LINE_INPUT, log: LOG}, walkLines(LINES_BEFORE + runs), runs);
}

const results = {};
for (const engine of engines) {
  const browser = await launchEngine(engine, setup);
  try {
    const first = [];
    for (let i = 0; i < runs; ++i) first.push(await firstScreen(browser));
    results[engine] = {first, inPage: await lineAfterMany(browser)};
  } finally {
    await browser.close();
  }
}

// The core alone under node: the same re-run, no page around it.
const core = await loadCore(setup);
core.setSave(fs.readFileSync(setup.demo_save), 'demo.sav');
const typed = linesAsBytes(walkLines(LINES_BEFORE + 1));
const coreTimes = [];
for (let i = 0; i < runs; ++i) {
  const start = performance.now();
  core.runSession(typed);
  coreTimes.push(performance.now() - start);
}

const pageBytes = fs.statSync(setup.page).size;
const verdict = (value, goal) => (value <= goal ? 'met' : 'MISSED');
console.log(`${runs} runs each; medians.\n`);
console.log('| measure | engine | figure | goal | |');
console.log('|---|---|---|---|---|');
for (const [engine, {first, inPage}] of Object.entries(results)) {
  const drawn = median(first.map((t) => t.drawn));
  // The goal is Chromium's; the other engines' figures are for comparison.
  const firstGoal = engine === 'chromium' ? GOALS.firstScreen : undefined;
  console.log(`| navigation to the first screen drawn | ${engine} | ${ms(drawn)} (file chosen ` +
    `at ${ms(median(first.map((t) => t.chosen)))}, text in the log at ` +
    `${ms(median(first.map((t) => t.text)))}) | ${firstGoal ? `${firstGoal} ms` : ''} | ` +
    `${firstGoal ? verdict(drawn, firstGoal) : ''} |`);
  const rerun = median(inPage.times);
  console.log(`| one line after ${LINES_BEFORE}, in the page | ${engine} | ${ms(rerun)} (slowest ` +
    `${ms(Math.max(...inPage.times))}; ${inPage.shown.toLocaleString('en')} characters shown) | ` +
    `${GOALS.rerun} ms | ${verdict(rerun, GOALS.rerun)} |`);
}
console.log(`| the same re-run, core alone under node | | ${ms(median(coreTimes))} | | |`);
console.log(`| page size | | ${pageBytes.toLocaleString('en')} bytes | ` +
  `${GOALS.pageBytes.toLocaleString('en')} bytes | ${verdict(pageBytes, GOALS.pageBytes)} |`);
