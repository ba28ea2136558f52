// The page in headless Chromium, loaded from file://, against the native program.
//   node page_test.mjs TEST_SETUP GROUP
// GROUP is one of the groups below; each runs in a browser of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {chooseFile, clickLogEntry, coreMemorySize, expectLog, expectText, FILE_INPUT, launch,
  insertLine, LINE_INPUT, LOG, logButtons, logText, openPage, pageUrl, pasteIntoLine,
  policyViolations, screenshot, typeLine} from './browser.mjs';
import {bytesAsText, fuzzInput, linesAsBytes, nativeAtWait, readSetup, runNative,
  scratchDir} from './support.mjs';

const [setupPath, group] = process.argv.slice(2);
const setup = readSetup(setupPath);
const dir = scratchDir(setup, `page-${group}`);
let browser;
before(async () => { browser = await launch(setup); });
after(async () => { await browser?.close(); });

// A save kept among the fuzz inputs, written as a file of the given name.
function saveFromFuzzInput(inputName, fileName) {
  const savePath = path.join(dir, fileName);
  fs.writeFileSync(savePath, fuzzInput(setup, inputName).save);
  return savePath;
}

// What the native program shows after `lines`: the log must hold exactly that.
async function nativeShows(savePath, lines) {
  return (await nativeAtWait(setup, savePath, linesAsBytes(lines))).shown;
}

const nativeDump = (savePath) => JSON.parse(runNative(setup, ['--json', savePath]).output);

// A name as the screens show it, a control character as '?'.
const shownName = (name) => name.replace(/[\u0000-\u001f\u007f-\u009f]/g, '?');

const visible = (page, selector) => page.$eval(selector, (e) => !e.closest('[hidden]'));
const textOf = (page, selector) => page.$eval(selector, (e) => e.textContent);

// A file dropped on the page, made in it: its name may be one no file on disk can have.
const dropFile = (page, bytes, name) => page.evaluate((content, fileName) => {
  const transfer = new DataTransfer();
  transfer.items.add(new File([new Uint8Array(content)], fileName));
  document.querySelector('main').dispatchEvent(new DragEvent('drop',
    {dataTransfer: transfer, bubbles: true, cancelable: true}));
}, [...bytes], name);

