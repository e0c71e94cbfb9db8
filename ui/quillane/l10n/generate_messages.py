#!/usr/bin/env python3
"""Turns the English message data file into the catalogue's C++.

Reads messages_en.json (one object per message: name, arguments with their types, and either
a text or plural forms), checks it, and writes three files into the output folder:

  app_localizations_messages.inc     the accessor declarations, included inside AppLocalizations
  app_localizations_messages.cpp     the message table (sorted by name) and the accessors
  app_localizations_accessor_calls.inc
                                     for the tests: every accessor called with sample arguments

Texts mark an argument's place as <name>. ${setting} in a text is replaced by the build setting
of that name (--setting name=value); a text naming an unknown setting is an error.
"""

import argparse
import json
import re
import sys
from pathlib import Path

ARGUMENT_TYPES = {
    # data type: (C++ parameter type, table enumerator)
    "String": ("const QString&", "Text"),
    "int": ("int", "Integer"),
    "num": ("double", "Number"),
    "DateTime": ("const QDateTime&", "DateTime"),
}

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq
""".split())

# Members of AppLocalizations that are not messages; a message may not take their names.
RESERVED_MEMBERS = {"english", "current", "lookup", "contains", "metadata", "metadataByName", "message"}

PLACEHOLDER = re.compile(r"<([^<>]*)>")
SETTING = re.compile(r"\$\{(\w+)\}")
NAME = re.compile(r"[a-z][A-Za-z0-9_]*")


class DataError(Exception):
    pass


def cpp_string(text):
    """A UTF-16 C++ literal (u"...") holding exactly `text`."""
    out = ['u"']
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
        elif code < 0xA0:
            out.append("\\x%02x" % code)
        elif code <= 0xFFFF:
            out.append("\\u%04X" % code)
        else:
            out.append("\\U%08X" % code)
    out.append('"')
    return "".join(out)


def substitute_settings(text, settings, name):
    def value(match):
        key = match.group(1)
        if key not in settings:
            raise DataError(f"{name}: unknown setting ${{{key}}}")
        return settings[key]
    return SETTING.sub(value, text)


def check_message(message, settings):
    name = message.get("name")
    if not isinstance(name, str) or not NAME.fullmatch(name):
        raise DataError(f"bad message name {name!r}")
    if name in CPP_KEYWORDS or name in RESERVED_MEMBERS:
        raise DataError(f"{name}: the name cannot be an accessor")
    known = {"name", "args", "text", "plural", "metadata"}
    if set(message) - known:
        raise DataError(f"{name}: unknown fields {sorted(set(message) - known)}")
    args = message.get("args", [])
    arg_names = []
    for arg in args:
        if arg.get("type") not in ARGUMENT_TYPES:
            raise DataError(f"{name}: argument {arg.get('name')!r} has an unknown type")
        if not NAME.fullmatch(arg.get("name", "")) or arg["name"] in CPP_KEYWORDS:
            raise DataError(f"{name}: bad argument name {arg.get('name')!r}")
        if (arg["type"] == "DateTime") != ("format" in arg):
            raise DataError(f"{name}: a date argument, and only a date argument, has a format")
        arg_names.append(arg["name"])
    if len(set(arg_names)) != len(arg_names):
        raise DataError(f"{name}: an argument name appears twice")
    if ("text" in message) == ("plural" in message):
        raise DataError(f"{name}: a message has either a text or plural forms")
    if "text" in message:
        texts = {"text": message["text"]}
    else:
        plural = message["plural"]
        if set(plural) != {"count", "one", "other", "zero"}:
            raise DataError(f"{name}: plural forms are count, one, other and zero")
        count = [a for a in args if a["name"] == plural["count"]]
        if not count or count[0]["type"] not in ("int", "num"):
            raise DataError(f"{name}: the plural count must be a number argument")
        texts = {form: plural[form] for form in ("one", "other", "zero")}
    for form, text in texts.items():
        if not isinstance(text, str):
            raise DataError(f"{name}: {form} is not a text")
        texts[form] = substitute_settings(text, settings, name)
        for placeholder in PLACEHOLDER.findall(texts[form]):
            if placeholder not in arg_names:
                raise DataError(f"{name}: <{placeholder}> names no argument")
    metadata = message.get("metadata", arg_names)
    if any(m not in arg_names for m in metadata):
        raise DataError(f"{name}: metadata names an unknown argument")
    return {"name": name, "args": args, "texts": texts, "metadata": metadata,
            "plural_index": arg_names.index(message["plural"]["count"]) if "plural" in message else -1}


def load(path, settings):
    data = json.loads(Path(path).read_text(encoding="utf-8"))
    messages = [check_message(m, settings) for m in data]
    names = [m["name"] for m in messages]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        raise DataError(f"messages defined twice: {', '.join(duplicates)}")
    # The table is searched by name, so it is laid out in ascending UTF-16 code-unit order.
    return sorted(messages, key=lambda m: m["name"].encode("utf-16-be"))


def parameters(message):
    return ", ".join(f"{ARGUMENT_TYPES[a['type']][0]} {a['name']}" for a in message["args"])


def write_declarations(messages):
    lines = ["// Generated from messages_en.json by generate_messages.py; do not edit.",
             "// One accessor per message, included inside class AppLocalizations."]
    for m in messages:
        lines.append(f"QString {m['name']}({parameters(m)}) const;")
    return "\n".join(lines) + "\n"


def write_table(messages):
    out = ["// Generated from messages_en.json by generate_messages.py; do not edit.",
           '#include "ui/quillane/l10n/app_localizations.h"',
           '#include "ui/quillane/l10n/message_definition.h"',
           "",
           "#include <QtCore/QDateTime>",
           "#include <QtCore/QVariant>",
           "",
           "namespace quillane {",
           "namespace {",
           "",
           "using enum MessageArgumentType;",
           ""]
    for i, m in enumerate(messages):
        if m["args"]:
            items = ", ".join(
                f"{{{cpp_string(a['name'])}, {ARGUMENT_TYPES[a['type']][1]}, {cpp_string(a.get('format', ''))}}}"
                for a in m["args"])
            out.append(f"constexpr MessageArgument kArguments{i}[] = {{{items}}};")
            out.append(f"constexpr QStringView kMetadata{i}[] = {{{', '.join(cpp_string(n) for n in m['metadata'])}}};"
                       if m["metadata"] else f"constexpr std::span<const QStringView> kMetadata{i};")
    out.append("")
    out.append("constexpr MessageDefinition kMessages[] = {")
    for i, m in enumerate(messages):
        args = f"kArguments{i}" if m["args"] else "{}"
        meta = f"kMetadata{i}" if m["args"] else "{}"
        t = m["texts"]
        if m["plural_index"] < 0:
            body = f"{cpp_string(t['text'])}, -1, {{}}, {{}}, {{}}"
        else:
            body = (f"{{}}, {m['plural_index']}, {cpp_string(t['one'])}, {cpp_string(t['other'])}, "
                    f"{cpp_string(t['zero'])}")
        out.append(f"    {{{cpp_string(m['name'])}, {args}, {meta}, {body}}},")
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const MessageDefinition> englishMessageDefinitions() { return kMessages; }")
    out.append("")
    for i, m in enumerate(messages):
        values = ", ".join(f"QVariant({a['name']})" for a in m["args"])
        out.append(f"QString AppLocalizations::{m['name']}({parameters(m)}) const {{")
        out.append(f"  return message(kMessages[{i}], {{{values}}});")
        out.append("}")
    out.append("")
    out.append("}  // namespace quillane")
    return "\n".join(out) + "\n"


SAMPLE_DATE = "QDateTime(QDate(2026, 6, 5), QTime(9, 30))"


def sample_values(message):
    """Distinct sample arguments, so that a swapped argument shows in the result."""
    values = []
    for i, a in enumerate(message["args"]):
        if a["type"] == "String":
            values.append(f'QStringLiteral("[{a["name"]}]")')
        elif a["type"] == "int":
            values.append(str(2 + i))
        elif a["type"] == "num":
            values.append(f"{2 + i}.0")
        else:
            values.append(SAMPLE_DATE)
    return values


def write_accessor_calls(messages):
    lines = ["// Generated from messages_en.json by generate_messages.py; do not edit.",
             "// {name, sample arguments, the accessor called with those arguments}"]
    for m in messages:
        values = sample_values(m)
        lines.append(f"{{QStringLiteral(\"{m['name']}\"), QVariantList{{{', '.join(values)}}}, "
                     f"[](const AppLocalizations& l) {{ return l.{m['name']}({', '.join(values)}); }}}},")
    return "\n".join(lines) + "\n"


def write_if_changed(path, text):
    # Unchanged outputs keep their time stamps, so that nothing recompiles needlessly.
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--setting", action="append", default=[], metavar="NAME=VALUE")
    options = parser.parse_args()
    settings = dict(s.split("=", 1) for s in options.setting)
    try:
        messages = load(options.data, settings)
    except (DataError, json.JSONDecodeError, KeyError, TypeError) as error:
        print(f"{options.data}: {error}", file=sys.stderr)
        return 1
    out = Path(options.out_dir)
    out.mkdir(parents=True, exist_ok=True)
    write_if_changed(out / "app_localizations_messages.inc", write_declarations(messages))
    write_if_changed(out / "app_localizations_messages.cpp", write_table(messages))
    write_if_changed(out / "app_localizations_accessor_calls.inc", write_accessor_calls(messages))
    return 0


if __name__ == "__main__":
    sys.exit(main())
