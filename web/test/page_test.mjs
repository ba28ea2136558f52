// The page in a browser engine, loaded from file://, against the native program.
//   node page_test.mjs TEST_SETUP ENGINE GROUP
// ENGINE is chromium, firefox or webkit; GROUP one of the groups below. Each group runs in a
// browser of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {catchDownloads, caughtDownloads, clickLogEntry, clickPadKey, coreMemorySize, dragEnter,
  dropFile, dropFiles, echoes, expectLog, expectSettled, expectText, FILE_INPUT, focusedId, inWindow,
  insertLine, LINE_INPUT, LOG, logButtons, logText, padKeyNames, padKeys, policyViolations,
  screenshot, settledScroll, textOf, typeLine, visible, waitForOverview} from './browser.mjs';
import {ENGINES, launchEngine, pageUrl} from './engines.mjs';
import {comparedSaves, fuzzInput, linesAsBytes, nativeAtWait, outputAsText, readSetup,
  runNative, scratchDir} from './support.mjs';
import {EXPECTED_COMPARISONS} from './expected_comparisons.mjs';
import {everyScreenSteps, tourLines} from './walks.mjs';

const [setupPath, engine, group] = process.argv.slice(2);
const setup = readSetup(setupPath);
if (!ENGINES.includes(engine)) {
  console.error(`page_test: no engine ${engine}; the engines are ${ENGINES.join(', ')}`);
  process.exit(2);
}
const dir = scratchDir(setup, `page-${engine}-${group}`);
let browser;
before(async () => { browser = await launchEngine(engine, setup); });
after(async () => { await browser?.close(); });

const openPage = (options) => browser.newPage(options);

// The page as a browser without script shows it: its script taken out, and what it shows in
// place of the script shown.
function pageWithoutScript() {
  const copy = path.join(dir, 'page-without-script.html');
  if (!fs.existsSync(copy)) {
    const page = fs.readFileSync(setup.page, 'utf8');
    const start = page.indexOf('<script>');
    const end = page.indexOf('</script>', start);
    assert.ok(start >= 0 && end > start, 'the page has its script');
    fs.writeFileSync(copy, (page.slice(0, start) + page.slice(end + '</script>'.length))
      .replace(/<noscript>([^]*?)<\/noscript>/, (whole, shown) => `<div>${shown}</div>`));
  }
  return copy;
}

// A save kept among the fuzz inputs, written as a file of the given name.
function saveFromFuzzInput(inputName, fileName) {
  const savePath = path.join(dir, fileName);
  fs.writeFileSync(savePath, fuzzInput(setup, inputName).save);
  return savePath;
}

// The demo save played on, as the comparison's kept fuzz input makes it from the demo save.
const playedOnSave = () => comparedSaves(fs.readFileSync(path.join(setup.fuzz_inputs, 'sessions',
  'seed-comparison'))).newSave;

