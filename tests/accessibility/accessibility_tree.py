# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks velmora's accessibility tree through AT-SPI: every button of the main window and of its
dialogs is a push button with a name. The dialogs are opened as a keyboard user opens them: the
focus is put on the button (AT-SPI's grab focus, as Tab would) and Space is pressed.

    accessibility_tree.py VELMORA_PID OUTPUT_FOLDER
"""
import subprocess
import sys
import time

import pyatspi

PID = int(sys.argv[1])
OUTPUT = sys.argv[2]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def wait_for(what, probe, seconds=30.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    raise SystemExit("FAIL: gave up waiting for " + what)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == PID:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def windows(app):
    return [w for w in app if w is not None and showing(w)]


def buttons(window):
    return [n for n in walk(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(n)]


def check_window(window, what, expected_names=()):
    """Every button shown is a named push button; the expected names are among them; nothing
    that takes the focus is left an unnamed filler."""
    found = buttons(window)
    names = [b.name for b in found]
    print("%s: %d buttons: %s" % (what, len(found), ", ".join(names)))
    if not found:
        fail("%s shows no push button" % what)
    for button in found:
        if not button.name.strip():
            fail("%s: a push button without a name (%s)" % (what, button.description))
    for name in expected_names:
        if name not in names:
            fail("%s: no push button named %r" % (what, name))
    for node in walk(window):
        state = node.getState()
        if node.getRole() in (pyatspi.ROLE_FILLER, pyatspi.ROLE_UNKNOWN) and state.contains(pyatspi.STATE_FOCUSABLE) \
                and state.contains(pyatspi.STATE_SHOWING):
            fail("%s: a focusable %s without a role" % (what, node.getRoleName()))
    return found


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def press(button):
    """Focuses the button as Tab would and presses Space on it."""
    button.queryComponent().grabFocus()
    wait_for("the focus on " + button.name, lambda: button.getState().contains(pyatspi.STATE_FOCUSED), 10)
    key("space")


def main_window(app):
    shown = [w for w in windows(app) if any(b.name == "Output Format" for b in buttons(w))]
    return shown[0] if shown else None


def open_dialog(app, owner, button_name):
    target = [b for b in buttons(owner) if b.name == button_name]
    if not target:
        fail("%r has no button %r" % (owner.name, button_name))
        return None
    before = {w.name for w in windows(app)}
    press(target[0])
    return wait_for("the dialog of " + button_name,
                    lambda: next((w for w in windows(app) if w.name not in before and buttons(w)), None))


def close_by_escape(app, dialog):
    name = dialog.name
    key("Escape")
    wait_for("%s to close" % name, lambda: all(w.name != name for w in windows(app)))


app = wait_for("velmora on the accessibility bus", application)
main = wait_for("the main window with a video", lambda: main_window(application()))
# The loaded video enables the player; names that other work may reword are not listed.
wait_for("the loaded video", lambda: any(b.name == "Play" and b.getState().contains(pyatspi.STATE_ENABLED)
                                         for b in buttons(main)))
check_window(main, "main window", ["Load", "Help", "Menu", "Play", "Capture", "Output Size", "Effect", "Frames",
                                   "Output Format", "Start", "Browse", "Video file", "Output folder"])

dialogs = [
    ("Output Format", ["OK", "Cancel"]),
    ("Output Size", ["OK", "Cancel"]),
    ("Effect", ["None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur", "Sharpen", "Noise", "Brighten",
                "Red", "Green", "Blue"]),
    ("Frames", ["OK"]),
    ("Start and end time", ["OK", "Cancel"]),
]
for button_name, expected in dialogs:
    dialog = open_dialog(app, main, button_name)
    if dialog is None:
        continue
    found = check_window(dialog, "dialog %r (from %s)" % (dialog.name, button_name), expected)
    if button_name == "Frames":
        # The picture names dialog opens from the frames dialog.
        names = [b for b in found if b.name == "Names..."]
        if names:
            inner = open_dialog(app, dialog, "Names...")
            check_window(inner, "dialog %r (from Names...)" % inner.name, ["OK"])
            close_by_escape(app, inner)
        else:
            fail("the frames dialog has no Names... button")
    close_by_escape(app, dialog)

# The overwrite question: a second run finds the first run's pictures.
for attempt in (1, 2):
    start = [b for b in buttons(main) if b.name == "Start"][0]
    wait_for("Start to be usable", lambda: start.getState().contains(pyatspi.STATE_ENABLED))
    before = {w.name for w in windows(app)}
    press(start)
    question = wait_for("a question after run %d" % attempt,
                        lambda: next((w for w in windows(app) if w.name not in before and buttons(w)), None), 60)
    if attempt == 1:
        # The completion question; Esc, its "No", leaves the folder unopened.
        check_window(question, "completion question %r" % question.name, ["Yes", "No"])
        close_by_escape(app, question)
        continue
    found = check_window(question, "overwrite question %r" % question.name,
                         ["Replace", "Replace all", "Skip", "Cancel"])
    cancel = [b for b in found if b.name == "Cancel"]
    if cancel:
        name = question.name
        press(cancel[0])
        wait_for("the question to close", lambda: all(w.name != name for w in windows(app)))

if failures:
    sys.exit(1)
print("every button of the window and its dialogs is a named push button")
