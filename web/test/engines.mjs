// The three browser engines behind one small interface, so that the same tests drive each the
// way a test from outside the project would: Chromium and Firefox through puppeteer-core (CDP and
// WebDriver BiDi), WebKitGTK through selenium-webdriver and WebKitWebDriver under Xvfb.
//
// A page here is a window of a given size on the page under test, with what the tests do to it:
// run a function in it, wait for one to hold, choose a file or several (in the first file input,
// or in the one a selector names), focus, type and press keys, click, take a screenshot, and say which
// errors and dialogs it has seen.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import net from 'node:net';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {cropPng} from './png_crop.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];
export const FILE_INPUT = 'input[type=file]';
export const LINE_INPUT = 'input[type=text]';
export const LOG = '[role=log]';

export const pageUrl = (setup) => pathToFileURL(setup.page).href;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const WAIT = 5000;  // how long a wait for the page lasts before the test says what it saw

const requireModules = (setup) =>
  createRequire(path.join(setup.node_modules, '..', 'package.json'));

// What each page watches from its first script on: errors of its script, Content-Security-Policy
// violations and the core's WebAssembly memory, to see how far it grows. WebKit's driver cannot
// run a script before the page's own, so there they are watched from the end of the load on.
function watchPage() {
  window.pageErrors = [];
  window.addEventListener('error', (event) => window.pageErrors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) =>
    window.pageErrors.push(String(event.reason)));
  window.policyViolations = [];
  document.addEventListener('securitypolicyviolation',
    (event) => window.policyViolations.push(event.violatedDirective));
  window.wasmMemories = [];
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async (...args) => {
    const made = await instantiate.apply(WebAssembly, args);
    const exports = (made.instance ?? made).exports;
    window.wasmMemories.push(...Object.values(exports)
      .filter((value) => value instanceof WebAssembly.Memory));
    return made;
  };
}

// --- Chromium and Firefox, through puppeteer-core.

async function launchPuppeteer(engine, setup) {
  const puppeteer = requireModules(setup)('puppeteer-core');
  const browser = engine === 'chromium'
    // As root, Chromium runs only without its sandbox.
    ? await puppeteer.launch({executablePath: setup.chromium, headless: true,
      args: ['--no-sandbox', '--disable-gpu']})
    : await puppeteer.launch({browser: 'firefox', executablePath: setup.firefox, headless: true});
  return {
    engine,
    puppeteer: browser,
    async newPage({width = 1280, height = 800, touch = false, url = pageUrl(setup)} = {}) {
      const page = await browser.newPage();
      // Touch is emulated only in Chromium; the page's sizes must not depend on it.
      await page.setViewport(touch ? {width, height, hasTouch: true, isMobile: true}
        : {width, height});
      const dialogs = [];
      const errors = [];
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.dismiss();
      });
      page.on('pageerror', (error) => errors.push(String(error)));
      await page.evaluateOnNewDocument(watchPage);
      await page.goto(url);
      return puppeteerPage(engine, page, {width, height}, {dialogs, errors});
    },
    close: () => browser.close(),
  };
}

function puppeteerPage(engine, page, size, watched) {
  const keyboard = page.keyboard;
  return {
    engine,
    size,
    puppeteer: page,
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    async waitFor(fn, ...args) {
      try {
        await page.waitForFunction(fn, {timeout: WAIT, polling: 'raf'}, ...args);
      } catch {
        // the caller compares and says what it found
      }
      return page.evaluate(fn, ...args);
    },
    async chooseFile(filePath, {input = FILE_INPUT} = {}) {
      await (await page.$(input)).uploadFile(...[filePath].flat());
    },
    focus: (selector) => page.focus(selector),
    type: (text) => keyboard.type(text),
    async press(key, {shift = false} = {}) {
      if (shift) await keyboard.down('Shift');
      // WebDriver BiDi knows the space bar only by its character.
      await keyboard.press(key === 'Space' && engine === 'firefox' ? ' ' : key);
      if (shift) await keyboard.up('Shift');
    },
    // A control is clicked once it is laid out: a page that is still putting itself together (its
    // script turning controls on, the panel measured for its columns, the core unpacked) may have
    // no box for it yet for a moment, which puppeteer takes for a node that cannot be clicked. The
    // layout can still move between the wait and the click, so that refusal is tried again on
    // the next frames, until the wait's own limit.
    async click(selector) {
      const until = Date.now() + WAIT;
      for (;;) {
        await page.waitForFunction((css) => {
          const box = document.querySelector(css)?.getBoundingClientRect();
          return box !== undefined && box.width > 0 && box.height > 0;
        }, {timeout: WAIT, polling: 'raf'}, selector);
        try {
          await page.click(selector);
          return;
        } catch (error) {
          if (!/not clickable/.test(error.message) || Date.now() > until) throw error;
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
        }
      }
    },
    // The window resized, or a phone turned, to `width` x `height`.
    async resize(width, height) {
      await page.setViewport({width, height});
      Object.assign(size, {width, height});
    },
    async clickWhere(fn, ...args) {
      const handle = await page.evaluateHandle(fn, ...args);
      const target = handle.asElement();
      if (!target) throw new Error('nothing to click');
      await target.click();
    },
    injectScript: (source) => page.evaluate(source),
    async screenshot(file) {
      await page.screenshot({path: file});
    },
    errors: async () => [...watched.errors],
    dialogs: async () => [...watched.dialogs],
    close: () => page.close(),
  };
}

