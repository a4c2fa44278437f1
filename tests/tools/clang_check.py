#!/usr/bin/env python3
"""Compiles every source of the framework's libraries with clang (syntax only), as the tree's
compile database builds them: same include paths and defines, so what clang refuses here is
what a clang build (the fuzz targets') would refuse. With a unity build the database holds the
batches, so this is a few large compiler runs rather than one per file.

  clang_check.py <clang++> <compile_commands.json> <extra source>...

(Where clang is missing, tests/CMakeLists.txt runs missing_tool.sh in its place.)
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

LIBRARIES = re.compile(r"(^|/)src/CMakeFiles/kestu_(util|core|runtime|plugins)\.dir/")


def syntax_only(clang, arguments):
    """The compile command with clang in place of the compiler and no object written."""
    out, drop = [clang], False
    for arg in arguments[1:]:
        if drop:
            drop = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            drop = True
        elif arg in ("-c", "-MD", "-MMD") or arg.startswith("-fdiagnostics-color"):
            pass
        else:
            out.append(arg)
    # Only errors matter here; g++'s own warning options are unknown to clang.
    return out + ["-fsyntax-only", "-w"]


def main():
    clang, database, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(database) as f:
        entries = json.load(f)
    runs = []
    for e in entries:
        arguments = e.get("arguments") or shlex.split(e["command"])
        output = arguments[arguments.index("-o") + 1] if "-o" in arguments else e.get("output", "")
        if LIBRARIES.search(output):
            runs.append((e["file"], syntax_only(clang, arguments), e["directory"]))
    if not runs:
        print("FAIL: no framework source in " + database)
        return 1
    # A test file named on the command line is compiled with a core batch's flags.
    core_file, core_command, core_directory = next(r for r in runs if "kestu_core.dir" in r[0])
    for source in extra:
        runs.append((source, [source if a == core_file else a for a in core_command], core_directory))

    def run(item):
        source, command, directory = item
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return source, done.returncode, done.stderr

    failed = 0
    jobs = max(1, min(4, os.cpu_count() or 1))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for source, code, errors in pool.map(run, runs):
            if code != 0:
                failed += 1
                print(f"FAIL: clang refuses {source}:\n{errors[-4000:]}")
    print(f"clang check: {len(runs) - failed} of {len(runs)} compiler runs accepted")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
