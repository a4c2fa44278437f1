#!/usr/bin/env python3
"""Checks the layering of a source tree and prints what breaks it, one finding a line.

    check.py SRC_DIR

Three rules, each over every quoted or angle include of every C++ file under SRC_DIR:
  cycle   no two folders include each other, directly or through other folders;
  layer   a file includes nothing of a layer above its own;
  native  GTK, GDK, WebKit and JavaScriptCore headers are included only where a layer may.

An include is resolved to the one file of the tree whose path ends with the included path (or,
when none does, with that path less its first folder); an include that names no file of the
tree, or more than one, is not an edge. A file's folder is its directory; its layer is the
first folder under SRC_DIR. Exits 0 with a summary line when every rule holds, 1 otherwise.
"""
import os
import re
import sys

# Layer name -> rank: a file may include its own layer and any of lower rank. Layers of equal
# rank stand side by side and include neither each other.
LAYERS = {
    "util": 0,
    "base": 1,
    "core": 2,
    "runtime": 3,
    "plugins": 3,
    "app": 4,
    "tovra": 5,
}
# The layers that own the display: the only ones that may include the native toolkit.
NATIVE_LAYERS = {"runtime", "tovra"}
NATIVE_HEADER = re.compile(r"^(gtk|gdk|gdkx|webkit|webkit2|webkitgtk[^/]*|jsc|JavaScriptCore)(/|\.h$)")

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc", ".hh")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def source_files(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(found)


class Resolver:
    """Finds the file of the tree an include names, by the longest suffix of its path."""

    def __init__(self, files):
        self.by_suffix = {}
        for path in files:
            parts = path.split("/")
            for start in range(len(parts)):
                self.by_suffix.setdefault("/".join(parts[start:]), []).append(path)

    def resolve(self, included):
        matches = self.by_suffix.get(included)
        if not matches and "/" in included:
            matches = self.by_suffix.get(included.split("/", 1)[1])
        return matches[0] if matches and len(matches) == 1 else None


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            found = INCLUDE.match(line)
            if found:
                yield number, found.group(2)


def layer_of(path):
    return path.split("/", 1)[0] if "/" in path else ""


def folder_of(path):
    return path.rsplit("/", 1)[0] if "/" in path else "."


def may_include(layer, other):
    if layer == other:
        return True
    return LAYERS[other] < LAYERS[layer]


def strongly_connected(nodes, edges):
    """The components of more than one node (Tarjan's algorithm, without recursion)."""
    successors = {node: sorted(b for a, b in edges if a == node) for node in nodes}
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, 0)]
        while work:
            node, next_child = work.pop()
            if next_child == 0:
                index[node] = low[node] = counter
                counter += 1
                stack.append(node)
                on_stack.add(node)
            children = successors[node]
            if next_child < len(children):
                work.append((node, next_child + 1))
                child = children[next_child]
                if child not in index:
                    work.append((child, 0))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            # Every child is done: fold their lows in, then close the component if this is its root.
            for child in children:
                if child in on_stack:
                    low[node] = min(low[node], low[child])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    components.append(sorted(component))
    return sorted(components)


def check(root):
    files = source_files(root)
    resolver = Resolver(files)
    findings = []
    edges = set()
    for path in files:
        layer = layer_of(path)
        if layer not in LAYERS:
            findings.append(f"layer: {path} is in no layer (known: {', '.join(LAYERS)})")
            continue
        for number, included in includes_of(root, path):
            where = f"{path}:{number}"
            if NATIVE_HEADER.match(included) and layer not in NATIVE_LAYERS:
                findings.append(f"native: {where} includes {included}, which only "
                                f"{' and '.join(sorted(NATIVE_LAYERS))} may include")
            target = resolver.resolve(included)
            if target is None:
                continue
            other = layer_of(target)
            if other in LAYERS and not may_include(layer, other):
                findings.append(f"layer: {where} includes {target}, of {other}, which {layer} may not include")
            if folder_of(target) != folder_of(path):
                edges.add((folder_of(path), folder_of(target)))
    nodes = sorted({a for a, _ in edges} | {b for _, b in edges})
    for component in strongly_connected(nodes, edges):
        findings.append("cycle: " + " <-> ".join(component))
    return findings, len(nodes), len(edges)


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check.py SRC_DIR", file=sys.stderr)
        return 2
    findings, folders, edges = check(argv[1])
    for finding in findings:
        print(finding)
    if findings:
        print(f"{len(findings)} layering faults")
        return 1
    print(f"layering holds ({folders} folders, {edges} edges)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
