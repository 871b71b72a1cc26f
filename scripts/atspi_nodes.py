# What the AT-SPI scripts share: the trainer found on the accessibility bus
# and the walk through its tree of objects.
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