// The dialogs `page` has opened, as soon as there is one, or none after `ms`.
async function dialogsWithin(page, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    const seen = await page.dialogs();
    if (seen.length > 0 || Date.now() > deadline) return seen;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The columns `page` lays its screens out for, 0 for no limit, as its panel says.
const pageColumns = (page) => page.evaluate((log) =>
  Number(document.querySelector(log).dataset.columns), LOG);

// What the native program shows after `lines`, laid out with `--width` for the columns of
// `page` when it has any: the log must hold exactly that.
async function nativeShows(savePath, lines, page) {
  const columns = page ? await pageColumns(page) : 0;
  assert.ok(Number.isInteger(columns), 'the panel says its columns');
  return (await nativeAtWait(setup, savePath, linesAsBytes(lines),
    columns > 0 ? ['--width', String(columns)] : [])).shown;
}

const nativeDump = (savePath) => JSON.parse(runNative(setup, ['--json', savePath]).output);

// A name as the screens show it, a control character as '?'.
const shownName = (name) => name.replace(/[\u0000-\u001f\u007f-\u009f]/g, '?');

async function openWith(savePath, options) {
  const page = await openPage(options);
  await page.chooseFile(savePath);
  await expectLog(page, await nativeShows(savePath, [], page), 'the first screen');
  await waitForOverview(page);
  return page;
}

async function noErrors(page) {
  assert.deepEqual(await page.errors(), [], 'no error in the page\'s script');
  assert.deepEqual(await page.dialogs(), [], 'no dialog');
}

// The keys the key pad offers on each screen of the demo save, by its kind.
const MENU = ['1', '2', '3', '4', '5', '6', '7'];
const FILES = ['1', '2', '3', '4', '5', '6', '7', '8'];
const CARDS = [...'123456789ABCDEFGHIJK', 'Back'];
const CLASSES = [...'123456789', 'Back'];
const RETURN = ['Return'];

const groups = {
  // Every screen by typing, the log compared with the native program after each line and each
  // line echoed, and a screenshot of each kind of screen.
  Screens() {
    test('every screen, typed line by line, shows what the native program shows', async () => {
      const page = await openWith(setup.demo_save);
      await screenshot(page, setup, 'main-menu');
      const lines = [];
      for (const [line, view] of everyScreenSteps()) {
        lines.push(line);
        await typeLine(page, line);
        await expectLog(page, await nativeShows(setup.demo_save, lines, page),
          `after the lines ${JSON.stringify(lines)}`);
        if (view) await screenshot(page, setup, view);
      }
      assert.deepEqual(await echoes(page), lines.map((line) => `${line}\n`),
        'each line sent is echoed');
      assert.equal(await visible(page, '#session-end'), true, 'the end of the session is told');
      assert.equal(await textOf(page, '#session-end-text'),
        'The session has ended: you chose Exit. Start again for the main menu.');
      assert.equal(await page.evaluate((selector) => document.querySelector(selector).disabled,
        LINE_INPUT), true);
      await noErrors(page);
    });
  },

  // The key pad's keys on each kind of screen, tapped through a walk; and the menu lines in the
  // panel, clicked.
  KeyPad() {
    test('the key pad offers the keys each screen takes and sends them', async () => {
      const page = await openWith(setup.demo_save);
      const lines = [];
      const steps = [[MENU, '1'], [FILES, '5'], [MENU, '2'], [RETURN, ''], [MENU, '4'],
        [CARDS, 'B'], [RETURN, ''], [CARDS, 'Back'], [MENU, '5'],
        [CLASSES, '8'], [[...'123456789ABCDE', 'Back'], 'E'], [RETURN, ''],
        [[...'123456789ABCDE', 'Back'], 'Back'], [CLASSES, '9'], [RETURN, ''], [CLASSES, 'Back'],
        [MENU, '6'], [RETURN, 'Return'], [MENU, '7'], [[]]];
      for (const [keys, tap] of steps) {
        assert.deepEqual(await padKeys(page), keys, `the keys after ${JSON.stringify(lines)}`);
        // The cards' keys name their cards as the screen does; no other key names anything.
        const shown = outputAsText(await nativeShows(setup.demo_save, lines, page));
        const cards = new Map(keys === CARDS ? [...shown.slice(shown.lastIndexOf('Owned DSS'))
          .matchAll(/([0-9A-Z])\. ([^:\n]+):/g)].map((match) => [match[1], match[2]]) : []);
        assert.deepEqual(await padKeyNames(page), keys.map((key) => cards.get(key) ?? null),
          `the keys' names after ${JSON.stringify(lines)}`);
        if (tap === undefined) break;
        await clickPadKey(page, tap === '' ? 'Return' : tap);
        lines.push(tap === 'Back' || tap === 'Return' ? '' : tap);
        await expectLog(page, await nativeShows(setup.demo_save, lines, page),
          `after tapping ${JSON.stringify(tap)}`);
      }
      assert.deepEqual(await echoes(page), lines.map((line) => `${line}\n`));
      await page.click('#restart');
      await expectLog(page, await nativeShows(setup.demo_save, [], page), 'a new session');
      assert.deepEqual(await padKeys(page), MENU);
      await noErrors(page);
    });

    test('clicking menu lines sends their keys', async () => {
      const page = await openWith(setup.demo_save);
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
        const shown = outputAsText(await nativeShows(setup.demo_save, lines, page));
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
      await expectLog(page, await nativeShows(setup.demo_save, [], page), 'a new session');
    });

    test('the file list offers each file to click, on the pad and in the panel', async () => {
      const page = await openWith(setup.demo_save);
      await typeLine(page, '1');
      const shown = outputAsText(await nativeShows(setup.demo_save, ['1'], page));
      await expectLog(page, shown);
      const fileList = shown.slice(shown.lastIndexOf('Choose a file'));
      const entries = fileList.match(/^[1-8]\. .*$/gm);
      assert.deepEqual(await logButtons(page), entries);
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#keys button')]
        .map((b) => b.getAttribute('aria-label'))), entries, 'each key says what it chooses');
    });
  },

  // Keyboard only: the file chooser, the lines, a key of the pad and the restart.
  Keyboard() {
    test('the page works with the keyboard alone', async () => {
      const page = await openPage();
      const focused = () => page.evaluate(() => {
        const e = document.activeElement;
        return e ? `${e.tagName.toLowerCase()}${e.type ? '[type=' + e.type + ']' : ''}` : '';
      });
      // Asked for first, so that the browser hands the chooser to the test from the start.
      const chooserShown = page.puppeteer?.waitForFileChooser({timeout: 10000});
      for (let presses = 0; (await focused()) !== 'input[type=file]'; ++presses) {
        assert.ok(presses < 10, 'Tab reaches the file chooser');
        await page.press('Tab');
      }
      assert.equal(await page.evaluate((selector) => document.activeElement ===
        document.querySelector(selector), FILE_INPUT), true, 'the first file chooser first');
      if (chooserShown) {
        await page.press('Space');
        await (await chooserShown).accept([setup.demo_save]);
      } else {
        await page.chooseFile(setup.demo_save);  // WebKit's driver cannot answer the chooser
      }
      await expectLog(page, await nativeShows(setup.demo_save, [], page));
      await waitForOverview(page);
      assert.equal(await focused(), 'input[type=text]', 'the line box has the focus');
      await settledScroll(page);
      for (const shown of [LINE_INPUT, '#keys', '#panel > .screen:last-child']) {
        assert.equal(await inWindow(page, shown), true, `${shown} is in the window`);
      }

      await page.type('4');
      await page.press('Enter');
      await expectLog(page, await nativeShows(setup.demo_save, ['4'], page));
      // Back from the line box: the pad's last key, which goes back, then the last card's.
      await page.press('Tab', {shift: true});
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Back');
      await page.press('Tab', {shift: true});
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'KBlack Dog',
        'the last card\'s key, named');
      await page.press('Enter');
      await expectLog(page, await nativeShows(setup.demo_save, ['4', 'K'], page));
      assert.equal(await focused(), 'input[type=text]', 'the focus is back in the line box');

      for (const line of ['', '', '7']) {
        if (line) await page.type(line);
        await page.press('Enter');
      }
      await expectLog(page, await nativeShows(setup.demo_save, ['4', 'K', '', '', '7'], page));
      assert.equal(await focusedId(page), 'restart',
        'the end of the session offers to start again');
      await page.press('Enter');
      await expectLog(page, await nativeShows(setup.demo_save, [], page), 'a new session');
      assert.equal(await focused(), 'input[type=text]');
    });

    // A save opened by a pointer leaves the keyboard beside the control used, in view, and on
    // nothing that a key acts on: Space and the arrow keys scroll the page, and nothing is typed
    // into the line box far below. Tab then Enter go to the screens, and bring them into view.
    const pointerOpens = [
      ['the demo button', (page) => page.click('#demo')],
      ['a drop', (page) => dropFile(page, fs.readFileSync(setup.demo_save), 'demo.sav')],
      ['the chooser', (page) => page.chooseFile(setup.demo_save)]];
    for (const [way, open] of pointerOpens) {
      test(`after ${way}, at 1280x800, Space and the arrow keys scroll the page, typing nothing`,
        async (t) => {
          const page = await openPage({width: 1280, height: 800});
          await open(page);
          await expectLog(page, await nativeShows(setup.demo_save, [], page));
          await waitForOverview(page);
          const firstScreen = await logText(page);
          const opened = await settledScroll(page);
          assert.equal(await focusedId(page), 'file-status', 'what was opened has the keyboard');
          assert.equal(await inWindow(page, ':focus'), true, 'the keyboard is in view');
          const figures = [`opened ${opened}`];
          let before = opened;
          for (const [key, down] of [['Space', true], ['ArrowDown', true], ['ArrowUp', false]]) {
            await page.press(key);
            await page.waitFor((y) => Math.round(window.scrollY) !== y, before);
            const after = await settledScroll(page);
            assert.ok(down ? after > before : after < before,
              `${key} scrolls the page ${down ? 'down' : 'up'}: from ${before} to ${after} px`);
            figures.push(`${key} ${after}`);
            before = after;
          }
          t.diagnostic(`scroll positions after ${way}: ${figures.join(', ')} px of ` +
            `${await page.evaluate(() => document.documentElement.scrollHeight)} px`);
          assert.deepEqual(await page.evaluate((selector) => [document.querySelector(selector)
            .value, document.querySelector('#line-status').textContent], LINE_INPUT), ['', ''],
          'nothing typed into the line box');
          assert.equal(await logText(page), firstScreen, 'nothing sent');
          assert.deepEqual(await echoes(page), []);

          await page.press('Tab');
          assert.equal(await page.evaluate(() => document.activeElement.textContent),
            'Go to the screens', 'the way to the screens comes next');
          await page.press('Enter');
          await page.waitFor((selector) => document.activeElement ===
            document.querySelector(selector), LINE_INPUT);
          assert.equal(await focusedId(page), 'line', 'the line box has the keyboard');
          await settledScroll(page);
          for (const shown of [LINE_INPUT, '#keys', '#panel > .screen:last-child']) {
            assert.equal(await inWindow(page, shown), true, `${shown} is in the window`);
          }
          await noErrors(page);
        });
    }

    test('the demo button pressed from the keyboard takes the keyboard to the screens, in view',
      async () => {
        const page = await openPage({width: 1280, height: 800});
        await page.focus('#demo');
        await page.press('Enter');
        await expectLog(page, await nativeShows(setup.demo_save, [], page));
        await waitForOverview(page);
        assert.equal(await focusedId(page), 'line');
        await settledScroll(page);
        for (const shown of [LINE_INPUT, '#keys', '#panel > .screen:last-child']) {
          assert.equal(await inWindow(page, shown), true, `${shown} is in the window`);
        }
        await page.type('2');
        await page.press('Enter');
        await expectLog(page, await nativeShows(setup.demo_save, ['2'], page),
          'typed into the screens');
      });

    // Where the line box would take the focus for the keyboard, a finger gets none: focusing it
    // would bring up a keyboard over half the screen. Only Chromium's driver emulates touch.
    if (engine === 'chromium') {
      test('on a touch screen the page never focuses the line box', async () => {
        const page = await openPage({width: 360, height: 740, touch: true});
        assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true,
          'the pointer is a finger');
        const notInTheLineBox = async (after) => assert.equal(await page.evaluate(
          (selector) => document.activeElement === document.querySelector(selector), LINE_INPUT),
        false, `the line box has no focus after ${after}`);
        await page.chooseFile(setup.demo_save);
        await expectLog(page, await nativeShows(setup.demo_save, [], page));
        await notInTheLineBox('opening the save');
        await page.click('#send');  // the line box is empty: an empty line
        await expectLog(page, await nativeShows(setup.demo_save, [''], page));
        await notInTheLineBox('sending a line with the button');
        // A key of the pad pressed from the keyboard, which leaves a keyboard's focus in the box.
        await page.focus('#keys button');
        await page.press('Enter');
        await expectLog(page, await nativeShows(setup.demo_save, ['', '1'], page));
        await notInTheLineBox('a key of the pad pressed');
        await page.click('#restart');
        await expectLog(page, await nativeShows(setup.demo_save, [], page), 'a new session');
        await notInTheLineBox('starting again');
      });
    }
  },

  // The overview against the JSON dump and the screens, a file opened in the screens from it,
  // the demo save, and the dump saved as a file.
  Overview() {
    const saves = [['the demo save', () => setup.demo_save],
      ['a save of files with nothing', () => saveFromFuzzInput('sessions/seed-markup-names',
        'bare.sav')],
      ['a save of unknown cards and items', () => saveFromFuzzInput(
        'sessions/seed-unknown-entries', 'unknown.sav')]];
    for (const [name, savePath] of saves) {
      test(`the files and their details show the JSON dump and the screens: ${name}`,
        async () => { await overviewMatches(savePath()); });
    }

    // The overview's text of each part of the file shown: its heading, label and value pairs,
    // its tables' rows, and each entry's name, extra, description and bonuses.
    const shownDetails = (page) => page.evaluate(() => {
      const details = document.querySelector('#file-details');
      const texts = (where, selector) => [...where.querySelectorAll(selector)]
        .map((e) => e.textContent);
      const parts = {};
      for (const part of details.querySelectorAll('section')) {
        const heading = part.querySelector('h4, caption').textContent;
        parts[heading.replace(/ \(.*\)$/, '')] = {
          heading,
          pairs: [...part.querySelectorAll('dl > div')].map((pair) =>
            [pair.querySelector('dt').textContent, pair.querySelector('dd').textContent]),
          rows: [...part.querySelectorAll('tbody tr')].map((tr) => texts(tr, 'th, td')),
          entries: [...part.querySelectorAll('li, dd')].filter((e) =>
            e.querySelector('.entry-name')).map((e) => ({
            name: e.querySelector('.entry-name').textContent,
            extra: e.querySelector('.entry-extra')?.textContent,
            description: e.querySelector('.description').textContent,
            bonuses: e.querySelector('.bonuses')?.textContent,
          })),
          text: part.textContent,
        };
      }
      return {heading: details.querySelector('h3').textContent, parts};
    });

    // What the screens show of each card, item and relic, and of what the file wears, read from
    // the native program's tour of every page of `file`.
    function screensOf(savePath, file) {
      const tour = runNative(setup, [savePath], linesAsBytes(tourLines([file]))).output
        .toString('utf8');
      const rule = '-'.repeat(60);
      const bonusesOf = (match) => ({STR: Number(match[1]), DEF: Number(match[2]),
        INT: Number(match[3]), LCK: Number(match[4]), rarity: Number(match[5])});
      const BONUSES = 'STR: *([+-]\\d+), DEF: *([+-]\\d+), INT: *([+-]\\d+), LCK: *([+-]\\d+), ' +
        'Rarity: (-?\\d+)';
      const cards = new Map([...tour.matchAll(new RegExp(
        `\\n(Action|Attribute) Card - (.*)\\n${rule}\\n([^]*?)\\n\\nPress enter`, 'g'))]
        .map((m) => [m[2], {kind: m[1], description: m[3]}]));
      const items = new Map([...tour.matchAll(new RegExp(
        `\\nItem - (.*?) \\[ *\\d+\\]\\n${rule}\\nDescription: ([^]*?)\\n${BONUSES}\\n`, 'g'))]
        .map((m) => [m[1], {description: m[2], ...bonusesOf(m.slice(2))}]));
      const relics = new Map([...tour.matchAll(/^\d\. (.*?) +\[[X ]\]\n {3}(.*)$/gm)]
        .map((m) => [m[1], m[2]]));
      const worn = tour.match(new RegExp(`Current Equipment\\n${rule}\\n` +
        'Action Card    = (.*)\\n"([^]*?)"\\nAttribute Card = (.*)\\n"([^]*?)"\\n' +
        ['Armor', 'Arm 1', 'Arm 2'].map((label) =>
          `${label}: (.*)\\n\\* (.*)\\n\\* ${BONUSES}\\n`).join('')));
      assert.ok(worn, 'the tour shows the equipment page');
      const equipment = [{name: worn[1], description: worn[2]},
        {name: worn[3], description: worn[4]},
        ...[5, 12, 19].map((at) => ({name: worn[at], description: worn[at + 1],
          ...bonusesOf(worn.slice(at + 1))}))];
      return {cards, items, relics, equipment};
    }

    // The overview's bonuses, "STR +15, DEF +0, INT +0, LCK +0, rarity 1", as numbers.
    const bonusesShown = (text) => {
      const match = text.match(
        /^STR ([+-]\d+), DEF ([+-]\d+), INT ([+-]\d+), LCK ([+-]\d+), rarity (-?\d+)$/);
      assert.ok(match, `bonuses as the overview shows them: ${text}`);
      return {STR: Number(match[1]), DEF: Number(match[2]), INT: Number(match[3]),
        LCK: Number(match[4]), rarity: Number(match[5])};
    };

    async function overviewMatches(savePath) {
      const page = await openWith(savePath);
      await page.waitFor(() => !document.querySelector('#overview').hidden);
      const slots = nativeDump(savePath).slots;
      const files = await page.evaluate(() => [...document.querySelectorAll('#files > li')]
        .map((li) => ({
          button: li.querySelector('button[aria-pressed]')?.textContent ?? null,
          pairs: [...li.querySelectorAll('dl > div')].map((pair) =>
            [pair.querySelector('dt').textContent, pair.querySelector('dd').textContent]),
          text: li.textContent,
        })));
      assert.deepEqual(files, slots.map((slot) => (slot.in_use
        ? {button: `File ${slot.file}: ${shownName(slot.name)}`,
          pairs: [['Level', String(slot.level)], ['Play time', slot.play_time.text],
            ['Checksum', slot.checksum.matches ? 'matches' : 'does not match']],
          text: `File ${slot.file}: ${shownName(slot.name)}Level${slot.level}Play time` +
            `${slot.play_time.text}Checksum` +
            `${slot.checksum.matches ? 'matches' : 'does not match'}Open in the screens`}
        : {button: null, pairs: [], text: `File ${slot.file} no file`})));

      const inUse = slots.filter((s) => s.in_use);
      for (const [index, slot] of inUse.entries()) {
        await page.clickWhere((i) => document.querySelectorAll('#files button[aria-pressed]')[i],
          index);
        await page.waitFor((want) => document.querySelector('#file-details h3')?.textContent ===
          want, `File ${slot.file}: ${shownName(slot.name)}`);
        const shown = await shownDetails(page);
        const screens = screensOf(savePath, slot.file);
        const {Status: status, Stats: stats, Equipment: equipment, 'DSS cards': cards,
          Inventory: inventory, Relics: relics, Checksum: checksum} = shown.parts;
        assert.equal(shown.heading, `File ${slot.file}: ${shownName(slot.name)}`);
        assert.deepEqual(status.pairs, [['Play time', slot.play_time.text],
          ['Level', slot.level], ['Experience', slot.experience], ['HP', slot.hp],
          ['MP', slot.mp], ['Hearts', `${slot.hearts}/${slot.max_hearts}`],
          ['Subweapon', slot.subweapon]].map(([label, value]) => [label, String(value)]));
        assert.deepEqual(stats.rows, ['base', 'equip', 'dss', 'unknown'].map((source, i) =>
          [['Base', 'Equip', 'DSS', '????'][i],
            ...['STR', 'DEF', 'INT', 'LCK'].map((s) => String(slot.stats[source][s]))]));

        // What the file wears: the dump's names, the equipment page's descriptions and bonuses.
        assert.deepEqual(equipment.pairs.map(([label]) => label),
          ['Action card', 'Attribute card', 'Armor', 'Arm 1', 'Arm 2']);
        assert.deepEqual(equipment.entries.map((e) => e.name),
          ['action_card', 'attribute_card', 'armor', 'arm_1', 'arm_2']
            .map((key) => slot.equipment[key].name));
        assert.deepEqual(equipment.entries.map((e) => ({name: e.name,
          description: e.description, ...(e.bonuses ? bonusesShown(e.bonuses) : {})})),
        screens.equipment, 'as the equipment page shows it');

        assert.equal(cards.heading, `DSS cards (${slot.dss_cards.length} of 20)`);
        assert.deepEqual(cards.entries.map((e) => e.name), slot.dss_cards);
        for (const card of cards.entries) {
          const page_ = screens.cards.get(card.name);
          assert.deepEqual({extra: card.extra, description: card.description},
            {extra: `${page_.kind} card`, description: page_.description}, card.name);
        }

        assert.deepEqual(inventory.entries.map((e) => [e.name, e.extra]),
          slot.items.map((item) => [item.name, `× ${item.count}, ${item.class}`]));
        for (const item of inventory.entries) {
          assert.deepEqual({description: item.description, ...bonusesShown(item.bonuses)},
            screens.items.get(item.name), item.name);
        }
        if (slot.items.length === 0) assert.ok(inventory.text.endsWith('None'));

        assert.deepEqual(relics.entries.map((e) => [e.name, e.description]),
          slot.relics.map((name) => [name, screens.relics.get(name)]));
        assert.ok(checksum.text.includes(`Stored ${slot.checksum.stored}, calculated ` +
          `${slot.checksum.calculated}: ${slot.checksum.matches ? 'they match' : 'they do not'}`),
        checksum.text);
      }
      await noErrors(page);
    }

    test('a file opens in the screens from the overview, its lines shown as sent', async () => {
      const page = await openWith(setup.demo_save);
      const inUse = nativeDump(setup.demo_save).slots.filter((slot) => slot.in_use);
      for (const slot of [...inUse].reverse()) {
        await page.click(`#files > li:nth-child(${slot.file}) .file-open`);
        const lines = ['1', String(slot.file)];
        await expectLog(page, await nativeShows(setup.demo_save, lines, page), `file ${slot.file}`);
        assert.deepEqual(await echoes(page), lines.map((line) => `${line}\n`));
        await typeLine(page, '2');
        await expectLog(page, await nativeShows(setup.demo_save, [...lines, '2'], page),
          `the stats of file ${slot.file}`);
      }
    });

    test('the demo save, made in the page, is the demo save the program writes', async () => {
      const page = await openPage();
      await page.click('#demo');
      await expectLog(page, await nativeShows(setup.demo_save, [], page));
      const inUse = nativeDump(setup.demo_save).slots.filter((slot) => slot.in_use).length;
      await expectText(page, '#overview-status',
        `demo.sav: ${inUse} of 8 files in use. Choose one for its details.`);
      for (const line of ['1', '5', '6']) await typeLine(page, line);
      await expectLog(page, await nativeShows(setup.demo_save, ['1', '5', '6'], page));
      await catchDownloads(page);
      await page.click('#download');
      assert.deepEqual(await caughtDownloads(page), [{name: 'demo.json',
        text: runNative(setup, ['--json', setup.demo_save]).output.toString('utf8')}]);
      await noErrors(page);
    });

    if (engine === 'chromium') {
      test('the JSON dump is saved as the native program writes it', async () => {
        const page = await openPage();
        const downloads = path.join(dir, 'downloads');
        fs.mkdirSync(downloads, {recursive: true});
        const session = await page.puppeteer.createCDPSession();
        await session.send('Browser.setDownloadBehavior',
          {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
        const done = new Promise((resolve) => session.on('Browser.downloadProgress',
          (event) => { if (event.state === 'completed') resolve(); }));
        await page.chooseFile(setup.demo_save);
        await page.waitFor(() => !document.querySelector('#overview').hidden);
        await page.click('#download');
        await done;
        assert.deepEqual(fs.readFileSync(path.join(downloads, 'demo.json')),
          runNative(setup, ['--json', setup.demo_save]).output);
      });
    }
  },

  // Several saves chosen at once: the list of them with their files, the one opened in the
  // screens, the downloads of them all against the native program's, and the chart.
  Saves() {
    // Four saves, in this order: the demo, the demo played on, a save of files with nothing and
    // a file too short to be a save.
    const chosenSaves = () => {
      const played = path.join(dir, 'played.sav');
      fs.writeFileSync(played, playedOnSave());
      return [setup.demo_save, played,
        saveFromFuzzInput('sessions/seed-markup-names', 'bare.sav'),
        saveFromFuzzInput('sessions/seed-save-short', 'short.sav')];
    };
    // The native program runs where the saves are, on their names, as the page names them.
    const inSaveFolder = (paths) => {
      for (const from of paths) {
        const to = path.join(dir, path.basename(from));
        if (from !== to) fs.copyFileSync(from, to);
      }
      return paths.map((from) => path.basename(from));
    };
    const nativeOf = (args) => runNative(setup, args, undefined, {cwd: dir});
    const native = (name) => {
      const run = nativeOf(['--json', name]);
      return run.status === 0 ? {slots: JSON.parse(run.output).slots}
        : {reason: run.error.toString('utf8').trimEnd()};
    };

    const savesShown = (page) => page.evaluate(() => [...document.querySelectorAll('#saves > li')]
      .map((li) => ({name: li.querySelector('h3').textContent,
        files: [...li.querySelectorAll('.save-files li')].map((file) => file.textContent),
        refused: li.querySelector('.save-refused')?.textContent ?? null,
        open: li.querySelector('button').getAttribute('aria-pressed')})));
    const expectedSaves = (names, openAt) => names.map((name, index) => {
      const {slots, reason} = native(name);
      return {name, files: slots ? slots.map((slot) => (slot.in_use
        ? `File ${slot.file}: ${shownName(slot.name)} level ${slot.level}, ` +
          `${slot.play_time.text}${slot.checksum.matches ? '' : ', checksum does not match'}`
        : `File ${slot.file}: no file`)) : [],
      refused: reason ? `Not read as a save. The inspector said: ${reason}` : null,
      open: String(index === openAt)};
    });
    const expectSaves = async (page, names, openAt) => {
      const want = expectedSaves(names, openAt);
      await page.waitFor((count, at) => document.querySelectorAll('#saves > li').length === count &&
        document.querySelectorAll('#saves > li')[at].querySelector('[aria-pressed="true"]'),
      names.length, openAt);
      assert.deepEqual(await savesShown(page), want, 'each save with its files');
    };

    for (const [width, height] of [[1280, 800], [360, 740]]) {
      test(`several saves chosen are listed with their files, and each opens, at ${width}px`,
        async () => {
          const names = inSaveFolder(chosenSaves());
          const page = await openPage({width, height});
          await page.chooseFile(names.map((name) => path.join(dir, name)));
          await expectLog(page, await nativeShows(path.join(dir, names[0]), [], page),
            'the first save in the screens');
          await waitForOverview(page);
          await expectSaves(page, names, 0);
          assert.match(await textOf(page, '#file-status'), /^Save 1 of 4, demo\.sav: /);
          await screenshot(page, setup, `${width}-saves`);
          for (const at of [1, 3, 2, 0]) {
            await page.clickWhere((i) => document.querySelectorAll('#saves .save-open')[i], at);
            const savePath = path.join(dir, names[at]);
            await expectLog(page, await nativeShows(savePath, [], page),
              `the first screen of ${names[at]}`);
            await waitForOverview(page);
            await expectSaves(page, names, at);
            assert.match(await textOf(page, '#file-status'),
              new RegExp(`^Save ${at + 1} of 4, ${names[at].replace('.', '\\.')}: `));
            const {slots} = native(names[at]);
            const inUse = slots?.filter((slot) => slot.in_use) ?? [];
            if (inUse.length === 0) continue;
            // The screens of that save, from its overview.
            const file = inUse.at(-1).file;
            await page.click(`#files > li:nth-child(${file}) .file-open`);
            await expectLog(page, await nativeShows(savePath, ['1', String(file)], page),
              `file ${file} of ${names[at]} in the screens`);
            await typeLine(page, '2');
            await expectLog(page, await nativeShows(savePath, ['1', String(file), '2'], page),
              `the stats of file ${file} of ${names[at]}`);
          }
          const layout = await page.evaluate(measureLayout, {log: LOG, line: LINE_INPUT});
          assert.ok(layout.pageWidth <= layout.width, 'nothing scrolls sideways');
          assert.ok(layout.smallestText.size >= 12, `text of 12 px or more: ` +
            JSON.stringify(layout.smallestText));
          assert.deepEqual(layout.controls.filter((c) => c.width < 44 || c.height < 44), [],
            'every control 44 px square or more');
          await noErrors(page);
        });
    }

    test('saves dropped together are listed as chosen; a single one shows no list', async () => {
      const names = inSaveFolder(chosenSaves());
      const page = await openPage();
      await dropFiles(page, [names[2], names[0]].map((name) =>
        [fs.readFileSync(path.join(dir, name)), name]));
      await expectLog(page, await nativeShows(path.join(dir, names[2]), [], page));
      await expectSaves(page, [names[2], names[0]], 0);
      await dropFile(page, fs.readFileSync(path.join(dir, names[1])), names[1]);
      await expectLog(page, await nativeShows(path.join(dir, names[1]), [], page));
      await page.waitFor(() => document.querySelector('#saves-section').hidden);
      assert.equal(await visible(page, '#saves-section'), false, 'one save, no list of saves');
      assert.match(await textOf(page, '#file-status'), /^played\.sav: /);
      await noErrors(page);
    });

    // The records of every save chosen, as the native program writes them for the same files
    // under the same names; and of one save alone.
    test('the downloads are what --jsonl and --csv write', async () => {
      const names = inSaveFolder(chosenSaves());
      // A name that CSV quotes, and one with a character that a terminal would act on, which
      // JSON escapes and CSV shows as "?".
      const oddNames = ['demo, "copy" \u00e9.sav', 'played\u202e.sav'];
      fs.copyFileSync(path.join(dir, names[0]), path.join(dir, oddNames[0]));
      fs.copyFileSync(path.join(dir, names[1]), path.join(dir, oddNames[1]));
      const page = await openPage();
      for (const chosen of [[...names, ...oddNames], [names[1]]]) {
        await page.chooseFile(chosen.map((name) => path.join(dir, name)));
        await expectLog(page, await nativeShows(path.join(dir, chosen[0]), [], page));
        await waitForOverview(page);
        await catchDownloads(page);
        await page.click('#download-jsonl');
        await page.click('#download-csv');
        const base = chosen.length === 1 ? chosen[0].replace(/\.sav$/, '') : 'saves';
        const jsonLines = nativeOf(['--jsonl', ...chosen]);
        const csv = nativeOf(['--csv', ...chosen]);
        assert.equal(jsonLines.status, chosen.includes('short.sav') ? 1 : 0);
        assert.deepEqual(await caughtDownloads(page), [
          {name: `${base}.jsonl`, text: jsonLines.output.toString('utf8')},
          {name: `${base}.csv`, text: csv.output.toString('utf8')}],
        `the records of ${chosen.join(', ')}`);
      }
      await noErrors(page);
    });

    // The chart's numbers: the same measures, as the dump holds them.
    const MEASURES = [['Level', (slot) => slot.level],
      ['Play time', (slot) => slot.play_time.frames, (slot) => slot.play_time.text],
      ['Experience', (slot) => slot.experience], ['HP', (slot) => slot.hp],
      ['MP', (slot) => slot.mp], ['Max hearts', (slot) => slot.max_hearts],
      ...['STR', 'DEF', 'INT', 'LCK'].map((stat) => [`${stat}, base`,
        (slot) => slot.stats.base[stat]])];
    for (const [width, height] of [[1280, 800], [360, 740]]) {
      test(`the chart draws each number the dumps hold, and lists them, at ${width}px`,
        async () => {
          const names = inSaveFolder(chosenSaves());
          const page = await openPage({width, height});
          await page.chooseFile(names.map((name) => path.join(dir, name)));
          await waitForOverview(page);
          await expectSaves(page, names, 0);
          const dumps = names.map((name) => native(name).slots);
          const files = [1, 2, 3, 4, 5, 6, 7, 8].filter((file) =>
            dumps.some((slots) => slots?.[file - 1].in_use));
          assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll(
            '#chart-measure option')].map((option) => option.textContent)),
          MEASURES.map(([name]) => name), 'the numbers offered');
          for (const [index, [name, value, text = (slot) => String(value(slot))]] of
            MEASURES.entries()) {
            await page.evaluate((at) => {
              const select = document.querySelector('#chart-measure');
              select.value = String(at);
              select.dispatchEvent(new Event('change'));
            }, index);
            await page.waitFor((want) => document.querySelector('#chart caption')?.textContent ===
              want, `${name} of each file, save by save`);
            const drawn = await page.evaluate(() => ({
              series: [...document.querySelectorAll('#chart g.series')].map((g) => ({
                file: Number(g.dataset.file),
                points: [...g.querySelectorAll('circle')].map((c) => ({save: Number(c.dataset.save),
                  value: Number(c.dataset.value), y: Number(c.getAttribute('cy'))}))})),
              rows: [...document.querySelectorAll('#chart tbody tr')].map((tr) =>
                [...tr.children].map((cell) => cell.textContent)),
              head: [...document.querySelectorAll('#chart thead th')].map((th) => th.textContent),
              svg: document.querySelector('#chart svg').getBoundingClientRect().right,
              box: document.querySelector('#chart').getBoundingClientRect().right,
              label: document.querySelector('#chart svg').dataset.label,
            }));
            assert.deepEqual(drawn.series.map(({file, points}) => ({file,
              points: points.map(({save, value: v}) => ({save, value: v}))})),
            files.map((file) => ({file, points: dumps.flatMap((slots, at) =>
              (slots?.[file - 1].in_use ? [{save: at + 1, value: value(slots[file - 1])}] : []))})),
            `the points of ${name}`);
            // Higher values are drawn higher.
            const points = drawn.series.flatMap((line) => line.points);
            for (const a of points) {
              for (const b of points) {
                if (a.value < b.value) assert.ok(a.y > b.y, `${name}: ${a.value} below ${b.value}`);
              }
            }
            assert.deepEqual(drawn.head, ['Save', ...files.map((file) => `File ${file}`)]);
            assert.deepEqual(drawn.rows, names.map((save, at) => [`${at + 1}. ${save}`,
              ...files.map((file) => {
                const slot = dumps[at]?.[file - 1];
                return !dumps[at] ? 'not read' : slot.in_use ? text(slot) : 'no file';
              })]), `the table of ${name}`);
            assert.match(drawn.label, new RegExp(`^${name} of each file across the saves`));
            // Firefox places boxes in sixtieths of a pixel.
            assert.ok(drawn.svg <= drawn.box + 0.5, `the chart fits its box: ${drawn.svg} px of ` +
              `${drawn.box}`);
            if (name === 'Level' || name === 'Play time') {
              await page.evaluate(() => document.querySelector('#chart-part').scrollIntoView());
              await screenshot(page, setup, `${width}-chart-${name.replace(' ', '-')}`);
            }
          }
          await noErrors(page);
        });
    }
  },

  // A file too short, a save with no file in use, names that are markup, and the next file after
  // a bad one.
  BadInput() {
    test('a file too short says so in words, and the next file opens', async () => {
      const page = await openPage();
      // Its name is markup too, and what standard error says names it.
      const name = '<img src=x onerror=alert(2)>short.sav';
      const shortSave = saveFromFuzzInput('sessions/seed-save-short', name);
      const size = fs.statSync(shortSave).size;
      await page.chooseFile(shortSave);
      const native = runNative(setup, [name], undefined, {cwd: dir});
      await expectLog(page, native.output, 'the load message, as the native program shows it');
      assert.equal(await visible(page, '#session-end'), true);
      assert.equal(await textOf(page, '#session-end-text'),
        'The session has ended: the inspector could not read this file as a save.');
      assert.equal(await textOf(page, '#program-said'),
        `The inspector said: ${native.error.toString('utf8').trimEnd()}`);
      await expectText(page, '#overview-status', 'This file is too short to be a save: it is ' +
        `${size.toLocaleString('en')} bytes long, and a save file is 7,824 bytes. Is it the ` +
        'right file?');
      assert.equal(await visible(page, '#overview'), false);
      // Another save may be opened; there is no save to start again nor to compare.
      for (const [control, off] of [['#open-another', false], ['#restart', true],
        ['#compare-file', true]]) {
        assert.deepEqual(await page.evaluate((where) => {
          const b = document.querySelector(where);
          return [!b.closest('[hidden]'), b.disabled];
        }, control), [true, off], `${control} is there, ${off ? 'off' : 'to press'}`);
      }
      assert.deepEqual(await page.dialogs(), [], 'no script ran');

      await page.chooseFile(setup.demo_save);
      await expectLog(page, await nativeShows(setup.demo_save, [], page), 'the next file opens');
      await typeLine(page, '2');
      await expectLog(page, await nativeShows(setup.demo_save, ['2'], page));
      await waitForOverview(page);  // drawn after the screens, on the next frame
      assert.equal(await visible(page, '#overview'), true);
      assert.equal(await visible(page, '#session-end'), false);
    });

    // What each control can do as the page goes: none of the session's before a save is open,
    // nor the comparison's; all of them with a save; after a file that is not a save, only the
    // choosers of another; after Exit, all but the line.
    test('controls that cannot act are off', async () => {
      const page = await openPage();
      const CONTROLS = ['save-file', 'demo', 'compare-file', 'line', 'send', 'restart',
        'open-another'];
      const offNow = (ids) => ids.filter((id) => document.getElementById(id).disabled);
      const shortSave = saveFromFuzzInput('sessions/seed-save-short', 'short.sav');
      const steps = [
        ['no save', async () => {}, ['compare-file', 'line', 'send', 'restart']],
        ['the demo save', () => page.click('#demo'), []],
        ['a file too short', () => page.chooseFile(shortSave),
          ['compare-file', 'line', 'send', 'restart']],
        ['the demo save again', () => page.chooseFile(setup.demo_save), []],
        ['Exit', () => typeLine(page, '7'), ['line', 'send']],
        ['starting again', () => page.click('#restart'), []]];
      // Each step changes which are off, so that a wait for the new ones cannot end early.
      for (const [after, act, off] of steps) {
        await act();
        await page.waitFor((ids, want) => ids.filter((id) => document.getElementById(id)
          .disabled).join() === want, CONTROLS, off.join());
        assert.deepEqual(await page.evaluate(offNow, CONTROLS), off,
          `the controls off after ${after}`);
      }
      assert.match(await textOf(page, '#compare-hint'), /^What changed from demo\.sav /);
      await page.chooseFile(shortSave);
      await expectText(page, '#compare-hint',
        'Open a save first: the inspector could not read short.sav as a save.');
      await noErrors(page);
    });

    test('a save with no file in use says so, and the player is not trapped', async () => {
      const empty = saveFromFuzzInput('sessions/seed-all-slots-empty', 'nothing.sav');
      assert.ok(nativeDump(empty).slots.every((slot) => !slot.in_use));
      const page = await openWith(empty);
      await expectText(page, '#overview-status',
        'No file in this save is in use: is it the right file?');
      const lines = ['1', '1', '4'];
      for (const line of lines.slice(0, 2)) await typeLine(page, line);
      await clickPadKey(page, '4');
      await expectLog(page, await nativeShows(empty, lines, page), 'each file is not there');
      await page.click('#restart');
      await expectLog(page, await nativeShows(empty, [], page), 'started again at the main menu');
      assert.deepEqual(await echoes(page), []);
      if (page.puppeteer) {
        const chooserShown = page.puppeteer.waitForFileChooser({timeout: 10000});
        await page.click('#open-another');
        await (await chooserShown).accept([setup.demo_save]);
        await expectLog(page, await nativeShows(setup.demo_save, [], page), 'another save');
      } else {
        assert.equal(await visible(page, '#open-another'), true);
      }
    });

    test('names that are markup show as text and run nothing', async () => {
      const markup = saveFromFuzzInput('sessions/seed-markup-names',
        '<img src=x onerror=alert(1)>.sav');
      const page = await openWith(markup);
      const lines = [];
      for (const line of ['1', '1', '2', '', '1', '5', '2']) {
        lines.push(line);
        await typeLine(page, line);
        await expectLog(page, await nativeShows(markup, lines, page));
      }
      await screenshot(page, setup, 'markup-names');
      const slots = nativeDump(markup).slots;
      const names = await page.evaluate(() => [...document.querySelectorAll('#files > li')]
        .map((li) => li.querySelector('button')?.textContent ?? li.textContent));
      assert.deepEqual(names, slots.map((slot) => (slot.in_use
        ? `File ${slot.file}: ${shownName(slot.name)}` : `File ${slot.file} no file`)));
      assert.match(await textOf(page, '#file-status'), /^<img src=x onerror=alert\(1\)>\.sav: /);
      await expectSettled(page);
      assert.deepEqual(await page.dialogs(), [], 'no script ran');
      assert.deepEqual(await policyViolations(page), [], 'nothing the policy had to stop');
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll(
        'style, script, img, iframe, svg')].map((e) => e.tagName)), ['STYLE', 'SCRIPT'],
      'only the page\'s own');
      assert.deepEqual(await page.evaluate((log) => [...new Set([...document.querySelectorAll(
        `${log} *`)].map((e) => e.tagName))].filter((tag) => tag !== 'BUTTON').sort(), LOG),
      ['SPAN'], 'the log holds nothing but text, echoes and keys');

      // The same text built as markup, on a page without the policy, does run: the names are a
      // real attack, not a harmless one.
      const text = await logText(page);
      await page.close();
      const blank = await openPage({url: 'about:blank'});
      await blank.evaluate((content) => {
        document.body.innerHTML = `<pre>${content}</pre>`;
      }, text);
      // The image fails to load before its handler runs, later on a busy machine.
      assert.deepEqual(await dialogsWithin(blank, 10_000), [''],
        'the names alert where they are markup');
    });

    test('a file dropped on the page opens, and the page is marked only while it is dragged',
      async () => {
        const page = await openPage();
        const outline = () => page.evaluate(() => getComputedStyle(document.body).outlineStyle);
        assert.equal(await outline(), 'none');
        await dragEnter(page);
        assert.equal(await outline(), 'dashed', 'a file dragged over the page marks it');
        await dropFile(page, fs.readFileSync(setup.demo_save), 'dropped.sav');
        await expectLog(page, await nativeShows(setup.demo_save, [], page));
        assert.match(await textOf(page, '#file-status'), /^dropped\.sav: /);
        assert.equal(await outline(), 'none', 'the mark goes once the file is dropped');
      });

    // The page shows a file's name through the core's own quoting, which standard error uses.
    test('a name that would reorder or control its line shows as standard error quotes it',
      async () => {
        const page = await openPage();
        for (const [name, quoted] of [['a\u202eb.sav', 'a?b.sav'],
          ['c\u2066d\u200fe\x1b[2Jf.sav', 'c?d?e?[2Jf.sav']]) {
          const shortSave = saveFromFuzzInput('sessions/seed-save-short', name);
          const native = runNative(setup, [name], undefined, {cwd: dir});
          const error = native.error.toString('utf8').trimEnd();
          assert.ok(error.startsWith(`grimspire-inspect: '${quoted}': `), error);
          await page.chooseFile(shortSave);
          await expectText(page, '#program-said', `The inspector said: ${error}`);
          assert.equal(await textOf(page, '#file-status'),
            `${quoted}: ${fs.statSync(shortSave).size.toLocaleString('en')} bytes, read in this ` +
            'browser.');
        }
        // A name no file on disk can have, on a save that the overview shows.
        const demo = fs.readFileSync(setup.demo_save);
        const inUse = nativeDump(setup.demo_save).slots.filter((slot) => slot.in_use).length;
        await dropFile(page, demo, 'x\u202ey\u0000z.sav');
        await expectText(page, '#overview-status',
          `x?y?z.sav: ${inUse} of 8 files in use. Choose one for its details.`);
        assert.equal(await textOf(page, '#file-status'),
          `x?y?z.sav: ${demo.length.toLocaleString('en')} bytes, read in this browser.`);
        await noErrors(page);
      });
  },

  // Names of characters 0xA0 to 0xFF, control values and markup: the panel shows them as a UTF-8
  // terminal does, and the overview as the JSON dump's characters, each control as '?'.
  Names() {
    for (const input of ['sessions/seed-odd-names', 'sessions/seed-markup-names']) {
      test(`the names of ${input} show as a UTF-8 terminal shows them`, async () => {
        const savePath = saveFromFuzzInput(input, `${path.basename(input)}.sav`);
        const typed = fuzzInput(setup, input).typed.toString('utf8').split('\n').slice(0, -1);
        const page = await openWith(savePath);
        const lines = [];
        for (const line of typed) {
          lines.push(line);
          await typeLine(page, line);
          await expectLog(page, await nativeShows(savePath, lines, page),
            `after ${JSON.stringify(lines)}`);
          if (await page.evaluate((selector) => document.querySelector(selector).disabled,
            LINE_INPUT)) break;
        }
        // From outside: the dump's names, as characters, are the ones the file list shows.
        await page.click('#restart');
        await typeLine(page, '1');
        const slots = nativeDump(savePath).slots;
        const fileList = (await logText(page)).split('Choose a file\n').at(-1);
        for (const slot of slots) {
          const name = slot.in_use ? shownName(slot.name) : 'no file';
          assert.ok(fileList.includes(`\n${slot.file}. ${name}\n`),
            `${JSON.stringify(name)} in ${JSON.stringify(fileList)}`);
          if (slot.in_use) {
            assert.equal(await page.evaluate((file) => document.querySelector(
              `#files > li:nth-child(${file}) button`).textContent, slot.file),
            `File ${slot.file}: ${name}`);
          }
        }
        await screenshot(page, setup, `names-${path.basename(input)}`);
        await noErrors(page);
      });
    }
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
    const readPart = (filePath) => `${path.basename(filePath)}: ` +
      `${fs.statSync(filePath).size.toLocaleString('en')} bytes, of which the first ` +
      `${demo.length.toLocaleString('en')}, all that a save holds, were read in this browser.`;
    const GIB = 2 ** 30;

    test('a file of 3 GiB opens as its first bytes, in the memory that a small save takes',
      async () => {
        const page = await openWith(setup.demo_save);
        // WebKit's driver runs nothing before the page's script, which makes the memory.
        const small = engine === 'webkit' ? null : await coreMemorySize(page);
        const huge = sparseFile('huge.sav', 3 * GIB, demo);
        await page.chooseFile(huge);
        await expectText(page, '#file-status', readPart(huge));
        await expectLog(page, await nativeShows(huge, [], page));
        await typeLine(page, '1');
        await expectLog(page, await nativeShows(huge, ['1'], page), 'the files of its first bytes');
        if (small !== null) assert.equal(await coreMemorySize(page), small);
      });

    test('a file of 1 GiB, then one of 1.1 GB, then the demo save', async () => {
      const page = await openPage();
      for (const big of [sparseFile('one.sav', GIB), sparseFile('more.sav', 1.1e9)]) {
        await page.chooseFile(big);
        await expectText(page, '#file-status', readPart(big));
        await expectLog(page, await nativeShows(big, [], page));
      }
      await page.chooseFile(setup.demo_save);
      await expectLog(page, await nativeShows(setup.demo_save, [], page));
      await typeLine(page, '2');
      await expectLog(page, await nativeShows(setup.demo_save, ['2'], page));
      await waitForOverview(page);  // drawn after the screens, on the next frame
      assert.equal(await visible(page, '#overview'), true);
      await noErrors(page);
    });

    if (engine === 'chromium') {
      // Pasted from the clipboard, as a user does, and put in by an input method: the other
      // engines' drivers can do neither.
      test('a paste of 1 MB, or an insertion past 64 KiB, is not put in the line', async () => {
        const page = await openWith(setup.demo_save);
        const source = await browser.puppeteer.newPage();
        const copied = await source.evaluate((content) => {
          document.addEventListener('copy', (event) => {
            event.clipboardData.setData('text/plain', content);
            event.preventDefault();
          });
          return document.execCommand('copy');
        }, '2'.repeat(1000000));
        await source.close();
        assert.ok(copied, 'the text is on the clipboard');
        await page.puppeteer.bringToFront();
        await page.focus(LINE_INPUT);
        await page.puppeteer.keyboard.down('Control');
        await page.puppeteer.keyboard.press('KeyV');
        await page.puppeteer.keyboard.up('Control');
        await expectText(page, '#line-status', 'That text was not put in the line: a line holds ' +
          'at most 64 KiB.');
        assert.equal(await page.evaluate((s) => document.querySelector(s).value, LINE_INPUT), '',
          'the line box is empty');
        await page.evaluate(() => { document.querySelector('#line-status').textContent = ''; });
        await page.puppeteer.keyboard.sendCharacter('2'.repeat(70000));
        await expectText(page, '#line-status', 'That text was not put in the line: a line holds ' +
          'at most 64 KiB.');
        assert.equal(await page.evaluate((s) => document.querySelector(s).value, LINE_INPUT), '');
      });
    }

    test('a line past 64 KiB or past the session\'s 1 MiB is not sent', async () => {
      const page = await openWith(setup.demo_save);
      const lines = [];
      const shown = async () => outputAsText(await nativeShows(setup.demo_save, lines, page));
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
      // A line that takes the session's lines to 1 MiB exactly goes; after it, not even an empty
      // line does.
      const fill = 'y'.repeat(1024 * 1024 - linesAsBytes(lines).length - 1);
      await insertLine(page, fill);
      lines.push(fill);
      assert.equal(linesAsBytes(lines).length, 1024 * 1024);
      await expectLog(page, await shown(), 'the session\'s lines at 1 MiB');
      assert.equal(await textOf(page, '#line-status'), '', 'nothing refused');
      await typeLine(page, '');
      await expectText(page, '#line-status', 'That line was not sent: the lines of one ' +
        'session hold at most 1 MiB in all. The session goes on as it was.');
      assert.equal(await logText(page), await shown());
      assert.equal((await echoes(page)).length, lines.length, 'each line sent is echoed');
      await noErrors(page);
    });
  },

  // The open save compared with another chosen in the second file input, against what
  // expected_comparisons.mjs writes out for the same two files: what changed, the nothing-differs
  // line, the core's line for a save that cannot be loaded, and the comparison cleared by another
  // save; at a phone's width and a desktop's.
  Comparison() {
    // The saves, named as the page names them, so that the native program's lines name them
    // alike: the demo save, the demo save played on as the comparison's kept fuzz input makes
    // it, the demo save with a long run of bytes changed near its end, in its eighth file, which
    // is not in use, a copy of the demo save, and its first 3,000 bytes. The program reads a
    // path given twice once; the page always has two files.
    const demo = fs.readFileSync(setup.demo_save);
    const longRun = Uint8Array.from(demo);
    for (let i = 0; i < 24; ++i) longRun[demo.length - 40 + i] = 0x10 + i;
    const saves = {
      'demo.sav': demo,
      'played.sav': playedOnSave(),
      'long.sav': longRun,
      'demo-copy.sav': demo,
      'short.sav': demo.subarray(0, 3000),
    };
    for (const [name, bytes] of Object.entries(saves)) {
      fs.writeFileSync(path.join(dir, name), bytes);
    }
    const at = (name) => path.join(dir, name);
    const COMPARE = '#compare-file';

    // What the page shows, read back as expected_comparisons.mjs writes it: offsets as they are
    // shown, bytes as hexadecimal digits without the spaces between them.
    const shown = (page) => page.evaluate(() => [...document.querySelectorAll(
      '#comparison-result > section')].map((section) => ({
      heading: section.querySelector('h3').textContent,
      changes: [...section.querySelectorAll('.changes > li')].map((li) => [
        li.querySelector('.field').textContent,
        li.querySelector('.values')?.textContent ?? null,
        [...li.querySelectorAll('li')].map((e) => e.textContent)]),
      note: section.querySelector(':scope > p')?.textContent ?? null,
      heads: [...section.querySelectorAll('table thead tr:last-child th')].map((th) =>
        th.textContent),
      rows: [...section.querySelectorAll('table tbody tr')].map((tr) =>
        [...tr.cells].map((cell) => (cell.classList.contains('hex')
          ? cell.textContent.replace(/\s/g, '') : cell.textContent))),
    })));

    // Chooses `newName` to compare the open save `oldName` with, and checks that the page shows
    // what expected_comparisons.mjs says of the two: the line that sums it up, then what changed;
    // or, after that line, the line of the native program's standard error for each save that
    // cannot be loaded. Returns the status, which the native program's must be.
    async function expectComparison(page, oldName, newName) {
      const want = EXPECTED_COMPARISONS[`${oldName} ${newName}`];
      assert.ok(want, `an expected comparison of ${oldName} with ${newName}`);
      const native = runNative(setup, ['--diff', '--json', oldName, newName], undefined,
        {cwd: dir});
      assert.equal(native.status, want.status, `the program's status on ${oldName}, ${newName}`);
      const lines = native.error.toString('utf8').split('\n').filter((line) => line !== '');
      assert.equal(lines.length > 0, want.status === 2, 'the program\'s lines for a refusal');
      await page.chooseFile(at(newName), {input: COMPARE});
      await expectText(page, '#comparison-status', want.summary + lines.join(''),
        `${oldName} against ${newName}`);
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll(
        '#comparison-status .program-line')].map((e) => e.textContent)), lines);
      assert.deepEqual(await shown(page), want.sections);
      assert.equal(await visible(page, '#comparison'), true);
      return want.status;
    }

    const openSave = async (name) => {
      const page = await openWith(at(name));
      assert.equal(await page.evaluate((input) => document.querySelector(input).disabled,
        COMPARE), false, 'a comparison may be chosen once a save is open');
      return page;
    };

    for (const [oldName, newName, status] of [['demo.sav', 'played.sav', 1],
      ['played.sav', 'demo.sav', 1], ['demo.sav', 'long.sav', 1],
      ['demo.sav', 'demo-copy.sav', 0]]) {
      test(`${oldName} against ${newName}: what changed, in the program's order`, async () => {
        const page = await openSave(oldName);
        assert.equal(await expectComparison(page, oldName, newName), status);
        await noErrors(page);
      });
    }

    test('demo.sav against short.sav: the core\'s line for the save that cannot be loaded, ' +
      'and the page goes on', async () => {
      const page = await openSave('demo.sav');
      const screen = await logText(page);
      assert.equal(await expectComparison(page, 'demo.sav', 'short.sav'), 2);
      // The open save is as it was: its screens go on, and another comparison is made.
      assert.equal(await logText(page), screen);
      await typeLine(page, '2');
      await expectLog(page, await nativeShows(at('demo.sav'), ['2'], page), 'the screens go on');
      await expectComparison(page, 'demo.sav', 'played.sav');
      await noErrors(page);
    });

    // The core's line for an old save that cannot be loaded is the native program's (the tests
    // of the core in node compare them); the page offers no comparison with such a file.
    test('a file that is not a save leaves nothing to compare until a save is open', async () => {
      const page = await openWith(at('short.sav'));
      const chooser = () => page.evaluate((input) => [document.querySelector(input).disabled,
        document.querySelector('#compare-hint').textContent], COMPARE);
      assert.deepEqual(await chooser(), [true,
        'Open a save first: the inspector could not read short.sav as a save.']);
      await page.chooseFile(at('demo.sav'));
      await page.waitFor((input) => !document.querySelector(input).disabled, COMPARE);
      assert.equal(await expectComparison(page, 'demo.sav', 'played.sav'), 1);
      await noErrors(page);
    });

    test('another save clears the comparison, and the next one compares with it', async () => {
      const page = await openPage();
      assert.deepEqual(await page.evaluate((input) => [document.querySelector(input).disabled,
        document.querySelector('#compare-hint').textContent.startsWith('Open a save first')],
      COMPARE), [true, true], 'no comparison before a save is open');
      assert.equal(await visible(page, '#comparison'), false);
      await page.chooseFile(at('demo.sav'));
      await waitForOverview(page);
      assert.equal(await expectComparison(page, 'demo.sav', 'played.sav'), 1);
      const left = () => page.evaluate((input) => ({
        hidden: document.querySelector('#comparison').hidden,
        chosen: document.querySelector(input).value,
        shown: document.querySelector('#comparison').textContent.trim(),
      }), COMPARE);
      for (const [opened, open, other] of [
        ['played.sav', () => page.chooseFile(at('played.sav')), 'demo.sav'],
        ['demo.sav', () => page.click('#demo'), 'played.sav']]) {
        await open();
        await page.waitFor((name) => document.querySelector('#overview-status').textContent
          .startsWith(`${name}: `), opened);
        assert.deepEqual(await left(), {hidden: true, chosen: '', shown: 'What changed'},
          `the comparison once ${opened} is open`);
        assert.equal(await expectComparison(page, opened, other), 1);
      }
      await noErrors(page);
    });

    // The page no wider than the window, text of 12 px at least, and at the phone's width every
    // control 44 px square at least and every table inside the window. A screenshot of each
    // view, in the dark scheme too where the driver can ask for it.
    for (const [width, height] of [[1280, 800], [360, 740]]) {
      for (const scheme of engine === 'chromium' ? ['light', 'dark'] : ['light']) {
        test(`the comparison at ${width}x${height}, ${scheme}`, async () => {
          const page = await openPage({width, height});
          if (scheme === 'dark') {
            await page.puppeteer.emulateMediaFeatures([{name: 'prefers-color-scheme',
              value: 'dark'}]);
          }
          const look = (view) => screenshot(page, setup,
            `${width}-${view}${scheme === 'dark' ? '-dark' : ''}`);
          await look('compare-no-save');
          await page.chooseFile(at('demo.sav'));
          await waitForOverview(page);
          for (const [newName, view] of [['played.sav', 'comparison'],
            ['long.sav', 'comparison-long-run'], ['short.sav', 'comparison-refused'],
            ['demo-copy.sav', 'comparison-same']]) {
            // The chooser at the foot of the window, as for a player who has just scrolled to
            // it; it stays in view, above what the comparison says, so that no key acts on it
            // out of view.
            await page.evaluate((input) => document.querySelector(input)
              .scrollIntoView({block: 'end', behavior: 'instant'}), COMPARE);
            await expectComparison(page, 'demo.sav', newName);
            const where = `${width}x${height}, ${view}`;
            for (const shown of [COMPARE, '#comparison-status']) {
              assert.equal(await inWindow(page, shown), true, `${where}: ${shown} in the window`);
            }
            const seen = await page.evaluate(measureLayout, {log: LOG, line: LINE_INPUT});
            assert.ok(seen.pageWidth <= seen.width, `${where}: the page is ${seen.pageWidth} px`);
            assert.ok(seen.smallestText.size >= 12,
              `${where}: text of ${seen.smallestText.size} px (${seen.smallestText.what})`);
            if (width <= 400) {
              for (const control of seen.controls) {
                assert.ok(control.width >= 44 && control.height >= 44,
                  `${where}: ${control.what} is ${control.width}x${control.height} px`);
              }
              for (const table of seen.tables) {
                assert.ok(table.right <= seen.width, `${where}: ${table.what} ends at ` +
                  table.right);
              }
            }
            await page.evaluate(() => document.querySelector('#comparison')
              .scrollIntoView({block: 'start', behavior: 'instant'}));
            await look(view);
            if (await page.evaluate(() => document.querySelector('#comparison table') !== null)) {
              await page.evaluate(() => [...document.querySelectorAll('#comparison table')].at(-1)
                .scrollIntoView({block: 'end', behavior: 'instant'}));
              await look(`${view}-last-table`);
            }
          }
        });
      }
    }
  },

  // Every request the page makes, through a whole visit: none but the page itself.
  Requests() {
    test('the page requests nothing beyond itself', async () => {
      // Chromium tells every request through its protocol, Firefox through WebDriver BiDi's
      // network events; in every engine, the page's own record of what it fetched and of what
      // its policy stopped.
      const requested = [];
      let page;
      if (engine === 'chromium') {
        page = await openPage({url: 'about:blank'});
        const session = await page.puppeteer.createCDPSession();
        await session.send('Network.enable');
        session.on('Network.requestWillBeSent', (event) => requested.push(event.request.url));
        page.puppeteer.on('request', (request) => requested.push(request.url()));
        await page.puppeteer.goto(pageUrl(setup));
      } else {
        page = await openPage();
        page.puppeteer?.on('request', (request) => requested.push(request.url()));
      }
      await page.chooseFile(setup.demo_save);
      for (const line of ['1', '5', '4', 'b', '', '', '5', '9', '', '']) {
        await typeLine(page, line);
      }
      await clickLogEntry(page, '7. Exit');
      await page.click('#files > li:nth-child(2) button');
      await page.click('#demo');
      await waitForOverview(page);
      await page.click('#files > li:nth-child(5) .file-open');
      await page.chooseFile(setup.demo_save, {input: '#compare-file'});
      await page.waitFor(() => document.querySelector('#comparison-status').textContent
        .startsWith('Nothing differs'));
      await catchDownloads(page);
      await page.click('#download');
      assert.deepEqual((await caughtDownloads(page)).map((saved) => saved.name), ['demo.json'],
        'the dump handed to the browser to save');
      await page.chooseFile(saveFromFuzzInput('sessions/seed-save-short', 'short.sav'));
      await expectText(page, '#session-end-text',
        'The session has ended: the inspector could not read this file as a save.');
      await waitForOverview(page);
      await expectSettled(page);
      const seen = await page.evaluate(() => ({
        fetched: performance.getEntriesByType('resource').map((entry) => entry.name),
        stopped: window.policyViolations,
      }));
      assert.deepEqual(seen, {fetched: [], stopped: []});
      assert.deepEqual([...new Set(requested)], engine === 'chromium' ? [pageUrl(setup)] : []);
    });

    test('the policy allows no connection', async () => {
      const page = await openPage();
      const policy = await page.evaluate(() => document.querySelector(
        'meta[http-equiv="Content-Security-Policy"]').content);
      for (const directive of ["default-src 'none'", "connect-src 'none'"]) {
        assert.ok(policy.split('; ').includes(directive), `${directive} in ${policy}`);
      }
      // Nothing listens at the second address: the policy, not the network, must refuse it.
      // Firefox lets a page from file:// fetch its own file whatever the policy says, so there
      // only the other is tried.
      const urls = [...(engine === 'firefox' ? [] : [pageUrl(setup)]), 'http://127.0.0.1:9/'];
      const attempts = await page.evaluate((tried) => Promise.all(tried.map((url) =>
        fetch(url).then(() => 'fetched', (error) => error.name))), urls);
      assert.deepEqual(attempts, urls.map(() => 'TypeError'), 'each fetch is refused');
      await page.waitFor((count) => window.policyViolations.length >= count, urls.length);
      assert.deepEqual(await policyViolations(page), urls.map(() => 'connect-src'));
    });
  },

  // At a desktop's sizes and a phone's, after every line of a walk over every screen: the
  // newest screen's last line, the key pad and the line box in the window; text of 12 px at
  // least; at the phone's width, every control outside the panel 44 px square at least, every
  // table inside the window, and nothing wider than it. A screenshot of each view.
  Layout() {
    test('the save\'s file chooser first, one line box and one log, for tests from outside',
      async () => {
        const page = await openPage();
        assert.deepEqual(await page.evaluate((selectors) => [
          [...document.querySelectorAll(selectors.file)].map((input) => input.id),
          document.querySelector(selectors.file).id,
          document.querySelectorAll(selectors.line).length,
          document.querySelectorAll(selectors.log).length],
        {file: FILE_INPUT, line: LINE_INPUT, log: LOG}),
        [['save-file', 'compare-file'], 'save-file', 1, 1]);
      });

    test('the page says what a save file is, as long as the core reads, and that it stays here',
      async () => {
        const page = await openPage();
        const said = (await textOf(page, '#what-a-save-is')).replace(/\s+/g, ' ');
        // The demo save is exactly as long as a save.
        const size = fs.statSync(setup.demo_save).size.toLocaleString('en');
        assert.match(said, new RegExp(`^A save file is the save RAM .*: ${size} bytes or more`));
        assert.match(said, /never leaves your browser\.$/);
      });

    // Without script the choosers, which need it, are off under the notice that says so: in a
    // copy of the page without its script, shown as a browser without script shows it, in
    // every engine; and in Chromium, whose driver can turn script off, the page itself.
    const shownControls = () => [...document.querySelectorAll('button, input, a[href]')]
      .filter((e) => !e.closest('[hidden]')).map((e) => [e.id || e.textContent, e.disabled]);
    const noticeShown = () => [...document.querySelectorAll('.noscript')]
      .filter((e) => e.getClientRects().length > 0).length;
    const pages = [['a copy without its script', (size) => openPage({...size,
      url: pathToFileURL(pageWithoutScript()).href})]];
    if (engine === 'chromium') {
      pages.push(['the page, script turned off', async (size) => {
        const page = await openPage({...size, url: 'about:blank'});
        await page.puppeteer.setJavaScriptEnabled(false);
        await page.puppeteer.goto(pageUrl(setup));
        return page;
      }]);
    }
    for (const [which, open] of pages) {
      test(`without script every control is off, under the notice: ${which}`, async () => {
        for (const [width, height] of [[1280, 800], [360, 740]]) {
          const page = await open({width, height});
          const controls = await page.evaluate(shownControls);
          assert.deepEqual(controls.map(([id]) => id), ['save-file', 'demo', 'compare-file',
            'line', 'send', 'restart', 'open-another']);
          assert.deepEqual(controls.filter(([, off]) => !off), [], `all off at ${width} px`);
          assert.equal(await page.evaluate(noticeShown), 1, 'the notice is shown');
          if (which.startsWith('a copy')) await screenshot(page, setup, `${width}-no-script`);
        }
      });
    }

    // The panel's widths, the whole and what it shows, and its longest line in columns.
    const panelWidths = (page) => page.evaluate((log) => {
      const panel = document.querySelector(log);
      return {scroll: panel.scrollWidth, client: panel.clientWidth,
        font: parseFloat(getComputedStyle(panel).fontSize),
        longest: Math.max(...panel.textContent.split('\n').map((row) => row.length))};
    }, LOG);

    // At a phone's width the screens are laid out for the columns that fit the panel, as the
    // program lays them out for a terminal of that width, and nothing in the panel scrolls
    // sideways on any screen.
    test('at 360x740 every screen is laid out for the panel\'s columns and fits it', async (t) => {
      const page = await openPage({width: 360, height: 740});
      await page.chooseFile(setup.demo_save);
      const columns = await pageColumns(page);
      assert.ok(columns >= 40 && columns < 80, `the panel has ${columns} columns`);
      const lines = [];
      const seen = [];
      const fits = async (view) => {
        await expectLog(page, await nativeShows(setup.demo_save, lines, page),
          `${view} at ${columns} columns`);
        const widths = await panelWidths(page);
        seen.push(`${view} ${widths.scroll}/${widths.client}` +
          (seen.length === 0 ? ` (text of ${widths.font} px)` : ''));
        assert.ok(widths.scroll <= widths.client,
          `${view}: the panel is ${widths.scroll} px wide inside, ${widths.client} px shown`);
        assert.ok(widths.font >= 12, `${view}: the panel's text of ${widths.font} px`);
        assert.ok(widths.longest <= columns, `${view}: a line of ${widths.longest} columns`);
      };
      await fits('main-menu');
      for (const [line, view] of everyScreenSteps()) {
        await typeLine(page, line);
        lines.push(line);
        if (view) await fits(view);
      }
      t.diagnostic(`${columns} columns; the panel's scrollWidth/clientWidth: ${seen.join(', ')}`);
      await noErrors(page);
    });

    // A resize or a turn lays the screens shown out again, from the lines sent, for the
    // panel's new columns; the next screens follow them.
    test('a window resized from 1280 to 360 px lays the screens out again, and back', async () => {
      const page = await openWith(setup.demo_save, {width: 1280, height: 800});
      assert.equal(await pageColumns(page), 0, 'no limit at 1280 px');
      const lines = ['1', '1', '2'];
      for (const line of lines) await typeLine(page, line);
      const unlimited = outputAsText(await nativeShows(setup.demo_save, lines));
      await expectLog(page, unlimited, 'the stats as the program writes them');
      const columnsAre = (wanted) => page.waitFor((log, want) =>
        (document.querySelector(log).dataset.columns === '0') === want, LOG, wanted);
      await page.resize(360, 740);
      await columnsAre(false);
      const columns = await pageColumns(page);
      assert.ok(columns >= 40 && columns < 80, `the panel has ${columns} columns at 360 px`);
      const laidOut = outputAsText(await nativeShows(setup.demo_save, lines, page));
      assert.notEqual(laidOut, unlimited, `the stats break at ${columns} columns`);
      await expectLog(page, laidOut, `the stats at ${columns} columns`);
      assert.deepEqual(await echoes(page), lines.map((line) => `${line}\n`), 'the lines sent');
      const widths = await panelWidths(page);
      assert.ok(widths.scroll <= widths.client, `the panel is ${widths.scroll} px wide inside`);
      lines.push('', '6', '', '1', '5', '6');
      for (const line of lines.slice(3)) await typeLine(page, line);
      await expectLog(page, await nativeShows(setup.demo_save, lines, page),
        `the checksum mismatch at ${columns} columns`);
      await page.resize(1280, 800);
      await columnsAre(true);
      await expectLog(page, await nativeShows(setup.demo_save, lines), 'as they are again');
      await noErrors(page);
    });

    const sizes = engine === 'chromium'
      ? [[1280, 800], [1366, 768], [360, 740, {touch: true}]]
      : [[1280, 800], [360, 740]];
    for (const [width, height, {touch = false} = {}] of sizes) {
      test(`the page at ${width}x${height}${touch ? ', touch' : ''}`, async () => {
        const page = await openPage({width, height, touch});
        const views = [];
        const look = async (view) => {
          if (width !== 1366) await screenshot(page, setup, `${width}-${view}`);
        };
        const check = async (after, {screens = true} = {}) => {
          const seen = await page.evaluate(measureLayout, {log: LOG, line: LINE_INPUT});
          views.push([after, seen]);
          const where = `${width}x${height} after ${after}`;
          if (screens) {
            for (const part of ['lastLine', 'keys', 'line']) {
              const box = seen[part];
              assert.ok(box.top >= 0 && box.bottom <= seen.height,
                `${where}: the ${part} from ${box.top} to ${box.bottom} px in ${seen.height} px`);
            }
          }
          assert.ok(seen.smallestText.size >= 12,
            `${where}: text of ${seen.smallestText.size} px (${seen.smallestText.what})`);
          assert.ok(seen.pageWidth <= seen.width,
            `${where}: the page is ${seen.pageWidth} px wide`);
          if (width <= 400) {
            for (const control of seen.controls) {
              assert.ok(control.width >= 44 && control.height >= 44,
                `${where}: ${control.what} is ${control.width}x${control.height} px`);
            }
            for (const table of seen.tables) {
              assert.ok(table.right <= seen.width,
                `${where}: ${table.what} ends at ${table.right}`);
            }
          }
        };
        await check('loading', {screens: false});
        await look('no-save');
        await page.chooseFile(setup.demo_save);
        await expectLog(page, await nativeShows(setup.demo_save, [], page));
        await waitForOverview(page);
        await check('opening the save', {screens: false});
        await look('overview');
        // The way to the screens, under the line that says what was opened, both in view; it
        // brings the screens into view, which on a phone start far below, under the overview.
        assert.deepEqual(await page.evaluate(() => {
          const status = document.querySelector('#file-status').getBoundingClientRect();
          const way = document.querySelector('#go-to-screens a').getBoundingClientRect();
          return [Math.round(status.top) >= 0, way.top >= status.bottom,
            Math.round(way.bottom) <= innerHeight];
        }), [true, true, true], 'what was opened and the way to the screens are in view');
        await page.click('#go-to-screens a');
        await check('going to the screens');
        await look('screens');
        await page.click('#files > li:nth-child(5) button');
        await check('choosing file 5', {screens: false});
        await look('file-details');
        await page.click('#files > li:nth-child(1) .file-open');
        await check('opening file 1 in the screens');
        await look('main-menu');
        for (const [line, view] of everyScreenSteps()) {
          await typeLine(page, line);
          await check(JSON.stringify(line));
          if (view) await look(view);
        }
        // The sixty-column rule of a page on one line, cut to the panel's columns.
        await page.click('#restart');
        await typeLine(page, '4');
        const rule = Math.min(60, (await pageColumns(page)) || 60);
        assert.equal(await page.evaluate((log, length) => {
          const text = [...document.querySelector(log).querySelectorAll('.screen')].at(-1)
            .firstChild;
          const range = document.createRange();
          const at = text.data.indexOf(`\n${'-'.repeat(length)}\n`) + 1;
          range.setStart(text, at);
          range.setEnd(text, at + length);
          // WebKit adds an empty box where the line before ends.
          return at < 1 ? -1 : [...range.getClientRects()].filter((r) => r.width > 0).length;
        }, LOG, rule), 1, `the rule of ${rule} columns stays on one line`);
        for (const [input, view] of [['sessions/seed-save-short', 'short-file'],
          ['sessions/seed-all-slots-empty', 'no-file-in-use']]) {
          await page.chooseFile(saveFromFuzzInput(input, `${view}.sav`));
          await page.waitFor(() => document.querySelector('#overview-status').textContent
            .includes('right file'));
          await check(view, {screens: false});
          await look(view);
        }
        fs.writeFileSync(path.join(dir, `layout-${width}x${height}.json`),
          JSON.stringify(views, null, 1));
      });
    }
  },

  // axe-core's WCAG 2.0 and 2.1 rules, levels A and AA, in every view at a phone's width and a
  // desktop's, and on the page without script.
  Accessibility() {
    const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
    const axeSource = fs.readFileSync(path.join(setup.node_modules, 'axe-core', 'axe.min.js'),
      'utf8');
    const violations = async (page) => {
      if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
        await page.injectScript(axeSource);
      }
      // A contrast that axe cannot work out, as over a gradient, counts as a violation too; but
      // not one of text that WebKit's hit test finds "partially obscured" by its own container,
      // under the empty end of a block.
      return page.evaluate(async (tags) => {
        const result = await window.axe.run(document, {runOnly: {type: 'tag', values: tags},
          resultTypes: ['violations', 'incomplete']});
        const unsure = result.incomplete.filter((found) => found.id === 'color-contrast')
          .map((found) => ({...found, nodes: found.nodes.filter((node) => !node.any.some(
            (check) => check.data?.messageKey === 'elmPartiallyObscured'))}))
          .filter((found) => found.nodes.length > 0);
        return [...result.violations, ...unsure].map((found) => `${found.id} (${found.help}): ` +
          found.nodes.map((node) => `${node.target.join(' ')} ` +
            [...node.any, ...node.all].map((check) => check.message).join('; ')).join(', '));
      }, TAGS);
    };
    for (const [width, height] of [[360, 740], [1280, 800]]) {
      test(`no violation without script at ${width}x${height}`, async () => {
        const page = await openPage({width, height, url: pathToFileURL(pageWithoutScript())
          .href});
        assert.deepEqual(await violations(page), []);
      });
    }
    // The dark scheme, which only Chromium's driver can ask for, at the phone's width.
    for (const [width, height] of [[360, 740], [1280, 800]]) {
      for (const scheme of engine === 'chromium' && width === 360 ? ['light', 'dark'] : ['light']) {
        test(`no violation in any view at ${width}x${height}, ${scheme}`, async () => {
          const page = await openPage({width, height});
          if (scheme === 'dark') {
            await page.puppeteer.emulateMediaFeatures([{name: 'prefers-color-scheme',
              value: 'dark'}]);
          }
          const found = {};
          const view = async (name) => {
            const seen = await violations(page);
            if (seen.length > 0) found[name] = seen;
          };
          await view('no save');
          await page.chooseFile(setup.demo_save);
          await expectLog(page, await nativeShows(setup.demo_save, [], page));
          await waitForOverview(page);
          await view('the overview and the main menu');
          await page.click('#files > li:nth-child(5) button');
          await view('the details of file 5');
          const playedOn = path.join(dir, 'played.sav');
          fs.writeFileSync(playedOn, playedOnSave());
          for (const [compared, name, drawn] of [[playedOn, 'a comparison', 'changed.'],
            [saveFromFuzzInput('sessions/seed-save-short', 'short.sav'),
              'a comparison with a file too short', 'cannot be compared:']]) {
            await page.chooseFile(compared, {input: '#compare-file'});
            await page.waitFor((said) => document.querySelector('#comparison-status')
              .textContent.includes(said), drawn);
            await view(name);
          }
          for (const [line, name] of everyScreenSteps()) {
            await typeLine(page, line);
            if (name) await view(name);
          }
          for (const [input, name] of [['sessions/seed-save-short', 'a file too short'],
            ['sessions/seed-all-slots-empty', 'no file in use']]) {
            await page.chooseFile(saveFromFuzzInput(input, `${name.replace(/ /g, '-')}.sav`));
            await page.waitFor(() => document.querySelector('#overview-status').textContent
              .includes('right file'));
            await view(name);
          }
          // Several saves: their list, the chart and its table, each number in turn.
          const several = [setup.demo_save, playedOn,
            saveFromFuzzInput('sessions/seed-save-short', 'short.sav')];
          await page.chooseFile(several);
          await page.waitFor(() => document.querySelectorAll('#saves > li').length === 3);
          await waitForOverview(page);
          await view('several saves');
          for (const measure of [1, 2]) {
            await page.evaluate((at) => {
              const select = document.querySelector('#chart-measure');
              select.value = String(at);
              select.dispatchEvent(new Event('change'));
            }, measure);
            await view(`the chart of measure ${measure}`);
          }
          assert.deepEqual(found, {});
        });
      }
    }
  },
};

