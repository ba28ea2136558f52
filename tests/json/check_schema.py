"""Checks the JSON dump's schema, doc/grimspire-inspect.schema.json, with python3-jsonschema.

  check_schema.py metaschema SCHEMA
      a valid draft 2020-12 schema with an $id and a title, every object it describes closed and
      requiring each of its keys
  check_schema.py dumps SCHEMA WRITER FUZZ_INPUTS
      every dump that WRITER (write-json-dumps) makes is valid, and so is each of its JSON Lines
      records, of every kind, their keys in the schema's order
  check_schema.py rejects SCHEMA WRITER
      hand-made wrong documents and records are rejected, each at the place of its fault
  check_schema.py doc SCHEMA DOC PROGRAM DEMO_SAVE
      the "The JSON dump" section of DOC (doc/json.md) names the schema's keys, and its validation
      command, run as written, prints what DOC shows

The comparison's schema, doc/grimspire-inspect-diff.schema.json, the same ways (metaschema too):

  check_schema.py shared SCHEMA DUMP_SCHEMA
      the definitions it shares with the dump's schema are the dump's, word for word
  check_schema.py comparisons SCHEMA WRITER
      every comparison that WRITER (write-comparisons) makes is valid, its keys in the schema's
      order, and together they change every field the schema names; so is each record of its
      chain, of every kind, and the refusal that ends it, and each record of its watch, of every
      kind
  check_schema.py comparison-rejects SCHEMA WRITER
      hand-made wrong comparisons, chain records and watch records are rejected, each at the
      place of its fault
  check_schema.py comparison-doc SCHEMA DOC PROGRAM DEMO_SAVE GOLDEN_TEXT
      the "The comparison" section of DOC (doc/json.md) shows the golden comparison, its JSON
      examples are valid, and its validation command, run as written, prints what DOC shows
  check_schema.py readme-comparison README GOLDEN_TEXT
      the README's example of --diff shows the golden comparison

Exit status 0 when the check passes, 1 when it fails.
"""

import copy
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

import jsonschema

DRAFT_2020_12 = "https://json-schema.org/draft/2020-12/schema"


class CheckFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def load_json(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def resolved(schema, root):
    """What `schema`'s "$ref" into root's $defs names (the schema has no other kind), or `schema`.
    What stands beside a "$ref" here only narrows a value or describes it, so it is left out."""
    while "$ref" in schema:
        reference = schema["$ref"]
        expect(reference.startswith("#/$defs/"), f"unexpected $ref {reference}")
        schema = root["$defs"][reference.removeprefix("#/$defs/")]
    return schema


def subschemas(schema, where="#"):
    """Every schema object inside `schema`, with a JSON pointer to it."""
    if not isinstance(schema, dict):
        return
    yield where, schema
    for keyword in ("properties", "$defs"):
        for name, sub in schema.get(keyword, {}).items():
            yield from subschemas(sub, f"{where}/{keyword}/{name}")
    for keyword in ("items", "if", "then", "else", "not"):
        if keyword in schema:
            yield from subschemas(schema[keyword], f"{where}/{keyword}")
    for keyword in ("prefixItems", "allOf", "anyOf", "oneOf"):
        for index, sub in enumerate(schema.get(keyword, [])):
            yield from subschemas(sub, f"{where}/{keyword}/{index}")


def check_metaschema(schema_path):
    schema = load_json(schema_path)
    expect(schema.get("$schema") == DRAFT_2020_12, f"$schema is not {DRAFT_2020_12}")
    try:
        jsonschema.Draft202012Validator.check_schema(schema)
    except jsonschema.SchemaError as error:
        raise CheckFailed(f"not a valid draft 2020-12 schema: {error}") from error
    expect(schema.get("$id", "").startswith("https://"), "the schema has no absolute $id")
    expect(schema.get("title"), "the schema has no title")
    objects = 0
    for where, sub in subschemas(schema):
        if sub.get("type") != "object":
            continue
        objects += 1
        expect(sub.get("additionalProperties") is False,
               f"{where} does not set additionalProperties to false")
        expect(sub.get("required") == list(sub.get("properties", {})),
               f"{where} does not require each of its keys, in order")
    return f"a valid draft 2020-12 schema; its {objects} objects are closed"


def load_lines(path):
    """Each line of a JSON Lines file, parsed; every line ends with a newline."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    expect(text.endswith("\n"), f"{path} does not end with a newline")
    return [json.loads(line) for line in text.split("\n")[:-1]]


def check_records(validator, schema, name, records, kinds):
    """Faults of each record of `records`, and a fault when a kind of `kinds` (its keys) is
    missing."""
    failures = []
    for index, record in enumerate(records):
        failures += faults_of(validator, schema, f"{name} line {index + 1}", record)
    found = {tuple(record) for record in records}
    for kind in kinds:
        if kind not in found:
            failures.append(f"{name} holds no record of the keys {list(kind)}")
    return failures


RECORD_KINDS = [("path", "slots"), ("path", "path_hex", "slots"), ("path", "error"),
                ("path", "path_hex", "error")]
CHAIN_KINDS = [("old_path", "new_path", "comparison"),
               ("old_path", "old_path_hex", "new_path", "comparison"),
               ("old_path", "new_path", "new_path_hex", "comparison"),
               ("old_path", "old_path_hex", "new_path", "new_path_hex", "comparison"),
               ("path", "path_hex", "error")]
WATCH_KINDS = [("time", "old_path", "new_path", "comparison"),
               ("time", "old_path", "old_path_hex", "new_path", "new_path_hex", "comparison")]


def write_dumps(writer, folder, *fuzz_inputs):
    run = subprocess.run([writer, folder, *fuzz_inputs], capture_output=True, text=True)
    expect(run.returncode == 0, f"{writer} failed ({run.returncode}): {run.stderr}")
    return run.stdout.strip()


def errors_of(validator, document):
    return sorted(validator.iter_errors(document), key=lambda error: list(error.absolute_path))


# What is wrong with `document`, named `name`: what the schema rejects, or else its keys out of
# the schema's order; nothing when it is right.
def faults_of(validator, schema, name, document):
    errors = errors_of(validator, document)
    if errors:
        return [f"{name}:\n{describe(errors)}"]
    faults = list(order_faults(document, schema, schema))
    if faults:
        return [f"{name}: keys out of the schema's order at\n  " + "\n  ".join(faults)]
    return []


def describe(errors):
    return "\n".join(f"  at /{'/'.join(map(str, e.absolute_path))}: {e.message[:300]}"
                     for e in errors)


BRANCH_VALIDATORS = {}


def branch_validator(root, branch):
    """A validator of one branch of a "oneOf" in `root`, made once."""
    key = (id(root), json.dumps(branch, sort_keys=True))
    if key not in BRANCH_VALIDATORS:
        BRANCH_VALIDATORS[key] = jsonschema.Draft202012Validator({"$defs": root["$defs"], **branch})
    return BRANCH_VALIDATORS[key]


def may_match(document, schema):
    """False when a member of `document` is none of the values the schema's "const" or "enum" for
    it allows: a quick way past most branches of a "oneOf"."""
    if not isinstance(document, dict):
        return True
    for key, sub in schema.get("properties", {}).items():
        allowed = [sub["const"]] if "const" in sub else sub.get("enum")
        if key in document and allowed is not None and document[key] not in allowed:
            return False
    return True


def order_faults(document, schema, root, where=""):
    """Where an object of a valid `document` has its keys in another order than the schema's.
    An "if" beside "properties" only narrows the object; without them, it says which schema the
    object is, as does the one branch of a "oneOf" that the object is valid against."""
    schema = resolved(schema, root)
    if "if" in schema and "properties" not in schema:
        chosen = jsonschema.Draft202012Validator(schema["if"]).is_valid(document)
        taken = "then" if chosen else "else"
        yield from order_faults(document, schema[taken], root, where)
    elif "oneOf" in schema:
        for branch in schema["oneOf"]:
            if may_match(document, resolved(branch, root)) and \
                    branch_validator(root, branch).is_valid(document):
                yield from order_faults(document, branch, root, where)
    elif isinstance(document, dict) and "properties" in schema:
        if list(document) != list(schema["properties"]):
            yield f"{where or '/'}: {list(document)}"
        for key, value in document.items():
            yield from order_faults(value, schema["properties"][key], root, f"{where}/{key}")
    elif isinstance(document, list):
        for index, value in enumerate(document):
            prefix = schema.get("prefixItems", [])
            item = prefix[index] if index < len(prefix) else schema.get("items", {})
            yield from order_faults(value, item, root, f"{where}/{index}")


def check_dumps(schema_path, writer, fuzz_inputs):
    schema = load_json(schema_path)
    validator = jsonschema.Draft202012Validator(schema)
    with tempfile.TemporaryDirectory() as folder:
        summary = write_dumps(writer, folder, fuzz_inputs)
        dumps = sorted(pathlib.Path(folder).glob("*.json"))
        names = [dump.stem for dump in dumps]
        expect({"demo", "awkward", "edges"} <= set(names), f"{writer} wrote {names}")
        expect(any(name.startswith("fuzz-") for name in names), "no dump of a fuzz input")
        failures = []
        for dump in dumps:
            failures += faults_of(validator, schema, dump.name, load_json(dump))
        records = load_lines(pathlib.Path(folder) / "records.jsonl")
        failures += check_records(validator, schema, "records.jsonl", records, RECORD_KINDS)
        expect(not failures, "dumps the schema rejects:\n" + "\n".join(failures))
    return f"{len(dumps)} dumps and {len(records)} records valid ({summary})"


# Wrong documents made from the demo save's dump: what each changes, and the place, as a path into
# the document, where the schema must report every error it finds. The demo has files 1, 2 and 5
# in use; file 1 holds items, relics and cards.
def set_at(path, value):
    def change(document):
        target = document
        for step in path[:-1]:
            target = target[step]
        target[path[-1]] = value
    return change


def remove_at(path):
    def change(document):
        target = document
        for step in path[:-1]:
            target = target[step]
        del target[path[-1]]
    return change


def swap_files_3_and_4(document):
    slots = document["slots"]
    slots[2], slots[3] = slots[3], slots[2]


def name_the_first_item_as_the_second(document):
    items = document["slots"][0]["items"]
    items[0]["name"] = items[1]["name"]


def list_a_relic_twice(document):
    relics = document["slots"][0]["relics"]
    relics.append(relics[0])


FILE_1 = ["slots", 0]
WRONG_DOCUMENTS = [
    ("a missing key", remove_at(FILE_1 + ["checksum"]), FILE_1),
    ("a missing stat", remove_at(FILE_1 + ["stats", "dss", "LCK"]), FILE_1 + ["stats", "dss"]),
    ("an extra key at the top", set_at(["version"], 1), []),
    ("an extra key in a file", set_at(FILE_1 + ["notes"], ""), FILE_1),
    ("an extra key in an item", set_at(FILE_1 + ["items", 0, "rarity"], 1), FILE_1 + ["items", 0]),
    ("a count of 256", set_at(FILE_1 + ["items", 0, "count"], 256), FILE_1 + ["items", 0]),
    ("a held item with a count of 0", set_at(FILE_1 + ["items", 0, "count"], 0),
     FILE_1 + ["items", 0]),
    ("a ninth slot", lambda d: d["slots"].append({"file": 9, "in_use": False}), ["slots"]),
    ("seven slots", lambda d: d["slots"].pop(), ["slots"]),
    ("files 3 and 4 swapped", swap_files_3_and_4, ["slots"]),
    ("a slot not in use with a name", set_at(["slots", 2, "name"], "GHOST"), ["slots", 2]),
    ("a slot in use with nothing else", set_at(FILE_1, {"file": 1, "in_use": True}), FILE_1),
    ("in_use as a number", set_at(["slots", 2, "in_use"], 0), ["slots", 2]),
    ("a stored byte of 256", set_at(FILE_1 + ["equipment", "armor", "stored"], 256),
     FILE_1 + ["equipment", "armor", "stored"]),
    ("a stored checksum of -1", set_at(FILE_1 + ["checksum", "stored"], -1),
     FILE_1 + ["checksum", "stored"]),
    ("hearts past 16 bits", set_at(FILE_1 + ["hearts"], 32768), FILE_1 + ["hearts"]),
    ("a stat past 16 bits", set_at(FILE_1 + ["stats", "base", "STR"], -32769),
     FILE_1 + ["stats", "base", "STR"]),
    ("hp past 32 bits", set_at(FILE_1 + ["hp"], 2**31), FILE_1 + ["hp"]),
    ("the level as text", set_at(FILE_1 + ["level"], "42"), FILE_1 + ["level"]),
    ("a name of nine characters", set_at(FILE_1 + ["name"], "MIRABELLE"), FILE_1 + ["name"]),
    ("a name with '@'", set_at(FILE_1 + ["name"], "M@RA"), FILE_1 + ["name"]),
    ("a name past U+00FF", set_at(FILE_1 + ["name"], "MIR\u0100"), FILE_1 + ["name"]),
    ("a play time of one digit", set_at(FILE_1 + ["play_time", "text"], "7:48:17"),
     FILE_1 + ["play_time", "text"]),
    ("a play time of mixed signs", set_at(FILE_1 + ["play_time", "text"], "-1:01:00"),
     FILE_1 + ["play_time", "text"]),
    ("an item named as another id", name_the_first_item_as_the_second, FILE_1 + ["items", 0]),
    ("an item in another class", set_at(FILE_1 + ["items", 0, "class"], "Rings"),
     FILE_1 + ["items", 0]),
    ("an item id of 55", set_at(FILE_1 + ["items", 0, "id"], 55), FILE_1 + ["items", 0]),
    ("a card not in the table", set_at(FILE_1 + ["dss_cards", 0], "Basilisk"),
     FILE_1 + ["dss_cards", 0]),
    ("a relic listed twice", list_a_relic_twice, FILE_1 + ["relics"]),
    ("an unknown id that the table has",
     set_at(FILE_1 + ["equipment", "arm_1", "name"], "Unknown (35)"),
     FILE_1 + ["equipment", "arm_1", "name"]),
    ("an attribute card as the action card",
     set_at(FILE_1 + ["equipment", "action_card", "name"], "Salamander"),
     FILE_1 + ["equipment", "action_card", "name"]),
    ("matches as text", set_at(FILE_1 + ["checksum", "matches"], "true"),
     FILE_1 + ["checksum", "matches"]),
]


# Each of `wrong` (what, a change to a copy of `valid`, the path of its fault) must be rejected,
# and only at or under that path.
def expect_rejected_at_faults(validator, valid, wrong):
    failures = []
    for what, change, fault in wrong:
        document = copy.deepcopy(valid)
        change(document)
        errors = errors_of(validator, document)
        if not errors:
            failures.append(f"{what}: accepted")
        elif any(list(error.absolute_path)[:len(fault)] != fault for error in errors):
            failures.append(f"{what}: rejected elsewhere than /{'/'.join(map(str, fault))}:\n"
                            + describe(errors))
    expect(not failures, "\n".join(failures))


# Wrong records made from the demo save's record, whose path is plain text.
WRONG_SAVE_RECORDS = [
    ("a path as a number", set_at(["path"], 7), ["path"]),
    ("an extra key in a record", set_at(["notes"], ""), []),
    ("a record with both slots and an error", set_at(["error"], "no"), []),
    ("a record of seven slots", lambda d: d["slots"].pop(), ["slots"]),
    ("a record's file 1 without its checksum", remove_at(FILE_1 + ["checksum"]), FILE_1),
    ("path_hex beside a path of valid text", set_at(["path_hex"], "61"), ["path"]),
]

# Wrong records made from the refusal of a save whose path is not UTF-8.
WRONG_REFUSALS = [
    ("a refusal without its path", remove_at(["path"]), []),
    ("a refusal with slots too", set_at(["slots"], []), []),
    ("path_hex in upper case", set_at(["path_hex"], "636166E92E736176"), ["path_hex"]),
    ("path_hex of half a byte", set_at(["path_hex"], "6361666"), ["path_hex"]),
    ("an empty path_hex", set_at(["path_hex"], ""), ["path_hex"]),
    ("path_hex with a line after it", set_at(["path_hex"], "636166e92e736176\n"), ["path_hex"]),
    ("path_hex beside a path of valid text", set_at(["path"], "cafe.sav"), ["path"]),
    ("an empty error", set_at(["error"], ""), ["error"]),
    ("an error with a control character", set_at(["error"], "no\x1b[2J"), ["error"]),
    ("an error as a number", set_at(["error"], 1), ["error"]),
]


def check_rejects(schema_path, writer):
    validator = jsonschema.Draft202012Validator(load_json(schema_path))
    with tempfile.TemporaryDirectory() as folder:
        write_dumps(writer, folder)
        demo = load_json(pathlib.Path(folder) / "demo.json")
        records = load_lines(pathlib.Path(folder) / "records.jsonl")
    demo_record = records[0]
    refusal = next(record for record in records if "error" in record and "path_hex" in record)
    for what, valid in (("dump", demo), ("record", demo_record), ("refusal", refusal)):
        errors = errors_of(validator, valid)
        expect(not errors, f"the demo save's {what} itself is rejected:\n" + describe(errors))
    expect(demo_record["slots"] == demo["slots"], "the demo save's record holds other slots")
    expect_rejected_at_faults(validator, demo, WRONG_DOCUMENTS)
    expect_rejected_at_faults(validator, demo_record, WRONG_SAVE_RECORDS)
    expect_rejected_at_faults(validator, refusal, WRONG_REFUSALS)
    wrong = len(WRONG_DOCUMENTS) + len(WRONG_SAVE_RECORDS) + len(WRONG_REFUSALS)
    return f"{wrong} wrong documents and records rejected, each at its fault"


# The keys a piece of Markdown names: "key": in JSON and `key` in code spans.
def keys_named(text):
    quoted = re.findall(r'"([A-Za-z_0-9]+)":', text)
    spans = re.findall(r"`([A-Za-z_0-9]+)`", text)
    return set(quoted) | {word for word in spans if word not in ("true", "false", "null")}


def keys_beneath(schema, root):
    """Every key of every object inside `schema`."""
    keys = set()
    for _, sub in subschemas(resolved(schema, root)):
        if "$ref" in sub:
            keys |= keys_beneath(sub, root)
        keys |= set(sub.get("properties", {}))
    return keys


def doc_section(doc_path, heading):
    """The text of the section `heading` of a Markdown file, up to the next one or the end."""
    text = pathlib.Path(doc_path).read_text(encoding="utf-8")
    match = re.search(rf"^## {re.escape(heading)}\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    expect(match, f"{doc_path} has no section \"{heading}\"")
    return match.group(1)


def check_doc_keys(schema, section):
    defs = schema["$defs"]
    document = re.search(r"The document\s+is\s+`(\{.*?\})`", section)
    not_in_use = re.search(r"A file not in use is\s+`(\{.*?\})`", section)
    expect(document and not_in_use, "the doc does not show the document and a file not in use")
    dump = defs["dump"]["properties"]
    expect(keys_named(document.group(1)) == set(dump),
           f"the doc's document has {document.group(1)}, the schema {list(dump)}")
    expect(list(json.loads(not_in_use.group(1))) == list(defs["slot_not_in_use"]["properties"]),
           f"the doc's file not in use is {not_in_use.group(1)}")
    rows = re.findall(r"^\| (`.*?) \| (.*) \|$", section, re.M)
    expect(rows, "the doc's section has no table of keys")
    in_use = defs["slot_in_use"]["properties"]
    listed = [key for keys, _ in rows for key in re.findall(r"`([A-Za-z_0-9]+)`", keys)]
    expect(listed == list(in_use),
           f"the doc's table lists\n  {listed}\nthe schema\n  {list(in_use)}")
    for keys, value in rows:
        row_keys = re.findall(r"`([A-Za-z_0-9]+)`", keys)
        beneath = set().union(*(keys_beneath(in_use[key], schema) for key in row_keys))
        expect(keys_named(value) == beneath,
               f"the doc names {sorted(keys_named(value))} beneath {row_keys},"
               f" the schema {sorted(beneath)}")


def check_validation_command(section, schema_path, program, demo_save):
    """Runs the section's validation command in a folder laid out as the command expects."""
    shown = re.search(r"^\$ (.*\| python3 -m jsonschema .*)\n(.*)\n```", section, re.M)
    expect(shown, "the doc shows no command that validates a dump with python3 -m jsonschema")
    command, output = shown.groups()
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, target in (("grimspire-inspect", program), ("demo.sav", demo_save),
                             (os.path.basename(schema_path), schema_path)):
            paths = sorted({word for word in command.split() if word.endswith("/" + name)})
            expect(len(paths) == 1, f"the command names no one path to {name}: {command}")
            (root / paths[0]).parent.mkdir(parents=True, exist_ok=True)
            (root / paths[0]).symlink_to(os.path.abspath(target))
        # The python3 that runs this check, the one whose jsonschema the tests use.
        (root / "bin").mkdir()
        (root / "bin" / "python3").symlink_to(sys.executable)
        environment = {**os.environ, "PATH": f"{root / 'bin'}:{os.environ.get('PATH', '')}"}
        run = subprocess.run(["sh", "-c", command], cwd=root, env=environment,
                             capture_output=True, text=True)
    expect(run.returncode == 0 and run.stdout == output + "\n",
           f"the doc's command ended {run.returncode} and wrote\n{run.stdout}{run.stderr}"
           f"instead of\n{output}")


def check_doc(schema_path, doc_path, program, demo_save):
    schema = load_json(schema_path)
    section = doc_section(doc_path, "The JSON dump")
    check_doc_keys(schema, section)
    check_validation_command(section, schema_path, program, demo_save)
    return f"{doc_path} names the schema's keys, and its validation command works as shown"


# The comparison's schema repeats, so that it stands alone, what the dump's says of a file's
# values; the copies must not drift apart. Its definitions and where each stands in the dump's.
SHARED_DEFINITIONS = {
    **{name: ["$defs", name] for name in (
        "file_number", "byte", "int16", "int32", "equipped_action_card",
        "equipped_attribute_card", "equipped_item", "attribute_card_name", "action_card_name",
        "item_name", "class_title", "relic_name")},
    **{name: ["$defs", "slot_in_use", "properties", name] for name in (
        "name", "play_time", "checksum")},
    **{name: ["$defs", name] for name in (
        "refusal_record", "refusal_record_of_bytes", "path", "path_of_bytes", "path_hex", "error")},
}


def at(document, path):
    for step in path:
        document = document[step]
    return document


def check_shared(schema_path, dump_schema_path):
    defs = load_json(schema_path)["$defs"]
    dump = load_json(dump_schema_path)
    for name, path in SHARED_DEFINITIONS.items():
        expect(defs.get(name) == at(dump, path),
               f"$defs/{name} is not the dump schema's /{'/'.join(path)}")
    changed, held = defs["changed_item"], dump["$defs"]["held_item"]
    expect(changed["allOf"] == held["allOf"], "changed_item does not pair ids and names as held_item")
    for key in ("id", "name", "class"):
        expect(changed["properties"][key] == held["properties"][key],
               f"changed_item's {key} is not held_item's")
    return f"{len(SHARED_DEFINITIONS) + 1} definitions as the dump's schema gives them"


def write_comparisons(writer, folder):
    run = subprocess.run([writer, folder], capture_output=True, text=True)
    expect(run.returncode == 0, f"{writer} failed ({run.returncode}): {run.stderr}")
    return {path.stem: load_json(path) for path in sorted(pathlib.Path(folder).glob("*.json"))}



def fields_named(schema):
    """Every field name the schema allows a change to have."""
    names = set()
    for branch in schema["$defs"]["change"]["oneOf"]:
        field = resolved(branch, schema)["properties"]["field"]
        names |= set(field.get("enum", [field.get("const")]))
    return names


def check_comparisons(schema_path, writer):
    schema = load_json(schema_path)
    validator = jsonschema.Draft202012Validator(schema)
    with tempfile.TemporaryDirectory() as folder:
        documents = write_comparisons(writer, folder)
        chain = load_lines(pathlib.Path(folder) / "chain.jsonl")
        watch = load_lines(pathlib.Path(folder) / "watch.jsonl")
    expect({"same", "played-on", "files-1-2", "random-0", "every-byte-from-0"} <= set(documents),
           f"{writer} wrote {sorted(documents)}")
    failures = []
    seen = set()
    for name, document in documents.items():
        found = faults_of(validator, schema, f"{name}.json", document)
        if found:
            failures += found
            continue
        seen |= {change["field"] for file in document["files"] for change in file["changes"]}
    failures += check_records(validator, schema, "chain.jsonl", chain, CHAIN_KINDS)
    expect("error" in chain[-1] and all("comparison" in record for record in chain[:-1]),
           "the chain is not its pairs, then the refusal that ends it")
    failures += check_records(validator, schema, "watch.jsonl", watch, WATCH_KINDS)
    expect(all(record["old_path"] == record["new_path"] and
               record.get("old_path_hex") == record.get("new_path_hex") for record in watch),
           "a watch record whose paths are not both the save's")
    offsets = {record["time"][-6:] for record in watch}
    expect({"+00:00", "+01:00", "-03:30", "+05:45", "-10:00", "+14:00"} <= offsets,
           f"the watch's records are stamped only at the offsets {sorted(offsets)}")
    expect(not failures, "comparisons the schema rejects:\n" + "\n".join(failures))
    unseen = fields_named(schema) - seen
    expect(not unseen, f"no comparison changes {sorted(unseen)}")
    return (f"{len(documents)} comparisons valid, changing all {len(seen)} fields the schema "
            f"names, {len(chain)} records of a chain and {len(watch)} of a watch")


def change_of(document, field):
    """A path to the first change of `field` in file 1 of `document`."""
    changes = document["files"][0]["changes"]
    index = next(i for i, change in enumerate(changes) if change["field"] == field)
    return ["files", 0, "changes", index]


def with_change(field, change):
    """A wrong document: the first change of `field` in file 1 changed by `change`."""
    def wrong(document):
        change(at(document, change_of(document, field)))
    return wrong


FIRST_FILE = ["files", 0]
# Made from the comparison of the demo save with itself played on (played-on.json): its header
# has one run; file 1 is labelled "File 1: MIRA", in it play_time, level, experience,
# equipment.armor, dss_cards, items, relics and checksum change and one other byte differs; file
# 2 is erased and file 3 started. Where each
# fault must be reported: a path, or the field whose first change in file 1 it is in.
WRONG_COMPARISONS = [
    ("a missing key", remove_at(["header"]), []),
    ("an extra key at the top", set_at(["version"], 1), []),
    ("the same saves, with changes", set_at(["same"], True), []),
    ("saves that differ, with nothing listed",
     lambda d: d.update({"header": [], "files": []}), []),
    ("a file without its bytes", remove_at(FIRST_FILE + ["bytes"]), FIRST_FILE),
    ("an extra key in a file", set_at(FIRST_FILE + ["notes"], ""), FIRST_FILE),
    ("a file 0", set_at(FIRST_FILE + ["old_file"], 0), FIRST_FILE + ["old_file"]),
    ("a header offset of 16", set_at(["header", 0, "offset"], 16), ["header", 0, "offset"]),
    ("upper-case hexadecimal", set_at(["header", 0, "new"], "FF"), ["header", 0, "new"]),
    ("half a byte", set_at(["header", 0, "old"], "0"), ["header", 0, "old"]),
    ("separated bytes", set_at(FIRST_FILE + ["bytes", 0, "old"], "00 01"),
     FIRST_FILE + ["bytes", 0, "old"]),
    ("a slot offset of 976", set_at(FIRST_FILE + ["bytes", 0, "slot_offset"], 976),
     FIRST_FILE + ["bytes", 0, "slot_offset"]),
    ("a file offset in the header", set_at(FIRST_FILE + ["bytes", 0, "old_offset"], 15),
     FIRST_FILE + ["bytes", 0, "old_offset"]),
    ("a field the dump has not", with_change("level", lambda c: c.update(field="luck")), "level"),
    ("a stat that is no stat",
     with_change("level", lambda c: c.update(field="stats.base.STRENGTH")), "level"),
    ("the level as text", with_change("level", lambda c: c.update(old="42")), "level"),
    ("a change without its new value", with_change("level", lambda c: c.pop("new")), "level"),
    ("hearts past 16 bits",
     with_change("level", lambda c: c.update(field="hearts", new=40000)), "level"),
    ("a play time without its text",
     with_change("play_time", lambda c: c["old"].pop("text")), "play_time"),
    ("an action card as armor",
     with_change("equipment.armor", lambda c: c["new"].update(name="Mercury")), "equipment.armor"),
    ("cards neither gained nor lost",
     with_change("dss_cards", lambda c: c.update(gained=[], lost=[])), "dss_cards"),
    ("a relic among the cards",
     with_change("dss_cards", lambda c: c.update(gained=["Dash Boots"])), "dss_cards"),
    ("items without a change", with_change("items", lambda c: c.update(changed=[])), "items"),
    ("an item named as another id",
     with_change("items", lambda c: c["changed"][0].update(name="Meat")), "items"),
    ("an item count of 256",
     with_change("items", lambda c: c["changed"][0].update(old=256)), "items"),
    ("a name of nine characters",
     lambda d: at(d, ["files", 1, "changes", 1]).update(old="MIRABELLE"), ["files", 1, "changes", 1]),
    ("in_use as a number",
     lambda d: at(d, ["files", 1, "changes", 0]).update(old=1), ["files", 1, "changes", 0]),
    ("matches as text",
     with_change("checksum", lambda c: c["new"].update(matches="true")), "checksum"),
    ("a file without its label", remove_at(FIRST_FILE + ["label"]), FIRST_FILE),
    ("a file labelled by its number alone", set_at(FIRST_FILE + ["label"], "File 1"),
     FIRST_FILE + ["label"]),
    ("a file labelled as another", set_at(FIRST_FILE + ["label"], "File 2: MIRA"), FIRST_FILE),
    ("one file labelled as a pair", set_at(FIRST_FILE + ["label"], "File 1 -> file 1: MIRA"),
     FIRST_FILE),
    ("a control character in a file's label", set_at(FIRST_FILE + ["label"], "File 1: MI\x1bRA"),
     FIRST_FILE + ["label"]),
    ("a change without its label", with_change("level", lambda c: c.pop("label")), "level"),
    ("a number labelled as another",
     with_change("level", lambda c: c.update(label="Experience")), "level"),
    ("a stat labelled by its key",
     with_change("level", lambda c: c.update(field="stats.base.STR", label="stats.base.STR")),
     "level"),
    ("armor labelled as an arm",
     with_change("equipment.armor", lambda c: c.update(label="Arm 1")), "equipment.armor"),
    ("the items labelled as the cards",
     with_change("items", lambda c: c.update(label="DSS cards")), "items"),
    ("a label for the mark of a file in use on one side only",
     lambda d: at(d, ["files", 1, "changes", 0]).update(label="In use"),
     ["files", 1, "changes", 0]),
    ("the name of a file erased labelled as a change of name",
     lambda d: at(d, ["files", 1, "changes", 1]).update(label="Name"), ["files", 1, "changes", 1]),
]


# Made from the chain's first record: the demo save against itself played on, both paths text.
WRONG_CHAIN_RECORDS = [
    ("a chain record without its comparison", remove_at(["comparison"]), []),
    ("a chain record without its new path", remove_at(["new_path"]), []),
    ("an extra key in a chain record", set_at(["notes"], ""), []),
    ("a chain record whose comparison is wrong", set_at(["comparison", "same"], True),
     ["comparison"]),
    ("a new path as null", set_at(["new_path"], None), ["new_path"]),
    ("old_path_hex beside a path of valid text", set_at(["old_path_hex"], "61"), ["old_path"]),
    ("new_path_hex in upper case",
     lambda d: d.update(new_path="x\ufffd", new_path_hex="FF"), ["new_path_hex"]),
    ("a chain record with an error", set_at(["error"], "no"), []),
]


# Made from the watch's first record: the demo save against itself played on, its path text.
WRONG_WATCH_RECORDS = [
    ("a watch record without its comparison", remove_at(["comparison"]), []),
    ("an extra key in a watch record", set_at(["notes"], ""), []),
    ("a watch record whose comparison is wrong", set_at(["comparison", "same"], True),
     ["comparison"]),
    ("a watch record with an error", set_at(["error"], "no"), []),
    ("a time as a number", set_at(["time"], 1799102412), ["time"]),
    ("a time of the date alone", set_at(["time"], "2027-01-04"), ["time"]),
    ("a time without its offset", set_at(["time"], "2027-01-04T23:40:12"), ["time"]),
    ("a time in UTC as Z", set_at(["time"], "2027-01-04T22:40:12Z"), ["time"]),
    ("an offset without its colon", set_at(["time"], "2027-01-04T23:40:12+0100"), ["time"]),
    ("an offset of hours alone", set_at(["time"], "2027-01-04T23:40:12+01"), ["time"]),
    ("an offset past 14 hours", set_at(["time"], "2027-01-04T23:40:12+15:00"), ["time"]),
    ("a time with fractions of a second", set_at(["time"], "2027-01-04T23:40:12.5+01:00"),
     ["time"]),
    ("a time with a space for its T", set_at(["time"], "2027-01-04 23:40:12+01:00"), ["time"]),
    ("a month 13", set_at(["time"], "2027-13-04T23:40:12+01:00"), ["time"]),
    ("a day 32", set_at(["time"], "2027-01-32T23:40:12+01:00"), ["time"]),
    ("an hour 24", set_at(["time"], "2027-01-04T24:40:12+01:00"), ["time"]),
    ("a year of two digits", set_at(["time"], "27-01-04T23:40:12+01:00"), ["time"]),
    ("a time with a line after it", set_at(["time"], "2027-01-04T23:40:12+01:00\n"), ["time"]),
    ("a new path as null", set_at(["new_path"], None), ["new_path"]),
    ("the new path alone in hex",
     lambda d: d.update(new_path="x\ufffd", new_path_hex="ff"), []),
    ("the old path alone in hex",
     lambda d: d.update(old_path="x\ufffd", old_path_hex="ff"), []),
    ("paths in hex beside paths of valid text",
     lambda d: d.update(old_path_hex="61", new_path_hex="61"), []),
    ("old_path_hex in upper case",
     lambda d: d.update(old_path="x\ufffd", old_path_hex="FF", new_path="x\ufffd",
                        new_path_hex="ff"), ["old_path_hex"]),
]


def check_comparison_rejects(schema_path, writer):
    validator = jsonschema.Draft202012Validator(load_json(schema_path))
    with tempfile.TemporaryDirectory() as folder:
        played_on = write_comparisons(writer, folder)["played-on"]
        chain = load_lines(pathlib.Path(folder) / "chain.jsonl")
        watch = load_lines(pathlib.Path(folder) / "watch.jsonl")
    first, first_change = chain[0], watch[0]
    for what, valid in (("comparison", played_on), ("first chain record", first),
                        ("first watch record", first_change)):
        errors = errors_of(validator, valid)
        expect(not errors, f"the demo save's {what} itself is rejected:\n" + describe(errors))
    expect(first["comparison"] == played_on, "the chain's first record holds another comparison")
    expect(first_change["comparison"] == played_on and "old_path_hex" not in first_change,
           "the watch's first record is not played-on.json's comparison under a path of text")
    # A fault named by a field is at the first change of that field.
    expect_rejected_at_faults(validator, played_on, [
        (what, change, change_of(played_on, fault) if isinstance(fault, str) else fault)
        for what, change, fault in WRONG_COMPARISONS])
    expect_rejected_at_faults(validator, first, WRONG_CHAIN_RECORDS)
    expect_rejected_at_faults(validator, first_change, WRONG_WATCH_RECORDS)
    wrong = len(WRONG_COMPARISONS) + len(WRONG_CHAIN_RECORDS) + len(WRONG_WATCH_RECORDS)
    return (f"{wrong} wrong comparisons, chain records and watch records rejected, each at its "
            "fault")


def check_shown_comparison(text, golden_text):
    """`text` shows `--diff OLD NEW` and what it writes, and that is the golden comparison."""
    shown = re.search(r"^\$ \S*grimspire-inspect --diff \S+ \S+\n(.*?)^```", text, re.S | re.M)
    expect(shown, "it shows no text of --diff OLD NEW")
    golden = pathlib.Path(golden_text).read_text(encoding="utf-8")
    expect(shown.group(1) == golden,
           f"it shows\n{shown.group(1)}instead of the comparison\n{golden}")


def check_comparison_doc(schema_path, doc_path, program, demo_save, golden_text):
    schema = load_json(schema_path)
    section = doc_section(doc_path, "The comparison")
    check_shown_comparison(section, golden_text)
    validator = jsonschema.Draft202012Validator(schema)
    examples = [json.loads(block) for block in re.findall(r"^```json\n(.*?)^```", section, re.S | re.M)]
    expect(examples, "the section shows no JSON")
    for example in examples:
        errors = errors_of(validator, example)
        expect(not errors, f"the section's JSON is not valid:\n{describe(errors)}")
    check_validation_command(section, schema_path, program, demo_save)
    return (f"{doc_path} shows the golden comparison and {len(examples)} valid JSON examples, "
            "and its validation command works as shown")


def check_readme_comparison(readme_path, golden_text):
    check_shown_comparison(pathlib.Path(readme_path).read_text(encoding="utf-8"), golden_text)
    return f"{readme_path} shows the golden comparison"


CHECKS = {
    "metaschema": check_metaschema,
    "dumps": check_dumps,
    "rejects": check_rejects,
    "doc": check_doc,
    "shared": check_shared,
    "comparisons": check_comparisons,
    "comparison-rejects": check_comparison_rejects,
    "comparison-doc": check_comparison_doc,
    "readme-comparison": check_readme_comparison,
}


def main(arguments):
    if not arguments or arguments[0] not in CHECKS:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        print(CHECKS[arguments[0]](*arguments[1:]))
    except CheckFailed as failure:
        print(f"check_schema.py {arguments[0]}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
