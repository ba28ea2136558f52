"""Checks the JSON dump's schema, doc/grimspire-inspect.schema.json, with python3-jsonschema.

  check_schema.py metaschema SCHEMA
      a valid draft 2020-12 schema with an $id and a title, every object it describes closed and
      requiring each of its keys
  check_schema.py dumps SCHEMA WRITER FUZZ_INPUTS
      every dump that WRITER (write-json-dumps) makes is valid, its keys in the schema's order
  check_schema.py rejects SCHEMA WRITER
      hand-made wrong documents are rejected, each at the place of its fault
  check_schema.py readme SCHEMA README PROGRAM DEMO_SAVE
      the README's "For scripts" section names the schema's keys, and its validation command,
      run as written, prints what the README shows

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


def write_dumps(writer, folder, *fuzz_inputs):
    run = subprocess.run([writer, folder, *fuzz_inputs], capture_output=True, text=True)
    expect(run.returncode == 0, f"{writer} failed ({run.returncode}): {run.stderr}")
    return run.stdout.strip()


def errors_of(validator, document):
    return sorted(validator.iter_errors(document), key=lambda error: list(error.absolute_path))


def describe(errors):
    return "\n".join(f"  at /{'/'.join(map(str, e.absolute_path))}: {e.message[:300]}"
                     for e in errors)


def order_faults(document, schema, root, where=""):
    """Where an object of a valid `document` has its keys in another order than the schema's."""
    schema = resolved(schema, root)
    if "if" in schema:
        chosen = jsonschema.Draft202012Validator(schema["if"]).is_valid(document)
        taken = "then" if chosen else "else"
        yield from order_faults(document, schema[taken], root, where)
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
            document = load_json(dump)
            errors = errors_of(validator, document)
            if errors:
                failures.append(f"{dump.name}:\n{describe(errors)}")
                continue
            faults = list(order_faults(document, schema, schema))
            if faults:
                failures.append(f"{dump.name}: keys out of the schema's order at\n  "
                                + "\n  ".join(faults))
        expect(not failures, "dumps the schema rejects:\n" + "\n".join(failures))
    return f"{len(dumps)} dumps valid ({summary})"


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


def check_rejects(schema_path, writer):
    validator = jsonschema.Draft202012Validator(load_json(schema_path))
    with tempfile.TemporaryDirectory() as folder:
        write_dumps(writer, folder)
        demo = load_json(pathlib.Path(folder) / "demo.json")
    errors = errors_of(validator, demo)
    expect(not errors, "the demo save's dump itself is rejected:\n" + describe(errors))
    failures = []
    for what, change, fault in WRONG_DOCUMENTS:
        document = copy.deepcopy(demo)
        change(document)
        errors = errors_of(validator, document)
        if not errors:
            failures.append(f"{what}: accepted")
        elif any(list(error.absolute_path)[:len(fault)] != fault for error in errors):
            failures.append(f"{what}: rejected elsewhere than /{'/'.join(map(str, fault))}:\n"
                            + describe(errors))
    expect(not failures, "\n".join(failures))
    return f"{len(WRONG_DOCUMENTS)} wrong documents rejected, each at its fault"


# The keys a piece of README text names: "key": in JSON and `key` in code spans.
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


def readme_section(readme_path):
    text = pathlib.Path(readme_path).read_text(encoding="utf-8")
    match = re.search(r"^## For scripts: the JSON dump\n(.*?)^## ", text, re.S | re.M)
    expect(match, "the README has no section \"For scripts: the JSON dump\"")
    return match.group(1)


def check_readme_keys(schema, section):
    defs = schema["$defs"]
    document = re.search(r"The document\s+is\s+`(\{.*?\})`", section)
    not_in_use = re.search(r"A file not in use is\s+`(\{.*?\})`", section)
    expect(document and not_in_use, "the README does not show the document and a file not in use")
    expect(keys_named(document.group(1)) == set(schema["properties"]),
           f"the README's document has {document.group(1)}, the schema {list(schema['properties'])}")
    expect(list(json.loads(not_in_use.group(1))) == list(defs["slot_not_in_use"]["properties"]),
           f"the README's file not in use is {not_in_use.group(1)}")
    rows = re.findall(r"^\| (`.*?) \| (.*) \|$", section, re.M)
    expect(rows, "the README's section has no table of keys")
    in_use = defs["slot_in_use"]["properties"]
    listed = [key for keys, _ in rows for key in re.findall(r"`([A-Za-z_0-9]+)`", keys)]
    expect(listed == list(in_use),
           f"the README's table lists\n  {listed}\nthe schema\n  {list(in_use)}")
    for keys, value in rows:
        row_keys = re.findall(r"`([A-Za-z_0-9]+)`", keys)
        beneath = set().union(*(keys_beneath(in_use[key], schema) for key in row_keys))
        expect(keys_named(value) == beneath,
               f"the README names {sorted(keys_named(value))} beneath {row_keys},"
               f" the schema {sorted(beneath)}")


def check_readme_command(section, schema_path, program, demo_save):
    """Runs the section's validation command in a folder laid out as the command expects."""
    shown = re.search(r"^\$ (.*\| python3 -m jsonschema .*)\n(.*)\n```", section, re.M)
    expect(shown, "the README shows no command that validates a dump with python3 -m jsonschema")
    command, output = shown.groups()
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, target in (("grimspire-inspect", program), ("demo.sav", demo_save),
                             ("grimspire-inspect.schema.json", schema_path)):
            paths = [word for word in command.split() if word.endswith("/" + name)]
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
           f"the README's command ended {run.returncode} and wrote\n{run.stdout}{run.stderr}"
           f"instead of\n{output}")


def check_readme(schema_path, readme_path, program, demo_save):
    schema = load_json(schema_path)
    section = readme_section(readme_path)
    check_readme_keys(schema, section)
    check_readme_command(section, schema_path, program, demo_save)
    return "the README names the schema's keys, and its validation command works as shown"


CHECKS = {
    "metaschema": check_metaschema,
    "dumps": check_dumps,
    "rejects": check_rejects,
    "readme": check_readme,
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
