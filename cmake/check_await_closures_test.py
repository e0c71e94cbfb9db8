#!/usr/bin/env python3
"""Shows that check_await_closures.py reports what it should: runs it on small trees of its own
and compares its findings with the forms each tree holds."""

import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_await_closures.py")

# (name, source text, expected "<line>: <kind>" findings)
CASES = [
    ("copying lambda", "Task<> f() {\n    co_await show(context, [title]() { return card(title); });\n}\n",
     ["2: closure"]),
    ("copying lambda among references", "Task<> f() {\n    co_await run([this, &a, name] { use(name); });\n}\n",
     ["2: closure"]),
    ("braced argument", "Task<> f() {\n    auto r = co_await backend->put(Select{photoId}, id);\n}\n", ["2: closure"]),
    ("conditional", "Task<> f() {\n    auto a = c.id ? co_await c.id() : std::nullopt;\n}\n", ["2: conditional"]),
    ("conditional, other branch", "Task<> f() {\n    auto a = c.id ? x\n        : co_await c.id();\n}\n",
     ["3: conditional"]),
    ("awaited if with an awaiting body", "Task<> f() {\n    if (co_await auth->isAuthenticated()) co_await auth->logout();\n}\n",
     ["2: awaited if"]),
    ("awaited if with a block", "Task<> f() {\n    if (!co_await ready()) {\n        co_return;\n    }\n"
     "    if (ok) co_await go();\n}\n", []),
    ("named task", "Task<> f() {\n    auto showing = show(context, [title] { return card(title); });\n"
     "    co_await std::move(showing);\n    auto p = put(Select{photoId});\n    co_await std::move(p);\n}\n", []),
    ("reference captures and awaiters",
     "Task<> f() {\n    co_await db.transaction([&]() -> QCoro::Task<> { co_await apply(Row{1}); });\n"
     "    co_await LockAwaiter{this};\n    co_await run([this] { go(); });\n    co_await items_[index]->next(std::move(r));\n}\n",
     ["2: closure"]),
    ("captureless coroutine lambda", "Task<> f() {\n    co_await guarded(errors_, [](std::shared_ptr<B> b) -> Task<int> { co_return 1; }, backend_);\n}\n",
     []),
    ("returned members and elements",
     "Task<S> f() {\n    co_return state_;\n}\nTask<S> g() {\n    co_return self->mimeType;\n}\n"
     "Task<S> h() {\n    co_return *cache[key].value;\n}\n",
     ["2: returned lvalue", "5: returned lvalue", "8: returned lvalue"]),
    ("returned locals, copies and moves",
     "Task<S> f(Call call) {\n    co_return item;\n    co_return S(state_);\n    co_return std::move(call.arguments);\n"
     "    co_return make(self->id);\n    co_return co_await next();\n    co_return nullptr;\n}\n",
     []),
    ("words in comments and strings",
     "Task<> f() {\n    // co_await show([title] {}) would copy\n    co_await log(\"a ? b : c\");\n    co_await log(\"[x] {\");\n}\n",
     []),
]


def run(root):
    p = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    found = []
    for line in p.stdout.splitlines():
        path, number, kind, _ = line.split(":", 3)
        found.append(f"{number}: {kind.strip()}")
    return p.returncode, found


def main():
    failures = 0
    for name, text, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "case.cpp"), "w") as f:
                f.write(text)
            status, found = run(root)
            ok = found == expected and (status == 1) == bool(expected)
            if not ok:
                failures += 1
                print(f"FAIL {name}: expected {expected} (status {1 if expected else 0}), got {found} (status {status})")
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
