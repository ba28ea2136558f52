// Input and files: a save chosen, dropped or made as the demo, opened in the core; and what the
// page's controls and the line box do.

// Whether the player's last act was a key's rather than a pointer's; a modifier alone is none.
let keyboardLast = false;
document.addEventListener('keydown', (event) => {
  if (!['Shift', 'Control', 'Alt', 'AltGraph', 'Meta'].includes(event.key)) keyboardLast = true;
}, {capture: true});
document.addEventListener('pointerdown', () => { keyboardLast = false; }, {capture: true});

// Where the keyboard goes once a save is open, told when it is chosen: to the screens, brought
// into view with it, for a player at the keyboard or one already in the screens. Otherwise it
// goes to the line that says what was opened, under the control used: Space and the arrow keys
// go on scrolling the page, and no key acts on a control out of view. A finger's save goes
// there too, which keeps the touch keyboard down.
const keyboardToScreens = () => !coarsePointer.matches &&
  (keyboardLast || screensSection.contains(document.activeElement));

// Hands a save's first bytes to the core and opens it: `size` is the whole file's. A file that
// is not a save leaves nothing to compare and no session to start again. With `stay`, the
// keyboard and the window stay where they are, on the control in the list of saves that opened
// it; the status line says what was opened all the same.
function openSave(bytes, name, size, described, toScreens, stay = false) {
  core.setSave(bytes, name);
  saveName = name;
  shownSaveName = core.safeText(name);
  saveSize = size;
  fileStatus.textContent = described(shownSaveName);
  clearComparison();
  overview.hidden = true;
  overviewStatus.textContent = 'Reading the eight files…';
  startSession([], {focus: false});
  compareInput.disabled = !saveOpen;
  compareHint.textContent = saveOpen
    ? `What changed from ${shownSaveName} to the save you choose here: each field, then every ` +
      'other byte.'
    : `Open a save first: the inspector could not read ${shownSaveName} as a save.`;
  goToScreensLine.hidden = false;
  if (toScreens) {
    focusSession();
    goToScreens();
  } else if (!stay) {
    fileStatus.focus({preventScroll: true});
  }
  // The first screen is drawn first; the overview, which takes longer to lay out, after it.
  const ticket = opening;
  const later = () => {
    if (ticket !== opening) return;  // another file has been opened since
    showOverview();
    markOverflow();
    if (toScreens) {
      goToScreens();  // the overview drawn above them may have moved them down
      return;
    }
    if (stay) return;
    // What was opened, the way to the screens and the files in view, on a window too short to
    // show the files under the chooser.
    const files = overview.hidden ? overviewStatus : fileList;
    bringUp(fileStatus, files);
  };
  if (document.hidden) setTimeout(later);
  else requestAnimationFrame(() => setTimeout(later));
}

// The part of a chosen file that a save holds: all that the core reads of it.
const saveBytesOf = async (file) =>
  new Uint8Array(await file.slice(0, core.saveFileSize).arrayBuffer());

// Scrolls `heading` to the top when `shown`, what it leads to, starts low in a short window.
function bringUp(heading, shown) {
  if (shown.getBoundingClientRect().top > window.innerHeight * 0.75) {
    heading.scrollIntoView({block: 'start', behavior: 'instant'});
  }
}

// What the status line says of a file read: its size, and how much of it was read.
const readDescription = (bytes, size) => (shown) => (bytes.length === size
  ? `${shown}: ${count(size)} bytes, read in this browser.`
  : `${shown}: ${count(size)} bytes, of which the first ${count(bytes.length)}, ` +
    'all that a save holds, were read in this browser.');

// Reads no more of each file than the core reads of a save, so that a file of any size opens
// in the same time and memory and the session is the one the program has on the whole file.
// Its name is shown as the program's standard error quotes it. Of several files, the first
// opens, and the list of saves offers the others.
async function openFiles(fileList, toScreens) {
  const files = [...fileList];  // the chooser's list changes with its next choice
  const ticket = ++opening;
  try {
    core = await coreReady;
  } catch {
    return;  // the page already says that the inspector could not start
  }
  const names = files.map((file) => core.safeText(file.name));
  fileStatus.textContent = files.length === 1 ? `Reading ${names[0]}…`
    : `Reading ${count(files.length)} saves…`;
  const chosen = [];
  try {
    // One after another, so that no more than one file's read is under way at a time.
    for (const file of files) {
      const bytes = await saveBytesOf(file);
      if (ticket !== opening) return;
      chosen.push({name: file.name, shown: names[chosen.length], size: file.size, bytes});
    }
  } catch (failure) {
    if (ticket === opening) {
      fileStatus.textContent = `Could not read ${names[chosen.length]}: ${failure}`;
    }
    return;
  }
  saves = chosen;
  showSaves();
  openChosen(0, toScreens);
}

