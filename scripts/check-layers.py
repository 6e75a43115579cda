#!/usr/bin/env python3
"""Checks that every include keeps to the layers (platform/README.md, "Layers").

Engine modules: a file of module M includes only headers of M and of the modules M says it
uses in its module.cmake (`engine_module(M USES ...)`), and the build only accepts uses of
modules before M in the order (ENGINE_MODULE_ORDER in platform/engine/CMakeLists.txt). The
store, the plug-ins and the host libraries include only the engine and what is below them;
the game (Classes/) includes the engine, the store, the plug-ins and the host's JNI helpers,
never the desktop host; nothing shipped includes the test harness. No include climbs out of
its folder with "../". The build enforces the same through each library's include root; this
names every wrong include at once, with the rule it breaks.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def engine_modules():
    text = read(os.path.join(ROOT, "platform/engine/CMakeLists.txt"))
    order = re.search(r"set\(ENGINE_MODULE_ORDER([^)]*)\)", text).group(1).split()
    uses = {}
    for module in order:
        cmake = read(os.path.join(ROOT, "platform/engine", module, "module.cmake"))
        call = re.search(r"engine_module\(\s*%s\b([^)]*)\)" % module, cmake)
        words = call.group(1).split() if call else []
        uses[module] = set(words[1:]) if words[:1] == ["USES"] else set()
    return order, uses


def sources(folder):
    for base, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield os.path.join(base, name)


def main():
    order, uses = engine_modules()
    problems = []

    def check(path, allowed, what):
        for include in INCLUDE.findall(read(path)):
            rel = os.path.relpath(path, ROOT)
            if include.startswith("../") or "/../" in include:
                problems.append("%s: \"%s\" climbs out of its folder" % (rel, include))
            elif not allowed(include):
                problems.append("%s: \"%s\" is not allowed in %s" % (rel, include, what))

    def top(include):
        return include.split("/")[0] if "/" in include else None

    for position, module in enumerate(order):
        for used in uses[module]:
            if used not in order[:position]:
                problems.append("platform/engine/%s/module.cmake: %s uses %s, which is not before it" %
                                (module, module, used))
        visible = {module} | uses[module]

        def engine_allowed(include, visible=visible):
            parts = include.split("/")
            if parts[0] != "engine":
                return "/" not in include  # a header of the same folder, or a library's own
            return len(parts) > 2 and parts[1] in visible

        for path in sources(os.path.join("platform/engine", module)):
            check(path, engine_allowed, "engine module %s (it uses %s)" %
                  (module, ", ".join(m for m in order if m in visible)))

    shipped_engine = {"engine/" + m for m in order} | {"engine/engine.h"}

    def engine_header(include):
        return "/".join(include.split("/")[:2]) in shipped_engine or include == "engine/engine.h"

    below = {
        "platform/store": lambda i: engine_header(i) or top(i) in (None, "store"),
        "platform/plugins": lambda i: engine_header(i) or top(i) in (None, "plugins"),
        "Classes": lambda i: engine_header(i) or top(i) in (None, "store", "plugins") or
        i.startswith("host/bridge/") or not i.startswith(("engine/", "host/", "tests/", "tools/")),
    }
    for folder, allowed in below.items():
        for path in sources(folder):
            check(path, allowed, folder)
    for path in sources("platform/host"):
        check(path, lambda i: not i.startswith("engine/testing/"), "the host (the test harness is for tests)")

    for line in problems:
        print(line)
    if problems:
        print("check-layers: %d include(s) break the layers" % len(problems))
        return 1
    print("check-layers: every include keeps to the layers (%s)" % " -> ".join(order))
    return 0


if __name__ == "__main__":
    sys.exit(main())
