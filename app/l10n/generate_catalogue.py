#!/usr/bin/env python3
"""Turns the message catalogue's data files into C++.

Input (one folder):
  schema.json      every message key with its parameters (name and type, in
                   order), the parameter that selects the plural form, the
                   build constants a text may name, and whether the message is
                   also handed out as a callable;
  locales.json     the tables: their names, plural categories, and for a
                   regional table its parent and the keys it replaces;
  <locale>.json    one table: key -> text, or key -> {form: text} for a plural
                   message (forms "zero" = exactly 0, "one", "few", "many",
                   "other");
  fixed_rows.json  texts that are settled for a language; a table that changes
                   one of them fails the build;
  linux/<locale>.json
                   the texts that read otherwise on Linux (the tables above
                   name the Windows Recycle Bin, File Explorer and the
                   Microsoft Store): key -> text as in a table. Every base
                   table gives the keys that linux/en.json gives; a regional
                   table gives those of them it replaces.

Output: app_localizations_messages.h/.cpp with one accessor per message and the
static tables of one platform (--platform), every text split into literal
pieces and parameters, so nothing is parsed at run time.

Every problem found is reported on stderr and the run fails, writing nothing.
"""

import argparse
import json
import os
import re
import sys

FORMS = ("zero", "one", "few", "many", "other")
TYPES = ("int", "string")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
DATA_FILES = ("schema.json", "locales.json", "fixed_rows.json")
PLATFORMS = ("windows", "linux")
PLATFORM_FOLDER = "linux"


class Problems:
    def __init__(self):
        self.messages = []

    def add(self, where, text):
        self.messages.append(f"{where}: {text}")

    def __bool__(self):
        return bool(self.messages)


def load_json(path, problems, required=True):
    name = os.path.basename(path)
    if not os.path.exists(path):
        if required:
            problems.add(name, "file is missing")
        return None
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as error:
        problems.add(name, f"cannot be read: {error}")
        return None


# --- Schema and locales -----------------------------------------------------


class Message:
    def __init__(self, key, params, plural, constants, callable_):
        self.key = key
        self.params = params  # [(name, type)]
        self.plural = plural  # index of the count parameter, or None
        self.constants = constants
        self.callable = callable_


def read_schema(schema, problems):
    where = "schema.json"
    if not isinstance(schema, dict) or not isinstance(schema.get("messages"), dict):
        problems.add(where, 'needs an object "messages"')
        return {}, {}
    constants = schema.get("constants", {})
    if not isinstance(constants, dict) or not all(
        isinstance(v, str) and IDENTIFIER.match(k) for k, v in constants.items()
    ):
        problems.add(where, '"constants" must map names to C++ expressions')
        constants = {}
    messages = {}
    for key, declaration in schema["messages"].items():
        at = f'{where}: "{key}"'
        if not IDENTIFIER.match(key) or not isinstance(declaration, dict):
            problems.add(at, "is not a valid message declaration")
            continue
        params = []
        for param in declaration.get("params", []):
            if (
                not isinstance(param, dict)
                or not IDENTIFIER.match(str(param.get("name", "")))
                or param.get("type") not in TYPES
            ):
                problems.add(at, f"parameter {param!r} needs a name and a type (int or string)")
                continue
            params.append((param["name"], param["type"]))
        names = [name for name, _ in params]
        if len(set(names)) != len(names):
            problems.add(at, "declares a parameter twice")
        plural = None
        if "plural" in declaration:
            if declaration["plural"] not in names or dict(params)[declaration["plural"]] != "int":
                problems.add(at, f'plural count "{declaration["plural"]}" is not an int parameter')
            else:
                plural = names.index(declaration["plural"])
        used_constants = declaration.get("constants", [])
        for name in used_constants:
            if name not in constants:
                problems.add(at, f'names the undeclared constant "{name}"')
        callable_ = bool(declaration.get("callable", False))
        if callable_ and (not params or plural is not None or any(t != "string" for _, t in params)):
            problems.add(at, "only a message of string parameters can be callable")
        messages[key] = Message(key, params, plural, list(used_constants), callable_)
    return messages, constants


class Locale:
    def __init__(self, name, plural, parent, overrides):
        self.name = name
        self.plural = plural
        self.parent = parent
        self.overrides = overrides


