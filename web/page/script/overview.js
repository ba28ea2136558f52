// The overview, drawn from the JSON dump and the core's details of each file, and the dump saved
// as a file.

const signed = (value) => (value < 0 ? String(value) : `+${value}`);
// An item's bonuses, as its page lists them, the stats named and ordered as the core's `labels`
// (its details) give them.
const bonuses = (item, labels) =>
  `${labels.stats.map((stat) => `${stat} ${signed(item[stat])}`).join(', ')}, ` +
  `rarity ${item.rarity}`;

// Label and value pairs, as a list that wraps to the window.
function facts(pairs, className = 'facts') {
  const list = element('dl', undefined, className);
  for (const [label, value] of pairs) {
    const pair = element('div');
    pair.append(element('dt', label), element('dd', String(value)));
    list.append(pair);
  }
  return list;
}

// A card's, an item's or a relic's name with what the catalogue says of it.
function entry(name, description, extra) {
  const made = element('li');
  made.append(element('span', name, 'entry-name'));
  if (extra) made.append(' ', element('span', extra, 'entry-extra'));
  made.append(element('span', description, 'description'));
  return made;
}

function entries(items) {
  if (items.length === 0) return element('p', 'None');
  const list = element('ul', undefined, 'entries');
  list.append(...items);
  return list;
}

function showOverview() {
  fileList.replaceChildren();
  fileDetails.replaceChildren();
  const run = core.runJsonDump();
  if (run.status !== 0) {
    dump = null;
    overview.hidden = true;
    overviewStatus.textContent = saveSize < core.saveFileSize
      ? `This file is too short to be a save: it is ${count(saveSize)} bytes long, and a ` +
        `save file is ${count(core.saveFileSize)} bytes. Is it the right file?`
      : `No overview: ${decoder.decode(core.error()).trimEnd()}`;
    return;
  }
  dump = core.output();
  const slots = JSON.parse(decoder.decode(dump)).slots;
  const {labels, slots: details} = core.runDetails();
  const inUse = slots.filter((slot) => slot.in_use);
  overviewStatus.textContent = inUse.length === 0
    ? 'No file in this save is in use: is it the right file?'
    : `${shownSaveName}: ${inUse.length} of 8 files in use. Choose one for its details.`;
  overview.hidden = false;
  const choosers = [];
  for (const slot of slots) {
    const item = element('li', undefined, slot.in_use ? 'file' : 'file empty');
    fileList.append(item);
    if (!slot.in_use) {
      item.append(element('span', `File ${slot.file}`, 'file-number'), ' ',
        element('span', 'no file', 'file-none'));
      continue;
    }
    const choose = element('button', `File ${slot.file}: ${shownName(slot.name)}`, 'file-choose');
    choose.type = 'button';
    choose.setAttribute('aria-pressed', 'false');
    choose.addEventListener('click', () => {
      for (const other of choosers) other.setAttribute('aria-pressed', String(other === choose));
      showDetails(slot, details[slot.file - 1], labels);
      fileDetails.scrollIntoView({block: 'nearest', behavior: 'instant'});
    });
    choosers.push(choose);
    const matches = slot.checksum.matches;
    const open = element('button', 'Open in the screens', 'file-open');
    open.type = 'button';
    open.setAttribute('aria-label', `Open file ${slot.file} in the screens`);
    open.addEventListener('click', () => {
      startSession(['1', String(slot.file)]);
      bringIntoView();
    });
    const checksum = facts([['Level', slot.level], ['Play time', slot.play_time.text],
      ['Checksum', matches ? 'matches' : 'does not match']]);
    if (!matches) checksum.lastChild.classList.add('mismatch');
    item.append(choose, checksum, open);
  }
  if (choosers.length > 0) {
    choosers[0].setAttribute('aria-pressed', 'true');
    showDetails(inUse[0], details[inUse[0].file - 1], labels);
  }
}

// The file's details: the dump's `slot` beside the core's `detail` of it, under the core's
// `labels` for the stats, their sources and the equipment.
function showDetails(slot, detail, labels) {
  const {checksum} = slot;
  const stats = element('table', undefined, 'stats');
  stats.append(element('caption', 'Stats'));
  const head = stats.createTHead().insertRow();
  for (const heading of ['Source', ...labels.stats]) {
    const cell = element('th', heading);
    cell.scope = 'col';
    head.append(cell);
  }
  const body = stats.createTBody();
  for (const {key, label} of labels.stat_sources) {
    const row = body.insertRow();
    const source = element('th', label);
    source.scope = 'row';
    row.append(source, ...labels.stats.map((stat) =>
      element('td', String(slot.stats[key][stat]), 'number')));
  }
  const equipment = element('dl', undefined, 'equipment');
  for (const {key, label} of labels.equipment) {
    const worn = detail.equipment[key];
    const pair = element('div');
    const value = element('dd');
    value.append(element('span', slot.equipment[key].name, 'entry-name'),
      element('span', worn.description, 'description'));
    if ('rarity' in worn) value.append(element('span', bonuses(worn, labels), 'bonuses'));
    pair.append(element('dt', label), value);
    equipment.append(pair);
  }
  const items = slot.items.map((item, i) => {
    const made = entry(item.name, detail.items[i].description,
      `× ${item.count}, ${item.class}`);
    made.append(element('span', bonuses(detail.items[i], labels), 'bonuses'));
    return made;
  });
  fileDetails.replaceChildren(
    element('h3', `File ${slot.file}: ${shownName(slot.name)}`),
    part('Status', facts([['Play time', slot.play_time.text], ['Level', slot.level],
      ['Experience', slot.experience], ['HP', slot.hp], ['MP', slot.mp],
      ['Hearts', `${slot.hearts}/${slot.max_hearts}`], ['Subweapon', slot.subweapon]])),
    part(null, stats),
    part('Equipment', equipment),
    part(`DSS cards (${slot.dss_cards.length} of 20)`, entries(slot.dss_cards.map((name, i) =>
      entry(name, detail.dss_cards[i].description, `${detail.dss_cards[i].kind} card`)))),
    part(`Inventory (${slot.items.length} kinds)`, entries(items)),
    part(`Relics (${slot.relics.length} of 8)`, entries(slot.relics.map((name, i) =>
      entry(name, detail.relics[i].description)))),
    part('Checksum', element('p', `Stored ${checksum.stored}, calculated ` +
      `${checksum.calculated}: ${checksum.matches ? 'they match.' : 'they do not match; ' +
      'the game would take this file for a damaged one.'}`)));
}

download.addEventListener('click', () => {
  if (dump) offerDownload(dump, (saveName.replace(/\.[^.]*$/, '') || 'save') + '.json',
    'application/json');
});
