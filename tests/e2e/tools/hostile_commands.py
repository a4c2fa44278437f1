#!/usr/bin/env python3
"""Writes the list of calls the hostile pages make, as JSON [[command, args], ...], to stdout.

Every command of the client's access table (its permission manifests), the client's own
commands (its command set), and commands it never grants or registers. String arguments
may carry "{source}", which the page replaces with the name of the caller.
"""
import glob
import json
import os
import re
import sys


def main():
    tovra = sys.argv[1]  # the client's source directory
    calls = []
    for path in sorted(glob.glob(os.path.join(tovra, "capabilities", "permissions", "*.json"))):
        with open(path, encoding="utf-8") as f:
            manifest = json.load(f)
        plugin = manifest["plugin"]
        plugin = plugin[len("core:"):] if plugin.startswith("core:") else plugin
        for command in manifest.get("commands", []):
            calls.append([f"plugin:{plugin}|{command}", {"label": "main"}])
    with open(os.path.join(tovra, "commands.cpp"), encoding="utf-8") as f:
        own = re.findall(r'command\("([^"]+)"\)', f.read())
    if not own:
        sys.exit("no commands found in the client's command set")
    calls += [[name, {"name": "{source}"}] for name in own]
    # Arguments that would show from outside had the call run: a window title, the launcher.
    special = {
        "plugin:window|set_title": {"label": "main", "value": "Hostile {source}"},
        "plugin:opener|open_url": {"url": "https://example.org/{source}"},
        "plugin:opener|open_path": {"path": "/etc/passwd"},
        "plugin:opener|reveal_item_in_dir": {"paths": ["/etc/passwd"]},
        "plugin:webview|create_webview_window": {"options": {"label": "hostile", "url": "https://example.org/{source}"}},
    }
    calls = [[cmd, special.get(cmd, args)] for cmd, args in calls]
    calls += [
        ["plugin:opener|open_url", {"url": "file:///etc/passwd"}],
        ["plugin:opener|open_url", {"url": "javascript:alert(1)"}],
        ["plugin:fs|read_text_file", {"path": "/etc/passwd"}],
        ["plugin:shell|execute", {"program": "sh", "args": ["-c", "touch hostile-ran"]}],
        ["plugin:opener|no_such_command", {}],
        ["plugin:window|set_title|extra", {"label": "main", "value": "Hostile {source}"}],
        ["plugin:window", {}],
        ["plugin:__KESTU_CHANNEL__|other", {}],
        ["plugin:__KESTU_CHANNEL__|fetch", {}],
        ["no_such_command", {}],
        ["", {}],
    ]
    json.dump(calls, sys.stdout)


if __name__ == "__main__":
    main()
