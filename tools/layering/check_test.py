#!/usr/bin/env python3
"""The layering check's own verdicts: on the fixture tree (a folder cycle, includes that run up
or across the layers, the toolkit in plain C++, a folder of no layer, beside includes every rule
allows) it reports exactly those faults and fails; on a tree that keeps every rule it passes."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check.py")

FIXTURE_FINDINGS = {
    "cycle: util/kestu/util <-> util/kestu/util/text",
    "cycle: base/kestu/ipc <-> core/kestu/menu",
    "layer: base/kestu/ipc/message.hpp:3 includes core/kestu/menu/model.hpp, of core, "
    "which base may not include",
    "layer: plugins/kestu/plugins/window/plugin.hpp:3 includes runtime/kestu/runtime/window.hpp, "
    "of runtime, which plugins may not include",
    "native: core/kestu/menu/model.cpp:2 includes gtk/gtk.h, which only runtime and tovra may include",
    "layer: extra/tool.cpp is in no layer (known: util, base, core, runtime, plugins, app, tovra)",
}

failures = []


def run(tree):
    done = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True, check=False)
    return done.returncode, done.stdout.splitlines()


def expect(what, condition):
    if not condition:
        failures.append(what)


code, lines = run(os.path.join(HERE, "fixture", "src"))
findings = set(lines[:-1])
expect(f"the fixture fails (exit {code})", code == 1)
for missing in sorted(FIXTURE_FINDINGS - findings):
    expect(f"reported: {missing}", False)
for extra in sorted(findings - FIXTURE_FINDINGS):
    expect(f"not reported: {extra}", False)
expect(f"the last line counts the faults: {lines[-1:]}", lines[-1:] == [f"{len(FIXTURE_FINDINGS)} layering faults"])

# A tree that keeps the rules: each layer includes only those below it, the runtime the toolkit.
with tempfile.TemporaryDirectory() as tree:
    files = {
        "util/kestu/util/text.hpp": "#pragma once\n#include <string>\n",
        "base/kestu/ipc/message.hpp": '#pragma once\n#include "kestu/util/text.hpp"\n',
        "runtime/kestu/runtime/view.cpp": '#include <webkit2/webkit2.h>\n#include "kestu/ipc/message.hpp"\n',
        "app/kestu/app/app.cpp": '#include "kestu/runtime/view.cpp"\n#include "kestu/ipc/message.hpp"\n',
    }
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
        with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
            out.write(text)
    code, lines = run(tree)
    expect(f"a tree that keeps the rules passes (exit {code}: {lines})",
           code == 0 and lines == ["layering holds (4 folders, 4 edges)"])

for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} of the layering check's verdicts wrong" if failures else "the layering check judges rightly")
sys.exit(1 if failures else 0)