def read_locales(data, messages, problems):
    where = "locales.json"
    if not isinstance(data, dict) or not isinstance(data.get("locales"), list):
        problems.add(where, 'needs a list "locales"')
        return None, []
    locales = []
    by_name = {}
    for entry in data["locales"]:
        name = entry.get("name") if isinstance(entry, dict) else None
        if not isinstance(name, str) or not re.match(r"[a-z]{2,3}(_[A-Za-z0-9]+)*\Z", name) or name in by_name:
            problems.add(where, f"bad or repeated locale entry {entry!r}")
            continue
        parent = entry.get("parent")
        if parent is not None:
            if parent not in by_name or by_name[parent].parent is not None:
                problems.add(where, f'"{name}" needs a base table declared before it as parent')
                continue
            overrides = entry.get("overrides", [])
            for key in overrides:
                if key not in messages:
                    problems.add(where, f'"{name}" replaces the unknown key "{key}"')
            locale = Locale(name, by_name[parent].plural, parent, set(overrides))
        else:
            plural = entry.get("plural")
            if not isinstance(plural, list) or "other" not in plural or any(f not in FORMS[1:] for f in plural):
                problems.add(where, f'"{name}" needs its plural categories (among one, few, many, other)')
                continue
            locale = Locale(name, set(plural), None, None)
        locales.append(locale)
        by_name[name] = locale
    reference = data.get("reference")
    if reference not in by_name or by_name[reference].parent is not None:
        problems.add(where, '"reference" must name a base table')
        reference = None
    return reference, locales


# --- Texts --------------------------------------------------------------------


def split_text(text, message):
    """Splits a text into pieces: ("text", str), ("arg", index) or ("const", name)."""
    params = [name for name, _ in message.params]
    pieces = []
    literal = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "}":
            raise ValueError("has a closing brace without an opening one")
        if ch != "{":
            literal.append(ch)
            i += 1
            continue
        end = text.find("}", i)
        if end < 0:
            raise ValueError("has an opening brace without a closing one")
        name = text[i + 1 : end]
        if not IDENTIFIER.match(name):
            raise ValueError(f'has a malformed placeholder "{{{name}}}"')
        if literal:
            pieces.append(("text", "".join(literal)))
            literal = []
        if name in params:
            pieces.append(("arg", params.index(name)))
        elif name in message.constants:
            pieces.append(("const", name))
        else:
            raise ValueError(f'uses the undeclared placeholder "{{{name}}}"')
        i = end + 1
    if literal:
        pieces.append(("text", "".join(literal)))
    return pieces


def read_entry(value, message, locale, at, problems):
    """Checks one table entry; returns {form: pieces} or None."""
    if message.plural is None:
        if not isinstance(value, str):
            problems.add(at, "must be a text")
            return None
        forms = {"other": value}
    else:
        if not isinstance(value, dict):
            problems.add(at, "is a plural message and needs an object of forms")
            return None
        forms = value
        ok = True
        if "other" not in forms:
            problems.add(at, 'is a plural message without the "other" form')
            ok = False
        for form in forms:
            if form not in FORMS:
                problems.add(at, f'has the unknown plural form "{form}"')
                ok = False
            elif form != "zero" and form not in locale.plural:
                problems.add(at, f'has the plural form "{form}", which {locale.name} does not use')
                ok = False
        if not ok:
            return None
    result = {}
    for form, text in forms.items():
        form_at = at if message.plural is None else f"{at} ({form})"
        if not isinstance(text, str) or not text:
            problems.add(form_at, "must be a non-empty text")
            continue
        try:
            result[form] = split_text(text, message)
        except ValueError as error:
            problems.add(form_at, str(error))
    return result if len(result) == len(forms) else None


class Catalogue:
    def __init__(self, messages, constants, reference, locales):
        self.messages = messages
        self.constants = constants
        self.reference = reference
        self.locales = locales
        self.by_name = {locale.name: locale for locale in locales}
        self.raw = {}  # locale -> key -> value as written
        self.entries = {}  # locale -> key -> {form: pieces}, own entries only
        self.linux_entries = {}  # locale -> key -> {form: pieces}, the Linux texts

    def entries_for(self, platform, locale_name):
        """A table's own entries as the platform shows them."""
        entries = dict(self.entries[locale_name])
        if platform == "linux":
            entries.update(self.linux_entries.get(locale_name, {}))
        return entries

    def effective_raw(self, locale_name, key):
        """The text a table shows for a key, or None when it is borrowed from
        the reference table because the language has no text yet."""
        locale = self.by_name[locale_name]
        if key in self.raw[locale_name]:
            return self.raw[locale_name][key]
        if locale.parent is not None:
            return self.effective_raw(locale.parent, key)
        return None