// --- WebKitGTK, through WebKitWebDriver under Xvfb.

// A port nothing listens on, for the driver.
async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Starts `command` and fails when it ends early, with what it said.
function start(command, args, options) {
  const child = spawn(command, args, options);
  const said = [];
  child.stderr?.on('data', (data) => said.push(data));
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({code,
    signal})));
  child.failure = child.exited.then(({code, signal}) => {
    throw new Error(`${path.basename(command)} ended (${signal ?? code}): ` +
      Buffer.concat(said).toString().trim());
  });
  child.failure.catch(() => {});
  child.on('error', () => {});
  return child;
}

// The window cannot be narrower than the browser's toolbar, so the page is opened in a frame of
// the size under test, in a window larger than any: the frame is the page's viewport.
const SCREEN = {width: 1600, height: 1000};

async function launchWebKit(setup) {
  const {Builder, By, Key} = requireModules(setup)('selenium-webdriver');
  const xvfb = start(setup.xvfb, ['-displayfd', '3', '-screen', '0',
    `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp'],
  {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  const stopAll = [];
  const stop = async () => {
    for (const step of stopAll.reverse()) await step().catch(() => {});
  };
  stopAll.push(async () => {
    xvfb.kill();
    await xvfb.exited;
  });
  try {
    const display = await Promise.race([xvfb.failure, new Promise((resolve) => {
      let text = '';
      xvfb.stdio[3].on('data', (data) => {
        text += data;
        if (text.includes('\n')) resolve(text.trim());
      });
    })]);
    const port = await freePort();
    const driver = start(setup.webkit_driver, [`--port=${port}`],
      {stdio: ['ignore', 'ignore', 'pipe'], env: {...process.env, DISPLAY: `:${display}`}});
    stopAll.push(async () => {
      driver.kill();
      await driver.exited;
    });
    // Ready when it answers.
    for (let ready = false; !ready;) {
      ready = await Promise.race([driver.failure, fetch(`http://127.0.0.1:${port}/status`)
        .then((response) => response.ok, () => false)]);
      if (!ready) await sleep(20);
    }
    const session = await new Builder().usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: setup.minibrowser, args: ['--automation']},
      }).build();
    stopAll.push(() => session.quit());
    await session.manage().window().setRect({x: 0, y: 0, ...SCREEN});
    await session.manage().setTimeouts({script: 30000});
    // The frames' pages, in a folder of this browser's own that goes with it.
    fs.mkdirSync(setup.output_dir, {recursive: true});
    const harnessDir = fs.mkdtempSync(path.join(setup.output_dir, 'webkit-frames-'));
    stopAll.push(async () => fs.rmSync(harnessDir, {recursive: true, force: true}));
    let pages = 0;
    return {
      engine: 'webkit',
      puppeteer: null,
      async newPage({width = 1280, height = 800, url = pageUrl(setup)} = {}) {
        const harness = path.join(harnessDir, `frame-${++pages}.html`);
        fs.writeFileSync(harness, '<!DOCTYPE html><html><head><style>html, body { margin: 0; ' +
          'overflow: hidden; } iframe { display: block; border: 0; }</style></head><body>' +
          `<iframe src="${url}" width="${width}" height="${height}"></iframe></body></html>`);
        await session.get(pathToFileURL(harness).href);
        const frame = await session.findElement(By.css('iframe'));
        // The frame holds the focus, and a first key action, which would take the focus away
        // from what a script focused, is spent.
        await session.executeScript('document.querySelector("iframe").focus()');
        await session.switchTo().frame(frame);
        await session.actions().keyDown(Key.SHIFT).keyUp(Key.SHIFT).perform();
        const page = webkitPage(session, {By, Key}, {width, height});
        await page.waitFor(() => document.readyState === 'complete');
        await session.executeScript(`(${watchPage})()`);
        return page;
      },
      close: stop,
    };
  } catch (failure) {
    await stop();
    throw failure;
  }
}