// Measured in the page: the window, the newest screen's last line (the log's last character
// that is not white space, the echoes left out), the key pad and the line box, the smallest
// text shown, every control outside the log and every table.
function measureLayout(selectors) {
  const box = (rect) => ({top: Math.round(rect.top), bottom: Math.round(rect.bottom),
    right: Math.round(rect.right)});
  const describe = (e) => e.tagName.toLowerCase() + (e.id ? `#${e.id}` : '') +
    (e.className && typeof e.className === 'string' ? `.${e.className.split(' ').join('.')}` : '') +
    (e.textContent.trim() ? ` "${e.textContent.trim().slice(0, 30)}"` : '');
  const log = document.querySelector(selectors.log);
  let last = null;
  const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.search(/\S\s*$/);
    if (at >= 0 && !node.parentElement.closest('[data-sent]')) last = [node, at];
  }
  let lastLine = {top: 0, bottom: 0};
  if (last) {
    const range = document.createRange();
    range.setStart(last[0], last[1]);
    range.setEnd(last[0], last[1] + 1);
    lastLine = box(range.getBoundingClientRect());
  }
  const shown = [...document.body.querySelectorAll('*')].filter((e) =>
    e.getClientRects().length > 0 && !e.closest('[hidden], noscript, script, style'));
  let smallestText = {size: Infinity, what: ''};
  for (const e of shown) {
    if (![...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim())) continue;
    const size = parseFloat(getComputedStyle(e).fontSize);
    if (size < smallestText.size) smallestText = {size, what: describe(e)};
  }
  return {
    width: document.documentElement.clientWidth,
    height: document.documentElement.clientHeight,
    pageWidth: document.documentElement.scrollWidth,
    pageHeight: document.documentElement.scrollHeight,
    scrolled: Math.round(window.scrollY),
    lastLine,
    keys: box(document.querySelector('#keys').getBoundingClientRect()),
    line: box(document.querySelector(selectors.line).getBoundingClientRect()),
    smallestText,
    // A text that a script focuses but Tab never reaches (tabindex -1) is no control.
    controls: shown.filter((e) => e.matches('button, input, select, textarea, a[href], ' +
      '[tabindex]:not([tabindex="-1"])') && !e.closest(selectors.log)).map((e) => {
      const rect = e.getBoundingClientRect();
      return {what: describe(e), width: Math.round(rect.width * 10) / 10,
        height: Math.round(rect.height * 10) / 10};
    }),
    tables: shown.filter((e) => e.tagName === 'TABLE').map((e) => ({what: describe(e),
      right: Math.round(e.getBoundingClientRect().right)})),
  };
}

if (!(group in groups)) {
  console.error(`page_test: no group ${group}; the groups are ${Object.keys(groups).join(', ')}`);
  process.exit(2);
}
groups[group]();
