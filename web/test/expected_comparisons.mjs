// What the page must show when the open save is compared with another, written out by hand for
// each pair that the page's tests compare, so that the page is checked against its wording and
// not against a copy of its code. The saves, which page_test.mjs makes: the demo save, the demo
// save played on as the comparison's kept fuzz input makes it, the demo save with 24 bytes
// changed near its end in its eighth file, a copy of the demo save, and the demo save's first
// 3,000 bytes, twice. Above each pair that differs, the --diff text that the program writes for it.
//
// For each pair, keyed "OLD NEW": the program's status, the line that sums it up (for a save that
// cannot be loaded, the line before the program's own lines for it), and a section for each pair
// of files that differ and one for the header: its heading, each change as its label, its values
// (or null) and what it lists, the line said when no field changed (or null), the heads of the
// columns of its table of bytes, and each run of bytes as its offsets, in hexadecimal as the
// program's text writes them, and each side's bytes in hexadecimal. Each heading and label is the
// program's, as its text above the pair has it.

// The heads of the columns of a table of bytes: a file's runs, and the header's.
const FILE_HEADS = ['In the file', 'In the save', 'Old', 'New'];
const HEADER_HEADS = ['In the save', 'Old', 'New'];

// demo.sav against played.sav:
//   File 1: MIRA
//     Elapsed time: 07:48:17 -> 07:53:17
//     Level: 42 -> 43
//     STR Base: 98 -> 99
//     Armor: Dark Armor -> Unknown (200)
//     DSS cards: + Mandragora
//     Items: Potion 9 -> 8
//     Relics: + Kick Boots, - Dash Boots
//     Checksum: stored 242 -> 28, calculated 242 -> 28, matches
//     Other bytes: at 0x07 in the file (0x17 in the save): 00 -> c0
//     Other bytes: at 0x14-0x15 in the file (0x24-0x25 in the save): 00 00 -> 07 08
//     Other bytes: at 0x30c in the file (0x31c in the save): 01 -> 02
//     Other bytes: at 0x384 in the file (0x394 in the save): 00 -> 04
//   File 2: TOBIAS -> no file
//   File 3: no file -> WREN
//   File 8: no file
//     Other bytes: at 0x64 in the file (0x1b24 in the save): 00 -> 01
//   Header: at 0x03 in the save: 00 -> ff
const PLAYED_ON = {
  status: 1,
  summary: 'From demo.sav to played.sav, 4 files and the header changed.',
  sections: [
    {heading: 'File 1: MIRA',
      changes: [
        ['Elapsed time', '07:48:17 -> 07:53:17', []],
        ['Level', '42 -> 43', []],
        ['STR Base', '98 -> 99', []],
        ['Armor', 'Dark Armor -> Unknown (200)', []],
        ['DSS cards', null, ['+ Mandragora']],
        ['Items', null, ['Potion 9 -> 8']],
        ['Relics', null, ['+ Kick Boots', '- Dash Boots']],
        ['Checksum', 'stored 242 -> 28, calculated 242 -> 28, matches', []],
      ],
      note: null,
      heads: FILE_HEADS,
      rows: [['0x07', '0x17', '00', 'c0'], ['0x14', '0x24', '0000', '0708'],
        ['0x30c', '0x31c', '01', '02'], ['0x384', '0x394', '00', '04']]},
    {heading: 'File 2: TOBIAS -> no file', changes: [], note: null, heads: [], rows: []},
    {heading: 'File 3: no file -> WREN', changes: [], note: null, heads: [], rows: []},
    {heading: 'File 8: no file', changes: [], note: 'No field changed.', heads: FILE_HEADS,
      rows: [['0x64', '0x1b24', '00', '01']]},
    {heading: 'Header', changes: [], note: null, heads: HEADER_HEADS,
      rows: [['0x03', '00', 'ff']]},
  ],
};

// The same two the other way round: every change reversed, and what was gained lost.
const PLAYED_ON_REVERSED = {
  status: 1,
  summary: 'From played.sav to demo.sav, 4 files and the header changed.',
  sections: [
    {heading: 'File 1: MIRA',
      changes: [
        ['Elapsed time', '07:53:17 -> 07:48:17', []],
        ['Level', '43 -> 42', []],
        ['STR Base', '99 -> 98', []],
        ['Armor', 'Unknown (200) -> Dark Armor', []],
        ['DSS cards', null, ['- Mandragora']],
        ['Items', null, ['Potion 8 -> 9']],
        ['Relics', null, ['+ Dash Boots', '- Kick Boots']],
        ['Checksum', 'stored 28 -> 242, calculated 28 -> 242, matches', []],
      ],
      note: null,
      heads: FILE_HEADS,
      rows: [['0x07', '0x17', 'c0', '00'], ['0x14', '0x24', '0708', '0000'],
        ['0x30c', '0x31c', '02', '01'], ['0x384', '0x394', '04', '00']]},
    {heading: 'File 2: no file -> TOBIAS', changes: [], note: null, heads: [], rows: []},
    {heading: 'File 3: WREN -> no file', changes: [], note: null, heads: [], rows: []},
    {heading: 'File 8: no file', changes: [], note: 'No field changed.', heads: FILE_HEADS,
      rows: [['0x64', '0x1b24', '01', '00']]},
    {heading: 'Header', changes: [], note: null, heads: HEADER_HEADS,
      rows: [['0x03', 'ff', '00']]},
  ],
};

// demo.sav against long.sav:
//   File 8: no file
//     Other bytes: at 0x3a8-0x3bf in the file (0x1e68-0x1e7f in the save):
//       0x3a8: 00 00 00 00 00 00 00 00 -> 10 11 12 13 14 15 16 17
//       0x3b0: 00 00 00 00 00 00 00 00 -> 18 19 1a 1b 1c 1d 1e 1f
//       0x3b8: 00 00 00 00 00 00 00 00 -> 20 21 22 23 24 25 26 27
const LONG_RUN = {
  status: 1,
  summary: 'From demo.sav to long.sav, 1 file changed.',
  sections: [
    {heading: 'File 8: no file', changes: [], note: 'No field changed.', heads: FILE_HEADS,
      rows: [['0x3a8', '0x1e68', '000000000000000000000000000000000000000000000000',
        '101112131415161718191a1b1c1d1e1f2021222324252627']]},
  ],
};

export const EXPECTED_COMPARISONS = {
  'demo.sav played.sav': PLAYED_ON,
  'played.sav demo.sav': PLAYED_ON_REVERSED,
  'demo.sav long.sav': LONG_RUN,
  // Nothing differs.
  'demo.sav demo-copy.sav': {status: 0,
    summary: 'Nothing differs: demo-copy.sav holds the same save as demo.sav.', sections: []},
  // The program's own lines for each save that cannot be loaded follow this line.
  'demo.sav short.sav': {status: 2, summary: 'demo.sav and short.sav cannot be compared:',
    sections: []},
};