// Opens the chosen save of those chosen together, as the only one would open.
function openChosen(index, toScreens, stay = false) {
  openIndex = index;
  const {name, size, bytes} = saves[index];
  const described = readDescription(bytes, size);
  openSave(bytes, name, size, saves.length === 1 ? described
    : (shown) => `Save ${index + 1} of ${saves.length}, ${described(shown)}`, toScreens, stay);
  markOpenSave();
}

async function openDemo(toScreens) {
  const ticket = ++opening;
  try {
    core = await coreReady;
  } catch {
    return;
  }
  if (ticket !== opening) return;
  try {
    const bytes = core.demoSave();
    saves = [{name: 'demo.sav', shown: 'demo.sav', size: bytes.length, bytes}];
    openIndex = 0;
    showSaves();
    openSave(bytes, 'demo.sav', bytes.length, () => 'The demo save: three files in use, ' +
      'made up and written by the inspector itself. Open your own save file above to see it.',
    toScreens);
  } catch (failure) {
    fileStatus.textContent = `Could not make the demo save: ${failure}`;
  }
}

fileInput.addEventListener('change', () => {
  if (fileInput.files.length > 0) openFiles(fileInput.files, keyboardToScreens());
});
demoButton.addEventListener('click', () => openDemo(keyboardToScreens()));
compareInput.addEventListener('change', () => {
  if (compareInput.files.length > 0) compareWith(compareInput.files[0]);
});
panel.addEventListener('scroll', markOverflow, {passive: true});
window.addEventListener('resize', markOverflow, {passive: true});
// The panel's columns before the first screen, and again whenever its width changes: a window
// resized or turned, a scroll bar that comes or goes, a zoom.
measureColumns();
new ResizeObserver(() => {
  if (panel.clientWidth !== measuredWidth) scheduleLayOut();
}).observe(panel);
openAnother.addEventListener('click', () => fileInput.click());
goToScreensLine.querySelector('a').addEventListener('click', (event) => {
  event.preventDefault();
  goToScreens();
  focusSession();
});
// Text that would make the line longer than any line that may be sent is not put in (a paste
// above all): a box holding megabytes takes the browser seconds to lay out. A string's UTF-8
// is never shorter than the string; sendLine holds the line to its exact UTF-8 length.
line.addEventListener('beforeinput', (event) => {
  if (!event.inputType.startsWith('insert')) return;  // a deletion only ever shortens it
  const added = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
  const kept = line.value.length - (line.selectionEnd - line.selectionStart);
  if (kept + added.length > LINE_LIMIT) {
    event.preventDefault();
    lineStatus.textContent = 'That text was not put in the line: a line holds at most ' +
      `${LINE_LIMIT / 1024} KiB.`;
  }
});
line.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || event.isComposing) return;
  event.preventDefault();
  const text = line.value;
  line.value = '';
  sendLine(text);
});
send.addEventListener('click', () => {
  const text = line.value;
  line.value = '';
  sendLine(text);
  focusLine();
});
restart.addEventListener('click', () => {
  if (!core || !saveOpen) return;
  startSession();
  bringIntoView();
});

// Files dropped anywhere on the page open as the chooser's would.
let dragDepth = 0;
document.addEventListener('dragenter', (event) => {
  event.preventDefault();
  dragDepth += 1;
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) document.body.classList.remove('dragging');
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  document.body.classList.remove('dragging');
  const files = event.dataTransfer.files;
  keyboardLast = false;  // a drag from outside the page shows no pointer to it
  if (files.length > 0) openFiles(files, keyboardToScreens());
});

// The choosers, which do nothing without this script, are off until it runs; they go off again
// when the inspector cannot start.
const openers = [fileInput, demoButton, openAnother];
for (const opener of openers) opener.disabled = false;
coreReady.catch((failure) => {
  for (const opener of openers) opener.disabled = true;
  fileStatus.textContent = `The inspector could not start in this browser: ${failure}`;
});