const groups = {
  // Every screen by typing, the log compared with the native program after each line, and a
  // screenshot of each kind of screen.
  Screens() {
    test('every screen, typed line by line, shows what the native program shows', async () => {
      const page = await openPage(browser, setup);
      await chooseFile(page, setup.demo_save);
      await expectLog(page, await nativeShows(setup.demo_save, []), 'the first screen');
      await screenshot(page, setup, 'main-menu');
      const steps = [['1', 'file-list'], ['1'], ['2', 'stats'], [''], ['3', 'equipment'], [''],
        ['4', 'dss-cards'], ['1', 'card'], [''], ['b'], [''], [''], ['5', 'inventory']];
      for (const itemClass of '12345678') {
        steps.push([itemClass, itemClass === '1' ? 'item-list' : undefined],
          ['1', itemClass === '1' ? 'item' : undefined], [''], ['']);
      }
      steps.push(['9', 'relics'], [''], [''], ['6', 'checksum'], [''], ['1'], ['5'],
        ['6', 'checksum-mismatch'], [''], ['x'], ['any text'], ['7', 'session-ended']);
      const lines = [];
      for (const [line, view] of steps) {
        lines.push(line);
        await typeLine(page, line);
        await expectLog(page, await nativeShows(setup.demo_save, lines),
          `after the lines ${JSON.stringify(lines)}`);
        if (view) await screenshot(page, setup, view);
      }
      assert.equal(await visible(page, '#session-end'), true, 'the end of the session is told');
      assert.equal(await page.$eval(LINE_INPUT, (e) => e.disabled), true);
      assert.deepEqual(page.watched.errors, []);
    });
  },

  // The same walk by clicking the keys of each newest screen and the Send button.
  Clicks() {
    test('clicking menu lines sends their keys', async () => {
      const page = await openPage(browser, setup);
      await chooseFile(page, setup.demo_save);
      await expectLog(page, await nativeShows(setup.demo_save, []));
      const lines = [];
      const clicks = ['1. Select file', '5. QUILL', '2. View stats', null, '4. View DSS',
        'B. Salamander', null, null, '5. View inventory', '8. View Usable Items', 'B. Heart',
        null, null, '9. View Relics', null, null, '7. Exit'];
      for (const entry of clicks) {
        const shownBefore = await logText(page);
        if (entry === null) {
          await page.click('#send');  // the line box is empty: an empty line
          lines.push('');
        } else {
          await clickLogEntry(page, entry);
          lines.push(entry[0]);
        }
        const shown = bytesAsText(await nativeShows(setup.demo_save, lines));
        await expectLog(page, shown, `after clicking ${JSON.stringify(entry)}`);
        // Only the newest screen's keys can be clicked, each entry as the screen shows it.
        const newest = shown.slice(shownBefore.length);
        for (const button of await logButtons(page)) {
          assert.match(button, /^[0-9A-Z]\. \S/);
          assert.ok(newest.includes(button), `${JSON.stringify(button)} is on the newest screen`);
        }
      }
      assert.deepEqual(await logButtons(page), [], 'an ended session has no keys to click');
      await page.click('#restart');
      await expectLog(page, await nativeShows(setup.demo_save, []), 'a new session');
    });

    test('the file list offers each file to click', async () => {
      const page = await openPage(browser, setup);
      await chooseFile(page, setup.demo_save);
      await typeLine(page, '1');
      const shown = bytesAsText(await nativeShows(setup.demo_save, ['1']));
      await expectLog(page, shown);
      const fileList = shown.slice(shown.lastIndexOf('Choose a file'));
      assert.deepEqual(await logButtons(page), fileList.match(/^[1-8]\. .*$/gm));
    });
  },

  // Keyboard only: the file chooser, the lines, a key of the log and the restart.
  Keyboard() {
    test('the page works with the keyboard alone', async () => {
      const page = await openPage(browser, setup);
      const focused = () => page.evaluate(() => {
        const e = document.activeElement;
        return e ? `${e.tagName.toLowerCase()}${e.type ? '[type=' + e.type + ']' : ''}` : '';
      });
      // Asked for first, so that the browser hands the chooser to the test from the start.
      const chooserShown = page.waitForFileChooser({timeout: 10000});
      for (let presses = 0; (await focused()) !== 'input[type=file]'; ++presses) {
        assert.ok(presses < 10, 'Tab reaches the file chooser');
        await page.keyboard.press('Tab');
      }
      await page.keyboard.press('Space');
      await (await chooserShown).accept([setup.demo_save]);
      await expectLog(page, await nativeShows(setup.demo_save, []));
      assert.equal(await focused(), 'input[type=text]', 'the line box has the focus');

      await page.keyboard.type('4');
      await page.keyboard.press('Enter');
      await expectLog(page, await nativeShows(setup.demo_save, ['4']));
      // Back from the line box: the newest screen's last key, the last card.
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      const key = await page.evaluate(() => document.activeElement.textContent);
      await page.keyboard.press('Enter');
      await expectLog(page, await nativeShows(setup.demo_save, ['4', key[0]]));
      assert.equal(await focused(), 'input[type=text]', 'the focus is back in the line box');

      for (const line of ['', '', '7']) {
        await page.keyboard.type(line);
        await page.keyboard.press('Enter');
      }
      await expectLog(page, await nativeShows(setup.demo_save, ['4', key[0], '', '', '7']));
      assert.equal(await page.evaluate(() => document.activeElement.id), 'restart',
        'the end of the session offers to start again');
      await page.keyboard.press('Enter');
      await expectLog(page, await nativeShows(setup.demo_save, []), 'a new session');
      assert.equal(await focused(), 'input[type=text]');
    });
  },

  // The overview against the JSON dump, and the dump saved as a file.
  Overview() {
    for (const [name, savePath] of [['the demo save', setup.demo_save],
      ['a save of files with nothing', () => saveFromFuzzInput('sessions/seed-markup-names', 'bare.sav')]]) {
      test(`the table and each file's details show the JSON dump's figures: ${name}`, async () => {
        await overviewMatchesDump(typeof savePath === 'function' ? savePath() : savePath);
      });
    }

    async function overviewMatchesDump(savePath) {
      const page = await openPage(browser, setup);
      await chooseFile(page, savePath);
      await page.waitForSelector('#overview:not([hidden])');
      const slots = nativeDump(savePath).slots;
      const rows = await page.$$eval('#files tbody tr',
        (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
      assert.deepEqual(rows, slots.map((slot) => slot.in_use
        ? [`File ${slot.file}`, shownName(slot.name), String(slot.level), slot.play_time.text,
          slot.checksum.matches ? 'matches' : 'does not match']
        : [String(slot.file), 'no file', '', '', '']));

      for (const slot of slots.filter((s) => s.in_use)) {
        const buttons = await page.$$('#files tbody button');
        const index = slots.filter((s) => s.in_use).indexOf(slot);
        await buttons[index].click();
        // Each table and list by its caption or heading; a list or table left empty is none.
        const shown = await page.$eval('#file-details', (details) => ({
          heading: details.querySelector('h3').textContent,
          tables: Object.fromEntries([...details.querySelectorAll('table')].map((table) =>
            [table.caption.textContent,
              [...table.tBodies[0].rows].map((tr) => [...tr.cells].map((td) => td.textContent))])),
          lists: Object.fromEntries([...details.querySelectorAll('section')].map((section) =>
            [section.querySelector('h4').textContent,
              [...section.querySelectorAll('li')].map((li) => li.textContent)])),
          text: details.textContent,
        }));
        const {Status: status, Stats: stats, Equipment: equipment} = shown.tables;
        const inventory = shown.tables.Inventory ?? shown.lists.Inventory;
        assert.equal(shown.heading, `File ${slot.file}: ${shownName(slot.name)}`);
        assert.deepEqual(status, [[slot.play_time.text, slot.level, slot.experience, slot.hp,
          slot.mp, `${slot.hearts}/${slot.max_hearts}`, slot.subweapon].map(String)]);
        assert.deepEqual(stats, ['base', 'equip', 'dss', 'unknown'].map((source, i) =>
          [['Base', 'Equip', 'DSS', '????'][i],
            ...['STR', 'DEF', 'INT', 'LCK'].map((s) => String(slot.stats[source][s]))]));
        assert.deepEqual(equipment.map((row) => row[1]),
          ['action_card', 'attribute_card', 'armor', 'arm_1', 'arm_2']
            .map((key) => slot.equipment[key].name));
        assert.deepEqual(inventory,
          slot.items.map((item) => [item.name, item.class, String(item.count)]));
        assert.deepEqual([shown.lists['DSS cards owned'], shown.lists.Relics],
          [slot.dss_cards, slot.relics]);
        assert.ok(shown.text.includes(`stored ${slot.checksum.stored}, calculated ` +
          `${slot.checksum.calculated}`), 'the checksum figures');
      }
    }

    test('the JSON dump is saved as the native program writes it', async () => {
      const page = await openPage(browser, setup);
      const downloads = path.join(dir, 'downloads');
      fs.mkdirSync(downloads, {recursive: true});
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior',
        {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
      const done = new Promise((resolve) => session.on('Browser.downloadProgress',
        (event) => { if (event.state === 'completed') resolve(); }));
      await chooseFile(page, setup.demo_save);
      await page.waitForSelector('#overview:not([hidden])');
      await page.click('#download');
      await done;
      assert.deepEqual(fs.readFileSync(path.join(downloads, 'demo.json')),
        runNative(setup, ['--json', setup.demo_save]).output);
    });
  },

  // A file too short, names that are markup, and the next file after a bad one.
  BadInput() {
    test('a file too short shows the load message, and the next file opens', async () => {
      const page = await openPage(browser, setup);
      // Its name is markup too, and what standard error says names it.
      const name = '<img src=x onerror=alert(2)>short.sav';
      const shortSave = saveFromFuzzInput('sessions/seed-save-short', name);
      await chooseFile(page, shortSave);
      const native = runNative(setup, [name], undefined, {cwd: dir});
      await expectLog(page, native.output, 'the load message, as the native program shows it');
      assert.equal(await visible(page, '#session-end'), true);
      assert.equal(await page.$eval('#session-end-text', (e) => e.textContent),
        `The session has ended (exit status ${native.status}). ` +
        native.error.toString('utf8').trimEnd());
      const dump = runNative(setup, ['--json', name], undefined, {cwd: dir});
      assert.equal(await page.$eval('#overview-status', (e) => e.textContent),
        `No overview: ${dump.error.toString('utf8').trimEnd()}`);
      assert.equal(await visible(page, '#overview'), false);
      assert.deepEqual(page.watched.dialogs, [], 'no script ran');

      await chooseFile(page, setup.demo_save);
      await expectLog(page, await nativeShows(setup.demo_save, []), 'the next file opens');
      await typeLine(page, '2');
      await expectLog(page, await nativeShows(setup.demo_save, ['2']));
      assert.equal(await visible(page, '#overview'), true);
    });

    test('names that are markup show as text and run nothing', async () => {
      const page = await openPage(browser, setup);
      const markup = saveFromFuzzInput('sessions/seed-markup-names', '<img src=x onerror=alert(1)>.sav');
      await chooseFile(page, markup);
      const lines = [];
      for (const line of ['1', '1', '2', '', '1', '5', '2']) {
        lines.push(line);
        await typeLine(page, line);
        await expectLog(page, await nativeShows(markup, lines));
      }
      await screenshot(page, setup, 'markup-names');
      const slots = nativeDump(markup).slots;
      const names = await page.$$eval('#files tbody tr', (trs) => trs.map((tr) =>
        tr.cells[1].textContent));
      assert.deepEqual(names, slots.map((slot) => slot.in_use ? shownName(slot.name) : 'no file'));
      assert.match(await page.$eval('#file-status', (e) => e.textContent),
        /^<img src=x onerror=alert\(1\)>\.sav: /);
      await new Promise((resolve) => setTimeout(resolve, 300));  // time for a load event
      assert.deepEqual(page.watched.dialogs, [], 'no script ran');
      assert.deepEqual(await policyViolations(page), [], 'nothing the policy had to stop');
      assert.deepEqual(await page.$$eval('style, script, img, iframe, svg',
        (found) => found.map((e) => e.tagName)), ['STYLE', 'SCRIPT'], 'only the page\'s own');
      assert.deepEqual(await page.$$eval(`${LOG} *`, (found) =>
        [...new Set(found.map((e) => e.tagName))].filter((tag) => tag !== 'BUTTON')),
      ['SPAN'], 'the log holds nothing but text and keys');

      // The same text built as markup, on a page without the policy, does run: the names are a
      // real attack, not a harmless one.
      const blank = await browser.newPage();
      const alerts = [];
      blank.on('dialog', async (dialog) => { alerts.push(dialog.type()); await dialog.dismiss(); });
      await blank.evaluate((text) => { document.body.innerHTML = `<pre>${text}</pre>`; },
        await logText(page));
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.deepEqual(alerts, ['alert']);
    });

    test('a file dropped on the page opens', async () => {
      const page = await openPage(browser, setup);
      await dropFile(page, fs.readFileSync(setup.demo_save), 'dropped.sav');
      await expectLog(page, await nativeShows(setup.demo_save, []));
      assert.match(await page.$eval('#file-status', (e) => e.textContent), /^dropped\.sav: /);
    });

    // The page shows a file's name through the core's own quoting, which standard error uses.
    test('a name that would reorder or control its line shows as standard error quotes it',
      async () => {
        const page = await openPage(browser, setup);
        for (const [name, quoted] of [['a\u202eb.sav', 'a?b.sav'],
          ['c\u2066d\u200fe\x1b[2Jf.sav', 'c?d?e?[2Jf.sav']]) {
          const shortSave = saveFromFuzzInput('sessions/seed-save-short', name);
          const native = runNative(setup, [name], undefined, {cwd: dir});
          const error = native.error.toString('utf8').trimEnd();
          assert.ok(error.startsWith(`grimspire-inspect: '${quoted}': `), error);
          await chooseFile(page, shortSave);
          await expectText(page, '#session-end-text',
            `The session has ended (exit status ${native.status}). ${error}`);
          assert.equal(await textOf(page, '#file-status'),
            `${quoted}: ${fs.statSync(shortSave).size} bytes, read in this browser.`);
        }
        // A name no file on disk can have, on a save that the overview shows.
        const demo = fs.readFileSync(setup.demo_save);
        const inUse = nativeDump(setup.demo_save).slots.filter((slot) => slot.in_use).length;
        await dropFile(page, demo, 'x\u202ey\u0000z.sav');
        await expectText(page, '#overview-status', `x?y?z.sav: ${inUse} of 8 files in use.`);
        assert.equal(await textOf(page, '#file-status'),
          `x?y?z.sav: ${demo.length} bytes, read in this browser.`);
        assert.deepEqual(page.watched.errors, []);
      });
  },

  // Files far larger than a save, and lines far longer than an answer: the page reads no more
  // of a file than a save holds, and refuses such lines, the session going on as it was.
  Limits() {
    const bigDir = fs.mkdtempSync(path.join(os.tmpdir(), 'grimspire-page-'));
    after(() => fs.rmSync(bigDir, {recursive: true, force: true}));
    // A sparse file of `size` bytes that begins with `start`: it takes no room on disk.
    const sparseFile = (name, size, start = new Uint8Array()) => {
      const filePath = path.join(bigDir, name);
      fs.writeFileSync(filePath, start);
      fs.truncateSync(filePath, size);
      return filePath;
    };
    const demo = fs.readFileSync(setup.demo_save);  // exactly as long as a save
    const readPart = (filePath) => `${path.basename(filePath)}: ${fs.statSync(filePath).size} ` +
      `bytes, of which the first ${demo.length}, all that a save holds, were read in this browser.`;
    const GIB = 2 ** 30;

    test('a file of 3 GiB opens as its first bytes, in the memory that a small save takes',
      async () => {
        const page = await openPage(browser, setup);
        await chooseFile(page, setup.demo_save);
        await expectLog(page, await nativeShows(setup.demo_save, []));
        const small = await coreMemorySize(page);
        const huge = sparseFile('huge.sav', 3 * GIB, demo);
        await chooseFile(page, huge);
        await expectText(page, '#file-status', readPart(huge));
        await expectLog(page, await nativeShows(huge, []));
        await typeLine(page, '1');
        await expectLog(page, await nativeShows(huge, ['1']), 'the files of its first bytes');
        assert.equal(await coreMemorySize(page), small);
      });

    test('a file of 1 GiB, then one of 1.1 GB, then the demo save', async () => {
      const page = await openPage(browser, setup);
      for (const big of [sparseFile('one.sav', GIB), sparseFile('more.sav', 1.1e9)]) {
        await chooseFile(page, big);
        await expectText(page, '#file-status', readPart(big));
        await expectLog(page, await nativeShows(big, []));
      }
      await chooseFile(page, setup.demo_save);
      await expectLog(page, await nativeShows(setup.demo_save, []));
      await typeLine(page, '2');
      await expectLog(page, await nativeShows(setup.demo_save, ['2']));
      assert.equal(await visible(page, '#overview'), true);
      assert.deepEqual(page.watched.errors, []);
    });

    test('a paste of 1 MB, a line past 64 KiB or past the session\'s 1 MiB is not sent',
      async () => {
        const page = await openPage(browser, setup);
        await chooseFile(page, setup.demo_save);
        const lines = [];
        const shown = async () => bytesAsText(await nativeShows(setup.demo_save, lines));
        await expectLog(page, await shown());
        await pasteIntoLine(page, '2'.repeat(1000000));
        await expectText(page, '#line-status', 'That text was not put in the line: a line holds ' +
          'at most 64 KiB.');
        assert.equal(await page.$eval(LINE_INPUT, (e) => e.value), '', 'the line box is empty');
        // Fewer characters than that, but more bytes of UTF-8.
        await insertLine(page, '\u00e9'.repeat(40000));
        await expectText(page, '#line-status', 'That line was not sent: a line holds at most ' +
          '64 KiB. The session goes on as it was.');
        assert.equal(await logText(page), await shown());
        // Lines of 64 KiB go, until the next would take the session's lines past 1 MiB.
        const longest = 'x'.repeat(64 * 1024);
        while (lines.length < 15) {
          await insertLine(page, longest);
          lines.push(longest);
        }
        await expectLog(page, await shown());
        assert.equal(await textOf(page, '#line-status'), '', 'nothing refused');
        await insertLine(page, longest);
        await expectText(page, '#line-status', 'That line was not sent: the lines of one ' +
          'session hold at most 1 MiB in all. The session goes on as it was.');
        assert.equal(await logText(page), await shown());
        await typeLine(page, '2');
        lines.push('2');
        await expectLog(page, await shown(), 'the session goes on');
        assert.deepEqual(page.watched.errors, []);
      });
  },

  // Every request the page makes, through a whole visit: none but the page itself.
  Requests() {
    test('the page requests nothing beyond itself', async () => {
      const page = await browser.newPage();
      const session = await page.createCDPSession();
      await session.send('Network.enable');
      const requested = [];
      session.on('Network.requestWillBeSent', (event) => requested.push(event.request.url));
      page.on('request', (request) => requested.push(request.url()));
      const downloads = path.join(dir, 'downloads');
      fs.mkdirSync(downloads, {recursive: true});
      await session.send('Browser.setDownloadBehavior',
        {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
      await page.goto(pageUrl(setup));
      await chooseFile(page, setup.demo_save);
      for (const line of ['1', '5', '4', 'b', '', '', '5', '9', '', '']) {
        await typeLine(page, line);
      }
      await clickLogEntry(page, '7. Exit');
      await page.click('#files tbody tr:nth-child(2) button');
      await page.click('#download');
      await chooseFile(page, saveFromFuzzInput('sessions/seed-save-short', 'short.sav'));
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual([...new Set(requested)], [pageUrl(setup)]);
    });

    test('the policy allows no connection', async () => {
      const page = await openPage(browser, setup);
      const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
        (meta) => meta.content);
      for (const directive of ["default-src 'none'", "connect-src 'none'"]) {
        assert.ok(policy.split('; ').includes(directive), `${directive} in ${policy}`);
      }
      const attempt = await page.evaluate(() =>
        fetch(location.href).then(() => 'fetched', (error) => error.name));
      assert.equal(attempt, 'TypeError', 'a fetch of the page itself is refused');
      assert.deepEqual(await policyViolations(page), ['connect-src']);
    });
  },

  // A phone's width and a desktop's: nothing wider than the window, the widest rule on one line.
  Layout() {
    test('one file chooser, one line box and one log, for tests from outside', async () => {
      const page = await openPage(browser, setup);
      const count = (selector) => page.$$eval(selector, (found) => found.length);
      assert.deepEqual([await count(FILE_INPUT), await count(LINE_INPUT), await count(LOG)],
        [1, 1, 1]);
    });

    for (const [width, height] of [[360, 740], [1280, 900]]) {
      test(`the page at ${width} px wide`, async () => {
        const page = await openPage(browser, setup, {width, height});
        await chooseFile(page, setup.demo_save);
        await typeLine(page, '4');
        await expectLog(page, await nativeShows(setup.demo_save, ['4']));
        const layout = await page.evaluate((selectors) => {
          const log = document.querySelector(selectors.log);
          const rule = '-'.repeat(60);
          const text = log.lastChild.firstChild;  // the newest screen's first piece of text
          const range = document.createRange();
          const at = text.data.indexOf(rule);
          range.setStart(text, at);
          range.setEnd(text, at + rule.length);
          const right = (selector) => document.querySelector(selector).getBoundingClientRect()
            .right;
          return {
            pageWidth: document.documentElement.scrollWidth,
            ruleBoxes: at < 0 ? -1 : range.getClientRects().length,
            rights: [selectors.log, selectors.line, selectors.file, '#send'].map(right),
          };
        }, {log: LOG, line: LINE_INPUT, file: FILE_INPUT});
        assert.ok(layout.pageWidth <= width, `the page is ${layout.pageWidth} px wide`);
        assert.equal(layout.ruleBoxes, 1, 'the sixty-column rule stays on one line');
        for (const right of layout.rights) assert.ok(right <= width, `${right} px within ${width}`);
        await screenshot(page, setup, `layout-${width}`);
      });
    }
  },
};

if (!(group in groups)) {
  console.error(`page_test: no group ${group}; the groups are ${Object.keys(groups).join(', ')}`);
  process.exit(2);
}
groups[group]();
