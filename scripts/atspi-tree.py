#!/usr/bin/python3
# Lists what a screen reader finds in the running trainer through AT-SPI:
# on every page, every control a user can reach (showing and focusable) with
# its role, name and description; fails (status 1) when one has no name.
# Run by scripts/atspi-check.sh inside its own accessibility bus.
import sys
import time

import pyatspi

from atspi_nodes import act, all_nodes, trainer_window


def reachable(node, out, depth=0):
    if node is None or depth > 40:
        return
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    if states.contains(pyatspi.STATE_FOCUSABLE):
        out.append(node)
    for child in node:
        reachable(child, out, depth + 1)


def main():
    window = trainer_window()
    unnamed = 0
    for language in ("Deutsch", "English"):
        # The language buttons on the preferences page.
        for node in all_nodes(window):
            if node.getRoleName() == "radio button" and node.name == language:
                act(node)
        time.sleep(0.5)
        tabs = [n for n in all_nodes(window) if n.getRoleName() == "page tab"]
        for index, tab in enumerate(tabs):
            act(tab)
            time.sleep(0.4)
            found = []
            reachable(window, found)
            print(f"== {language}, page {index}: {tab.name}")
            for node in found:
                name = node.name or ""
                description = (node.description or "").replace("\n", " ")
                print(f"  {node.getRoleName():14} | {name:34} | {description[:70]}")
                if not name.strip():
                    unnamed += 1
                    print("  ^^^ no name")
    print(f"controls without a name: {unnamed}")
    return 1 if unnamed else 0


sys.exit(main())
