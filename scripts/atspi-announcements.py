#!/usr/bin/python3
# Hears the trainer as a screen reader does: listens on the accessibility
# bus for notifications that show (object:state-changed:showing, which Orca
# speaks at once wherever the focus is) and prints what each one says, while
# it uses the program as a learner would, in English: a run of one second
# with "Type what you hear" (the copy typed on the keyboard), send mode keyed
# with the Ctrl key (E, T, AR and a pattern of no character), and a key
# adapter chosen that is not there. Fails (status 1) when one of these is not
# heard. Run by scripts/atspi-check.sh inside its own accessibility bus.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_nodes import act, all_nodes, trainer_window

heard = []


def on_showing(event):
    if not event.detail1:
        return
    try:
        if event.source.getRoleName() != "notification":
            return
        heard.append(event.source.name)
        print(f"  heard: {event.source.name}", flush=True)
    except Exception as error:   # the object may be gone
        print(f"  (event unreadable: {error})")


def pump(seconds):
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while time.time() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(test, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        pump(0.05)
        found = [h for h in heard if test(h)]
        if found:
            return found[-1]
    return None


def find(window, role, name):
    for node in all_nodes(window):
        if node.getRoleName() == role and node.name == name:
            return node
    raise SystemExit(f"no {role} named {name!r}")


def key_morse(patterns, unit=0.1):
    # One xdotool for the whole keying, so that its start-up falls between
    # no two elements.
    args = []
    for pattern in patterns:
        for element in pattern:
            args += ["keydown", "Control_L", "sleep", str(unit * (3 if element == "-" else 1)),
                     "keyup", "Control_L", "sleep", str(unit)]
        args += ["sleep", str(2 * unit)]
    subprocess.run(["xdotool"] + args, check=True)


def main():
    window = trainer_window()
    # The keys go where the pointer is: there is no window manager to give
    # the window the focus.
    box = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + 8)], check=True)
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    pump(1)
    failures = []

    def expect(what, test, seconds):
        said = wait_for(test, seconds)
        print(f"{'ok' if said else 'NOT HEARD'}: {what}" + (f" -> {said!r}" if said else ""), flush=True)
        if not said:
            failures.append(what)

    act(find(window, "radio button", "English"))
    pump(0.5)

    # A run of one second, its copy typed as it is heard.
    act(find(window, "page tab", "Check"))
    pump(0.5)
    act(find(window, "push button", "Copy"))
    pump(0.5)
    typed = find(window, "check box", "Type what you hear")
    if not typed.getState().contains(pyatspi.STATE_CHECKED):
        act(typed)
    duration = find(window, "spin button", "Duration (seconds):")
    duration.queryValue().currentValue = 1
    pump(0.5)
    print("== a run with its copy typed")
    act(find(window, "push button", "Start"))
    expect("the run's start", lambda h: h == "Run starts", 10)
    pump(1.5)
    subprocess.run(["xdotool", "type", "--delay", "60", "eish"], check=True)
    expect("the run's end with the score of the copy",
           lambda h: h.startswith("Run ended: ") and "characters right" in h, 30)

    # Send mode keyed with Ctrl.
    print("== send mode keyed with Ctrl")
    act(find(window, "page tab", "Send"))
    pump(0.5)
    heard.clear()
    act(find(window, "push button", "Start send mode"))
    expect("send mode's start with the template", lambda h: h.startswith("Send mode starts. Template: "), 10)
    pump(0.5)
    key_morse([".", "-", ".-.-.", "--.--.-"])
    pump(2)
    decoded = heard[1:]
    for char in ("E", "T", "A R", "unreadable"):
        expect(f"the decoded character {char!r}", lambda h, c=char: h == c and h in decoded, 3)
    act(find(window, "push button", "Stop send mode"))
    expect("send mode's end", lambda h: h.startswith("Send mode ended: "), 10)

    # A key adapter that is not there: the joystick, the last of the list.
    print("== an adapter that is not there")
    pump(2)   # the fist window may have come up
    heard.clear()
    chooser = find(window, "combo box", "Keyboard and mouse")
    box = chooser.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # Its list opened with the mouse, the last entry chosen with the keys.
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)
    pump(0.8)
    subprocess.run(["xdotool", "key", "End", "Return"], check=True)
    expect("the error shown in the window", lambda h: h.startswith("Error: "), 15)

    print(f"announcements not heard: {len(failures)}")
    return 1 if failures else 0


sys.exit(main())