def read_tables(data_dir, catalogue, problems):
    known = set(DATA_FILES) | {f"{locale.name}.json" for locale in catalogue.locales}
    for name in sorted(os.listdir(data_dir)):
        if name.endswith(".json") and name not in known:
            problems.add(name, "is not the table of a declared locale")
    messages = catalogue.messages
    for locale in catalogue.locales:
        file = f"{locale.name}.json"
        is_reference = locale.name == catalogue.reference
        table = load_json(os.path.join(data_dir, file), problems)
        if table is None:
            table = {}
        if not isinstance(table, dict):
            problems.add(file, "must hold one object of key -> text")
            table = {}
        catalogue.raw[locale.name] = table
        entries = {}
        for key, value in table.items():
            at = f'{file}: "{key}"'
            if key not in messages:
                problems.add(at, "is not a key of the catalogue")
                continue
            if locale.parent is not None and key not in locale.overrides:
                problems.add(at, f"is outside the keys that {locale.name} replaces")
                continue
            entry = read_entry(value, messages[key], locale, at, problems)
            if entry is not None:
                entries[key] = entry
        catalogue.entries[locale.name] = entries
        expected = messages.keys() if locale.parent is None else locale.overrides
        missing = [key for key in sorted(expected) if key not in table]
        for key in missing:
            problems.add(f'{file}: "{key}"', "is missing")


def read_linux_tables(data_dir, catalogue, problems):
    folder = os.path.join(data_dir, PLATFORM_FOLDER)
    known = {f"{locale.name}.json" for locale in catalogue.locales}
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    for name in names:
        if name.endswith(".json") and name not in known:
            problems.add(f"{PLATFORM_FOLDER}/{name}", "is not the table of a declared locale")
    reference = load_json(os.path.join(folder, f"{catalogue.reference}.json"), problems, required=False) or {}
    keys = set(reference) if isinstance(reference, dict) else set()
    messages = catalogue.messages
    for locale in catalogue.locales:
        file = f"{PLATFORM_FOLDER}/{locale.name}.json"
        expected = keys if locale.parent is None else keys & locale.overrides
        table = load_json(os.path.join(folder, f"{locale.name}.json"), problems, required=bool(expected))
        if table is None:
            table = {}
        if not isinstance(table, dict):
            problems.add(file, "must hold one object of key -> text")
            table = {}
        entries = {}
        for key, value in table.items():
            at = f'{file}: "{key}"'
            if key not in messages:
                problems.add(at, "is not a key of the catalogue")
            elif key not in expected:
                problems.add(at, f"is not among the keys {PLATFORM_FOLDER}/{catalogue.reference}.json gives"
                             + ("" if locale.parent is None else f" that {locale.name} replaces"))
            else:
                entry = read_entry(value, messages[key], locale, at, problems)
                if entry is not None:
                    entries[key] = entry
        for key in sorted(expected - set(table)):
            problems.add(f'{file}: "{key}"', "is missing")
        catalogue.linux_entries[locale.name] = entries


# --- Settled rows ---------------------------------------------------------------


def check_fixed_rows(fixed, catalogue, problems):
    where = "fixed_rows.json"
    if not isinstance(fixed, dict):
        problems.add(where, "must hold an object")
        return

    def rows_of(section):
        for locale_name, rows in fixed.get(section, {}).items():
            if locale_name not in catalogue.by_name:
                problems.add(where, f'{section} names the unknown locale "{locale_name}"')
                continue
            for key, expected in rows.items():
                if key not in catalogue.messages:
                    problems.add(where, f'{section} names the unknown key "{key}"')
                    continue
                actual = catalogue.effective_raw(locale_name, key)
                if actual is not None:
                    yield locale_name, key, expected, actual

    def settled(locale_name, key, text, how="read"):
        quoted = json.dumps(text, ensure_ascii=False)
        problems.add(f'{locale_name}.json: "{key}"', f"must {how} {quoted} (a settled row)")

    for locale_name, key, expected, actual in rows_of("rows"):
        if actual != expected:
            settled(locale_name, key, expected)
    for section, matches, how in (("partialRows", str.__eq__, "read"), ("endsWith", str.endswith, "end with")):
        for locale_name, key, expected, actual in rows_of(section):
            for form, text in expected.items():
                got = actual.get(form) if isinstance(actual, dict) else None
                if not isinstance(got, str) or not matches(got, text):
                    settled(locale_name, f"{key} ({form})", text, how)
    for rule in fixed.get("sameText", []):
        keys = rule.get("keys", [])
        if len(keys) != 2 or any(key not in catalogue.messages for key in keys):
            problems.add(where, f"sameText rule {rule!r} needs two known keys")
            continue
        scope = rule.get("locales", [locale.name for locale in catalogue.locales])
        for locale_name in scope:
            if locale_name not in catalogue.by_name:
                problems.add(where, f'sameText names the unknown locale "{locale_name}"')
                continue
            if locale_name in rule.get("except", []):
                continue
            first, second = (catalogue.effective_raw(locale_name, key) for key in keys)
            if first is not None and second is not None and first != second:
                problems.add(f"{locale_name}.json", f'"{keys[0]}" and "{keys[1]}" must have the same text')