function webkitPage(session, {By, Key}, size) {
  const KEYS = {Enter: Key.ENTER, Tab: Key.TAB, Space: Key.SPACE, ArrowDown: Key.ARROW_DOWN,
    ArrowUp: Key.ARROW_UP};
  const run = async (fn, args) => {
    const result = await session.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, ${JSON.stringify(args)}))
        .then((value) => done({value: value === undefined ? null : value}),
          (error) => done({error: String(error && error.stack || error)}));`);
    if ('error' in result) throw new Error(result.error);
    return result.value;
  };
  const page = {
    engine: 'webkit',
    size,
    puppeteer: null,
    webdriver: session,
    evaluate: (fn, ...args) => run(fn, args),
    async waitFor(fn, ...args) {
      const until = Date.now() + WAIT;
      for (;;) {
        const value = await run(fn, args);
        if (value || Date.now() > until) return value;
        await sleep(15);
      }
    },
    async chooseFile(filePath, {input = FILE_INPUT} = {}) {
      // Several files go in as their paths, a line each. The driver adds them to what the input
      // holds when it takes several, so it is emptied first, as a new choice empties it.
      await session.executeScript('document.querySelector(arguments[0]).value = ""', input);
      await (await session.findElement(By.css(input))).sendKeys([filePath].flat().join('\n'));
    },
    focus: (selector) => session.executeScript(
      'document.querySelector(arguments[0]).focus()', selector),
    type: (text) => session.actions().sendKeys(text).perform(),
    async press(key, {shift = false} = {}) {
      const actions = session.actions();
      if (shift) actions.keyDown(Key.SHIFT);
      actions.sendKeys(KEYS[key]);
      if (shift) actions.keyUp(Key.SHIFT);
      await actions.perform();
    },
    click: async (selector) => (await session.findElement(By.css(selector))).click(),
    // The frame, which is the page's viewport, resized; the focus goes back into it.
    async resize(width, height) {
      await session.switchTo().defaultContent();
      await session.executeScript('const frame = document.querySelector("iframe"); ' +
        'frame.width = arguments[0]; frame.height = arguments[1];', width, height);
      await session.switchTo().frame(await session.findElement(By.css('iframe')));
      Object.assign(size, {width, height});
    },
    async clickWhere(fn, ...args) {
      const target = await session.executeScript(
        `return (${fn}).apply(null, ${JSON.stringify(args)})`);
      if (!target) throw new Error('nothing to click');
      await target.click();
    },
    injectScript: (source) => session.executeScript(`${source};\nreturn null;`),
    // The window, cut to the frame in its top left corner: the driver's picture of the frame
    // alone leaves part of it black.
    async screenshot(file) {
      const shot = Buffer.from(await session.takeScreenshot(), 'base64');
      fs.writeFileSync(file, cropPng(shot, size.width, size.height));
    },
    errors: () => run(() => window.pageErrors, []),
    // A dialog left open stops every script; one is dismissed and told.
    async dialogs() {
      try {
        const alert = await session.switchTo().alert();
        const text = await alert.getText();
        await alert.dismiss();
        return [text];
      } catch {
        return [];
      }
    },
    close: async () => {},
  };
  return page;
}

// Launches `engine`; a driver that cannot start throws, which fails the test.
export async function launchEngine(engine, setup) {
  if (engine === 'webkit') return launchWebKit(setup);
  if (engine === 'chromium' || engine === 'firefox') return launchPuppeteer(engine, setup);
  throw new Error(`no engine ${engine}; the engines are ${ENGINES.join(', ')}`);
}
