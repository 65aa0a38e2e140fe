#!/usr/bin/python3
"""Reads what an application shows on the accessibility bus, as a screen reader would.

  accessible_tree.py [--app NAME] [--timeout SECONDS] print
      prints the application's accessible tree, one node a line, indented by depth:
      role (as AT-SPI names it, a hyphen for a space: label, push-button), "name", then
      description=, text= and value= where present
  accessible_tree.py [--app NAME] [--timeout SECONDS] wait [--role ROLE] [--name REGEX] [--gone]
      waits until a node of that role whose name matches REGEX (searched, not anchored) is in
      the tree, or with --gone until none is; prints the matching node's line

The application is looked for among the desktop's children by its name (default pellora) until it
appears. Status 0 when done, 1 when the timeout (default 30 s) passes first, 2 for a wrong command
line. Needs the session bus of the application (DBUS_SESSION_BUS_ADDRESS) with the accessibility
bus launcher on it.
"""

import argparse
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

POLL_SECONDS = 0.2
# A tree far deeper or wider than any window's means the application answers garbage.
MAX_DEPTH = 64
MAX_NODES = 20000


def find_application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        try:
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        except GLib.Error:
            continue  # an application that left while being asked
    return None


def role_of(node):
    return node.get_role_name().replace(" ", "-")


def line_of(node):
    """role "name" [description="..."] [text="..."] [value=...], the strings quoted."""
    parts = [role_of(node), quoted(node.get_name())]
    description = node.get_description()
    if description:
        parts.append("description=" + quoted(description))
    interfaces = node.get_interfaces()
    if "Text" in interfaces:
        parts.append("text=" + quoted(Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))))
    if "Value" in interfaces:
        parts.append("value=%g" % Atspi.Value.get_current_value(node))
    return " ".join(parts)


def quoted(text):
    return '"' + (text or "").replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


class Node:
    """What is read of one node: its role, its name and its line, indented by its depth."""

    def __init__(self, depth, node):
        self.role = role_of(node)
        self.name = node.get_name() or ""
        self.line = "  " * depth + line_of(node)


def walk(node, depth, nodes):
    """Appends node and everything below it to nodes, depth first."""
    if depth > MAX_DEPTH or len(nodes) >= MAX_NODES:
        raise RuntimeError("the accessible tree is deeper or larger than any window's")
    nodes.append(Node(depth, node))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, nodes)


def tree(app_name):
    """The lines of the application's tree, or None while it is not on the bus (or leaving)."""
    app = find_application(app_name)
    if app is None:
        return None
    try:
        # Atspi caches what it has read; a fresh read each time sees the names as they are now.
        app.clear_cache()
        nodes = []
        walk(app, 0, nodes)
        return nodes
    except GLib.Error:
        return None


def matches(node, role, name):
    return (role is None or node.role == role) and (name is None or name.search(node.name) is not None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default="pellora", help="the application's accessible name")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait at most")
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("print", help="print the application's accessible tree")
    wait = commands.add_parser("wait", help="wait for a node to appear (or with --gone, to go)")
    wait.add_argument("--role", help='a role as print shows it, e.g. "static" or "push-button"')
    wait.add_argument("--name", type=re.compile, help="a regular expression the name matches")
    wait.add_argument("--gone", action="store_true", help="wait until no such node is left")
    arguments = parser.parse_args()
    if arguments.command == "wait" and arguments.role is None and arguments.name is None:
        parser.error("wait needs --role, --name or both")

    Atspi.init()
    deadline = time.monotonic() + arguments.timeout
    last = None
    while True:
        nodes = tree(arguments.app)
        if nodes is not None:
            last = nodes
            if arguments.command == "print":
                print("\n".join(node.line for node in nodes))
                return 0
            found = [node for node in nodes if matches(node, arguments.role, arguments.name)]
            if found and not arguments.gone:
                print(found[0].line.lstrip())
                return 0
            if not found and arguments.gone:
                return 0
        if time.monotonic() >= deadline:
            break
        time.sleep(POLL_SECONDS)

    if last is None:
        print("no application named %r on the accessibility bus" % arguments.app, file=sys.stderr)
    else:
        print("the tree of %r after %g s:" % (arguments.app, arguments.timeout), file=sys.stderr)
        print("\n".join(node.line for node in last), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