# --- C++ output ------------------------------------------------------------------

CATEGORY_INDEX = {form: i for i, form in enumerate(FORMS)}


def cpp_string(text):
    """A UTF-16 literal with every character outside printable ASCII escaped."""
    out = []
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append(f"\\u{code:04X}")
        else:
            out.append(f"\\U{code:08X}")
    return 'u"' + "".join(out) + '"'


def utf16_length(text):
    return sum(2 if ord(ch) > 0xFFFF else 1 for ch in text)


def comment_text(text):
    return json.dumps(text, ensure_ascii=False).replace("*/", "*\\/")


def identifier_of(locale_name):
    return "k" + "".join(part[:1].upper() + part[1:] for part in locale_name.split("_"))


def cpp_type(param_type):
    return "qint64" if param_type == "int" else "const QString&"


def signature(message):
    return ", ".join(f"{cpp_type(t)} {name}" for name, t in message.params)


def english_summary(catalogue, message):
    value = catalogue.raw[catalogue.reference][message.key]
    if isinstance(value, str):
        return comment_text(value)
    return ", ".join(f"{form}: {comment_text(text)}" for form, text in value.items())


def generate_header(catalogue):
    lines = [
        "// Generated by app/l10n/generate_catalogue.py from app/l10n/data; do not edit.",
        "#pragma once",
        "",
        "#include <QString>",
        "#include <QtGlobal>",
        "",
        "#include <functional>",
        "",
        "namespace zandel {",
        "namespace l10n {",
        "struct LocaleTable;",
        "}  // namespace l10n",
        "",
        "// One accessor per message: a getter per fixed text, a method per text",
        "// with parameters. Each comment gives the English text.",
        "class AppLocalizationsMessages {",
        " public:",
    ]
    for message in catalogue.messages.values():
        lines.append(f"  // {english_summary(catalogue, message)}")
        lines.append(f"  QString {message.key}({signature(message)}) const;")
        if message.callable:
            types = ", ".join("const QString&" for _ in message.params)
            lines.append(f"  // {message.key} as a function bound to this table.")
            lines.append(f"  std::function<QString({types})> {message.key}() const;")
    lines += [
        "",
        " protected:",
        "  explicit AppLocalizationsMessages(const l10n::LocaleTable* table) : table_(table) {}",
        "  const l10n::LocaleTable* table_;",
        "};",
        "",
        "}  // namespace zandel",
        "",
    ]
    return "\n".join(lines)


