// What the page must show when the open save is compared with another, written out by hand for
// each pair that the page's tests compare, so that the page is checked against its wording and
// not against a copy of its code. The saves, which page_test.mjs makes: the demo save, the demo
// save played on as the comparison's kept fuzz input makes it, the demo save with 24 bytes
// changed near its end in its eighth file, a copy of the demo save, and the demo save's first
// 3,000 bytes, twice. Above each pair that differs, the --diff text that the program writes for it.
//
// For each pair, keyed "OLD NEW": the program's status, the line that sums it up (for a save that
// cannot be loaded, the line before the program's own lines for it), and a section for each pair
// of files that differ and one for the header: its heading, each change as its field, its values
// (or null) and what it lists, the line said when no field changed (or null), and each run of
// bytes as its offsets and each side's bytes in hexadecimal.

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
//     Other bytes: slot 7 (file 23): 00 -> c0
//     Other bytes: slot 20-21 (file 36-37): 00 00 -> 07 08
//     Other bytes: slot 780 (file 796): 01 -> 02
//     Other bytes: slot 900 (file 916): 00 -> 04
//   File 2: TOBIAS -> no file
//   File 3: no file -> WREN
//   File 8: no file
//     Other bytes: slot 100 (file 6948): 00 -> 01
//   Header: file 3: 00 -> ff
const PLAYED_ON = {
  status: 1,
  summary: 'From demo.sav to played.sav, 4 files and the header changed.',
  sections: [
    {heading: 'File 1',
      changes: [
        ['play_time', '07:48:17 → 07:53:17', []],
        ['level', '42 → 43', []],
        ['stats.base.STR', '98 → 99', []],
        ['equipment.armor', 'Dark Armor → Unknown (200)', []],
        ['dss_cards', null, ['gained: Mandragora']],
        ['items', null, ['Potion: 9 → 8']],
        ['relics', null, ['gained: Kick Boots', 'lost: Dash Boots']],
        ['checksum', 'stored 242 → 28, calculated 242 → 28, matches', []],
      ],
      note: null,
      rows: [[7, 23, 23, '00', 'c0'], [20, 36, 36, '0000', '0708'], [780, 796, 796, '01', '02'],
        [900, 916, 916, '00', '04']]},
    {heading: 'File 2', changes: [['in_use', 'in use → not in use', []],
      ['name', 'TOBIAS → no file', []]], note: null, rows: []},
    {heading: 'File 3', changes: [['in_use', 'not in use → in use', []],
      ['name', 'no file → WREN', []]], note: null, rows: []},
    {heading: 'File 8', changes: [], note: 'No field changed.',
      rows: [[100, 6948, 6948, '00', '01']]},
    {heading: 'Header', changes: [], note: null, rows: [[3, '00', 'ff']]},
  ],
};

// The same two the other way round: every change reversed, and what was gained lost.
const PLAYED_ON_REVERSED = {
  status: 1,
  summary: 'From played.sav to demo.sav, 4 files and the header changed.',
  sections: [
    {heading: 'File 1',
      changes: [
        ['play_time', '07:53:17 → 07:48:17', []],
        ['level', '43 → 42', []],
        ['stats.base.STR', '99 → 98', []],
        ['equipment.armor', 'Unknown (200) → Dark Armor', []],
        ['dss_cards', null, ['lost: Mandragora']],
        ['items', null, ['Potion: 8 → 9']],
        ['relics', null, ['gained: Dash Boots', 'lost: Kick Boots']],
        ['checksum', 'stored 28 → 242, calculated 28 → 242, matches', []],
      ],
      note: null,
      rows: [[7, 23, 23, 'c0', '00'], [20, 36, 36, '0708', '0000'], [780, 796, 796, '02', '01'],
        [900, 916, 916, '04', '00']]},
    {heading: 'File 2', changes: [['in_use', 'not in use → in use', []],
      ['name', 'no file → TOBIAS', []]], note: null, rows: []},
    {heading: 'File 3', changes: [['in_use', 'in use → not in use', []],
      ['name', 'WREN → no file', []]], note: null, rows: []},
    {heading: 'File 8', changes: [], note: 'No field changed.',
      rows: [[100, 6948, 6948, '01', '00']]},
    {heading: 'Header', changes: [], note: null, rows: [[3, 'ff', '00']]},
  ],
};

// demo.sav against long.sav:
//   File 8: no file
//     Other bytes: slot 936-959 (file 7784-7807):
//       936: 00 00 00 00 00 00 00 00 -> 10 11 12 13 14 15 16 17
//       944: 00 00 00 00 00 00 00 00 -> 18 19 1a 1b 1c 1d 1e 1f
//       952: 00 00 00 00 00 00 00 00 -> 20 21 22 23 24 25 26 27
const LONG_RUN = {
  status: 1,
  summary: 'From demo.sav to long.sav, 1 file changed.',
  sections: [
    {heading: 'File 8', changes: [], note: 'No field changed.',
      rows: [[936, 7784, 7784, '000000000000000000000000000000000000000000000000',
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
