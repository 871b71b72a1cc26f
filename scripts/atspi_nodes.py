# What the AT-SPI scripts share: the trainer found on the accessibility bus,
# and the walk through its tree of objects and an action on one of them.
import sys
import time

import pyatspi


def find_app(name, seconds=20):
    """The application whose name holds `name`, waited for; None if it never comes."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and name in app.name.lower():
                return app
        time.sleep(0.3)
    return None


def all_nodes(node, depth=0):
    """`node` and every object below it, depth first."""
    if node is None or depth > 40:
        return
    yield node
    for child in node:
        yield from all_nodes(child, depth + 1)


def trainer_window():
    """The trainer's main window; ends the script (status 2) when the trainer never appears."""
    app = find_app("quillbox")
    if app is None:
        print("the trainer did not appear on the accessibility bus")
        sys.exit(2)
    return app[0]


def act(node):
    """Presses, toggles or focuses `node` as its first such action does; else its first action."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "Toggle", "toggle", "click", "SetFocus", "setFocus"):
            action.doAction(i)
            return
    if action.nActions:
        action.doAction(0)