def generate_source(catalogue, platform):
    messages = list(catalogue.messages.values())
    index = {message.key: i for i, message in enumerate(messages)}
    constant_names = list(catalogue.constants)
    lines = [
        "// Generated by app/l10n/generate_catalogue.py from app/l10n/data; do not edit.",
        '#include "l10n/app_localizations_messages.h"',
        "",
        '#include "l10n/message_table.h"',
        '#include "zandel/build_config.h"',
        "",
        "namespace zandel {",
        "namespace l10n {",
        "namespace {",
        "",
        "using K = PieceKind;",
        "",
        "const char* const kConstants[] = {",
    ]
    lines += [f"    {catalogue.constants[name]}," for name in constant_names] or ["    nullptr,"]
    lines += ["};", ""]

    def piece(p):
        kind, value = p
        if kind == "text":
            return f"{{K::Literal, 0, {cpp_string(value)}, {utf16_length(value)}}}"
        if kind == "arg":
            return f"{{K::Argument, {value}, nullptr, 0}}"
        return f"{{K::Constant, {constant_names.index(value)}, nullptr, 0}}"

    table_ids = {locale.name: identifier_of(locale.name) for locale in catalogue.locales}
    # The reference table comes first: the others may borrow its entries.
    ordered = sorted(catalogue.locales, key=lambda locale: locale.name != catalogue.reference)
    for locale in ordered:
        ident = table_ids[locale.name]
        lines.append(f"// {locale.name}")
        slots = ["nullptr"] * len(messages)
        for key, forms in catalogue.entries_for(platform, locale.name).items():
            i = index[key]
            form_slots = ["{nullptr, 0}"] * len(FORMS)
            for form, pieces in forms.items():
                name = f"{ident}{i}{form.capitalize()}"
                lines.append(f"constexpr Piece {name}[] = {{{', '.join(piece(p) for p in pieces)}}};")
                form_slots[CATEGORY_INDEX[form]] = f"{{{name}, {len(pieces)}}}"
            lines.append(f"constexpr MessageEntry {ident}Entry{i} = {{{{{', '.join(form_slots)}}}}};")
            slots[i] = f"&{ident}Entry{i}"
        lines.append(f"const MessageEntry* const {ident}Entries[] = {{")
        lines += [f"    {slot},  // {messages[i].key}" for i, slot in enumerate(slots)]
        lines += ["};", ""]

    for locale in catalogue.locales:
        ident = table_ids[locale.name]
        parent = f"&{table_ids[locale.parent]}Table" if locale.parent else "nullptr"
        lines.append(
            f"const LocaleTable {ident}Table = {{{cpp_string(locale.name)}, {utf16_length(locale.name)}, "
            f"{parent}, {ident}Entries, kConstants}};"
        )
    lines += [
        "",
        "}  // namespace",
        "",
        "std::span<const LocaleTable* const> catalogueTables() {",
        "  static const LocaleTable* const tables[] = {",
    ]
    lines += [f"      &{table_ids[locale.name]}Table," for locale in catalogue.locales]
    lines += [
        "  };",
        "  return tables;",
        "}",
        "",
        "std::span<const MessageInfo> catalogueMessages() {",
        "  static const MessageInfo messages[] = {",
    ]
    for message in messages:
        types = "".join("i" if t == "int" else "s" for _, t in message.params)
        lines.append(f'      {{"{message.key}", "{types}", {"true" if message.plural is not None else "false"}}},')
    lines += ["  };", "  return messages;", "}", "", "}  // namespace l10n", ""]

    for i, message in enumerate(messages):
        params = signature(message)
        lines.append(f"QString AppLocalizationsMessages::{message.key}({params}) const {{")
        if not message.params:
            lines.append(f"  return l10n::fixedText(table_, {i});")
        else:
            args = ", ".join(name for name, _ in message.params)
            lines.append(f"  const l10n::MessageArg args[] = {{{args}}};")
            if message.plural is None:
                lines.append(f"  return l10n::formatMessage(table_, {i}, args);")
            else:
                count = message.params[message.plural][0]
                lines.append(f"  return l10n::formatPluralMessage(table_, {i}, {count}, args);")
        lines.append("}")
        if message.callable:
            types = ", ".join("const QString&" for _ in message.params)
            args = ", ".join(name for name, _ in message.params)
            lines += [
                f"std::function<QString({types})> AppLocalizationsMessages::{message.key}() const {{",
                f"  return [table = table_]({params}) {{ return AppLocalizationsMessages(table).{message.key}({args}); }};",
                "}",
            ]
        lines.append("")
    lines += ["}  // namespace zandel", ""]
    return "\n".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


# --- Driver ------------------------------------------------------------------------


def build(data_dir):
    problems = Problems()
    schema = load_json(os.path.join(data_dir, "schema.json"), problems)
    locales_data = load_json(os.path.join(data_dir, "locales.json"), problems)
    if problems:
        return None, problems
    messages, constants = read_schema(schema, problems)
    reference, locales = read_locales(locales_data, messages, problems)
    if problems:
        return None, problems
    catalogue = Catalogue(messages, constants, reference, locales)
    read_tables(data_dir, catalogue, problems)
    read_linux_tables(data_dir, catalogue, problems)
    fixed = load_json(os.path.join(data_dir, "fixed_rows.json"), problems, required=False)
    if fixed is not None:
        check_fixed_rows(fixed, catalogue, problems)
    return catalogue, problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="folder of the catalogue's data files")
    parser.add_argument("--out", help="folder for the generated C++ (omit to only check the data)")
    parser.add_argument("--platform", choices=PLATFORMS, default="linux", help="whose texts the tables hold")
    options = parser.parse_args(argv)
    catalogue, problems = build(options.data)
    if problems:
        for line in problems.messages:
            print(f"catalogue: {line}", file=sys.stderr)
        print(f"catalogue: {len(problems.messages)} problem(s) in {options.data}", file=sys.stderr)
        return 1
    if options.out:
        os.makedirs(options.out, exist_ok=True)
        write_if_changed(os.path.join(options.out, "app_localizations_messages.h"), generate_header(catalogue))
        write_if_changed(
            os.path.join(options.out, "app_localizations_messages.cpp"),
            generate_source(catalogue, options.platform),
        )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
