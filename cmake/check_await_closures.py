#!/usr/bin/env python3
"""Refuses the co_await forms that g++ 12 compiles wrongly.

g++ 12.2 (Debian 12's compiler) miscompiles two shapes of coroutine code; both corrupt the heap
at run time, far from the line that caused it:

  closure      a temporary that the awaited call receives by value and that owns what it holds:
               a lambda that captures by copy (`co_await f([name] { ... })`), or a braced
               temporary of a class type (`co_await g(Request{id, text})`). Its destructor runs
               twice.
  conditional  `co_await` inside a conditional expression (`a ? co_await f() : b`): the result
               of the awaited branch is released once too often.
  awaited if   an `if` whose condition awaits and whose body is one unbraced awaiting statement
               (`if (co_await signedIn()) co_await signOut();`): the coroutine resumed into freed
               memory when the condition's answer came back.

And one shape that QCoro itself mishandles:

  returned lvalue  `co_return` of an object that outlives the coroutine: a member
               (`co_return state_;`, `co_return self->mimeType;`), an element
               (`co_return cache[key];`). QCoro's promise takes a non-const lvalue as a forwarding
               reference and moves from it, so the object is left emptied for its next reader.
               Return a copy (`co_return ApplicationState(state_);`) or, for an object that ends
               with the coroutine anyway, say so (`co_return std::move(call.arguments);`).

The co_await forms are avoided by starting the call first, as the rest of the tree does (tasks start
eagerly), and awaiting the named task:

    auto showing = showModal(context, [name] { ... });
    const bool confirmed = co_await std::move(showing);

An awaiter made in place (`co_await LockAwaiter{this}`) is not a call argument and is allowed.

Usage: check_await_closures.py <root> [<folder> ...]; prints each finding as
"<path>:<line>: <kind>: <text>" and exits 1 when there is one.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h")
SKIPPED_FOLDERS = {".git", "build", "build-release", "build-debug"}


def blank_literals_and_comments(text):
    """The text with comments and string and character literals blanked (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        raw = re.match(r'R"([^(\s]{0,16})\(', text[i:i + 20])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = ")" + raw.group(1) + '"'
            j = text.find(end, i)
            j = n if j < 0 else j + len(end)
            out.append('""' + re.sub(r"[^\n]", "", text[i:j]))
            i = j
            continue
        c = text[i]
        # A quote after a digit is a digit separator (1'000), not a character literal.
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def operand_end(text, start):
    """Where the expression awaited from `start` ends: at a closing bracket of an enclosing
    expression, or at a ';', ',', '?' or ':' outside brackets."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return i
        elif depth == 0:
            if c in ";,?":
                return i
            if c == ":" and not text.startswith("::", i) and text[i - 1] != ":":
                return i
        i += 1
    return i


def statement_bounds(text, at):
    begin = max(text.rfind(";", 0, at), text.rfind("{", 0, at), text.rfind("}", 0, at)) + 1
    end = text.find(";", at)
    return begin, len(text) if end < 0 else end


LAMBDA = re.compile(r"\[([^\[\]]*)\]\s*(\(|\{|mutable\b|->)")
BRACED = re.compile(r"[A-Za-z_][A-Za-z_0-9]*(::[A-Za-z_][A-Za-z_0-9]*)*(<[^<>;{}]*>)?\s*\{")
KEYWORDS_BEFORE_BRACE = {"return", "co_return", "else", "do", "try", "const", "override", "noexcept", "mutable"}


def copies_captures(captures):
    parts = [p.strip() for p in captures.split(",") if p.strip()]
    return any(not (p == "this" or p.startswith("&")) for p in parts)


def matching(text, at):
    """The index just past the bracket that closes the one at `at`."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def lambdas_in(operand):
    """(start, end, captures) of each lambda of the operand, outermost first."""
    spans = []
    i = 0
    while True:
        lm = LAMBDA.search(operand, i)
        if not lm:
            return spans
        before = operand[:lm.start()].rstrip()
        if before and (before[-1].isalnum() or before[-1] in "_)]"):
            i = lm.end()  # a subscript, not a lambda
            continue
        at = lm.end() - len(lm.group(2))
        if operand[at] == "(":
            at = matching(operand, at)
        body = operand.find("{", at)
        end = matching(operand, body) if body >= 0 else len(operand)
        spans.append((lm.start(), end, lm.group(1)))
        i = end


def findings_in(text):
    """(line, kind, text) for each refused form in one source's blanked text."""
    found = []
    for m in re.finditer(r"\bco_await\b", text):
        line = text.count("\n", 0, m.start()) + 1
        begin, end = statement_bounds(text, m.start())
        statement = text[begin:end]
        if re.search(r"\?", statement):
            found.append((line, "conditional", " ".join(statement.split())))
            continue
        op_start = m.end()
        op_stop = operand_end(text, op_start)
        operand = text[op_start:op_stop]
        stripped = operand.lstrip()
        lead = len(operand) - len(stripped)
        lambdas = lambdas_in(operand)
        if any(copies_captures(captures) for _, _, captures in lambdas):
            found.append((line, "closure", " ".join(operand.split())))
            continue
        # Lambda bodies are statements of their own, checked where they await.
        outside = list(operand)
        for begin_at, end_at, _ in lambdas:
            outside[begin_at:end_at] = " " * (end_at - begin_at)
        outside = "".join(outside)
        for bm in BRACED.finditer(outside):
            if bm.start() == lead:
                continue  # the awaiter itself, made in place
            word = bm.group(0).rstrip("{ ").split("<")[0].split("::")[-1]
            if word in KEYWORDS_BEFORE_BRACE:
                continue
            # Only a temporary passed to the awaited call counts: a braced type inside the
            # call's parentheses.
            if "(" not in outside[:bm.start()]:
                continue
            found.append((line, "closure", " ".join(operand.split())))
            break
    return found


IF_START = re.compile(r"\bif\s*(constexpr\s*)?\(")

# `co_return` of a member, a pointed-to object's member or an element: a chain of names, member
# accesses and subscripts, with no call in it.
RETURNED = re.compile(r"\bco_return\s+([^;]*);")
LVALUE = re.compile(r"\*?\s*[A-Za-z_]\w*(\s*(->|\.)\s*[A-Za-z_]\w*|\[[^\]\[]*\])*")


def returned_lvalues_in(text):
    """(line, kind, text) for each `co_return` of a member or an element."""
    found = []
    for m in RETURNED.finditer(text):
        operand = m.group(1).strip()
        if not LVALUE.fullmatch(operand):
            continue
        plain = re.fullmatch(r"\*?\s*([A-Za-z_]\w*)", operand)
        if plain and not plain.group(1).endswith("_"):
            continue  # a local: it ends with the coroutine
        if plain and plain.group(1) in ("nullptr", "true", "false", "this"):
            continue
        line = text.count("\n", 0, m.start()) + 1
        found.append((line, "returned lvalue", "co_return " + " ".join(operand.split()) + ";"))
    return found


def awaited_ifs_in(text):
    """(line, kind, text) for each `if (... co_await ...) co_await ...;`."""
    found = []
    for m in IF_START.finditer(text):
        open_at = text.index("(", m.start())
        close = matching(text, open_at)
        if not re.search(r"\bco_await\b", text[open_at:close]):
            continue
        body = text[close:].lstrip()
        if re.match(r"(co_return\s+)?co_await\b", body) or re.match(r"[^;{}]*=\s*co_await\b", body):
            line = text.count("\n", 0, m.start()) + 1
            end = text.find(";", close)
            found.append((line, "awaited if", " ".join(text[m.start():end if end >= 0 else close].split())))
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    root = argv[1]
    folders = argv[2:] or ["."]
    findings = []
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIPPED_FOLDERS and not d.startswith("build"))
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                if "co_await" not in text and "co_return" not in text:
                    continue
                text = blank_literals_and_comments(text)
                if "co_await" not in text and "co_return" not in text:
                    continue
                rel = os.path.relpath(path, root)
                for line, kind, what in sorted(findings_in(text) + awaited_ifs_in(text) + returned_lvalues_in(text)):
                    findings.append(f"{rel}:{line}: {kind}: {what[:160]}")
    for f in findings:
        print(f)
    if findings:
        print(f"{len(findings)} coroutine form(s) that g++ 12 or QCoro mishandle: start the call into a "
              "named task first, then co_await std::move(task); co_return a copy of a member or an element",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
