"""Drives the real pellmor under a virtual X server through the accessibility
interface (AT-SPI): find windows and controls by name, press keys, wait for the
process to end."""

import os
import shutil
import sqlite3
import subprocess
import tempfile
import time

import pyatspi


class Program:
    def __init__(self, pellmor, demo_db, readings=2000, konf=True):
        self.dir = tempfile.mkdtemp(prefix="pellmor-e2e-")
        self.binary = os.path.join(self.dir, "pellmor")
        shutil.copy2(pellmor, self.binary)
        subprocess.run([demo_db, "--setup", self.dir, "--readings", str(readings)],
                       check=True, stdout=subprocess.DEVNULL)
        if not konf:
            os.remove(os.path.join(self.dir, "konf.ini"))
        self.process = None

    def start(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
        self.process = subprocess.Popen([self.binary], cwd=self.dir, env=env)
        return self

    def wait_exit(self, seconds=20):
        return self.process.wait(timeout=seconds)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def application(pid, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    raise AssertionError("pellmor never appeared on the accessibility bus")


def window(app, caption, seconds=20):
    """The top-level window of the application with exactly this caption."""
    deadline = time.time() + seconds
    seen = []
    while time.time() < deadline:
        seen = []
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is None:
                continue
            seen.append(child.name)
            if child.name == caption and child.getState().contains(pyatspi.STATE_SHOWING):
                return child
        time.sleep(0.2)
    raise AssertionError("no window captioned %r; windows seen: %r" % (caption, seen))


def find(root, name, role=None):
    """The first descendant with this accessible name (and role, when given)."""
    match = pyatspi.findDescendant(
        root, lambda a: a is not None and a.name == name and (role is None or a.getRole() == role))
    if match is None:
        raise AssertionError("no control named %r" % name)
    return match


def press_key(key):
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)


def activate(window_name):
    """Gives the window of that caption the keyboard focus (there is no window manager)."""
    subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % window_name.replace(".", "\\."),
                    "windowfocus", "--sync"], check=True, timeout=20)


def click(accessible):
    """A real mouse click in the middle of the control (a modal dialog opened by
    the click would block an accessibility action until it closes)."""
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)


def select_item(list_accessible, name):
    for i in range(list_accessible.childCount):
        if list_accessible.getChildAtIndex(i).name == name:
            click(list_accessible.getChildAtIndex(i))
            return
    raise AssertionError("no item %r" % name)


def wait_for(predicate, what, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            if predicate():
                return
        except Exception:
            pass
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def label_text(root, description):
    """The caption of the label that the description names (a label's accessible
    name is its caption, which changes)."""
    match = pyatspi.findDescendant(root, lambda a: a is not None and a.description == description)
    if match is None:
        raise AssertionError("no label described as %r" % description)
    return match.name


def dismiss_notice(app, text_part, seconds=60):
    """Waits for the plain message box that holds text_part and presses its OK."""
    def box_with_text():
        for i in range(app.childCount):
            win = app.getChildAtIndex(i)
            if win is None or not win.getState().contains(pyatspi.STATE_SHOWING):
                continue
            labels = pyatspi.findAllDescendants(win, lambda a: a is not None and a.getRole() == pyatspi.ROLE_LABEL)
            if any(text_part in (l.name or "") for l in labels):
                return win
        return None
    wait_for(lambda: box_with_text() is not None, "a message box saying %r" % text_part, seconds)
    click(find(box_with_text(), "OK", pyatspi.ROLE_PUSH_BUTTON))


def grid_rows(grid):
    """A grid's column headers, then every row, each cell as the grid shows it."""
    table = grid.queryTable()
    rows = [[table.getColumnDescription(c) or table.getColumnHeader(c).name for c in range(table.nColumns)]]
    for r in range(table.nRows):
        rows.append([table.getAccessibleAt(r, c).name for c in range(table.nColumns)])
    return rows


class Server:
    """The PostgreSQL server of the test run (tests/support/pg_server.sh wrote
    its address into the state file PELLMOR_PG_STATE names)."""

    def __init__(self, state_file):
        with open(state_file) as state:
            values = dict(line.rstrip("\n").split("=", 1) for line in state if "=" in line)
        self.socket, self.port, self.user = values["socket"], values["port"], values["user"]

    def psql(self, database, sql, stdin=None):
        return subprocess.run(["psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", self.socket,
                               "-p", self.port, "-U", self.user, "-d", database, "-c", sql],
                              input=stdin, check=True, capture_output=True, text=True).stdout

    def load(self, sqlite_file, database):
        """A new database on the server with the tables, indexes, views and rows
        of the SQLite file: its own CREATE statements, the rows as CSV."""
        self.psql("postgres", "CREATE DATABASE " + database)
        with sqlite3.connect(sqlite_file) as db:
            objects = db.execute("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                 "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 ELSE 2 END").fetchall()
        for kind, name, sql in objects:
            self.psql(database, sql.replace("WITHOUT ROWID", ""))
            if kind == "table":
                rows = subprocess.run(["sqlite3", "-csv", sqlite_file, "SELECT * FROM " + name],
                                      check=True, capture_output=True, text=True).stdout
                self.psql(database, "\\copy " + name + " FROM STDIN WITH (FORMAT csv)", stdin=rows)
        self.psql(database, "ANALYZE")

    def connection_string(self, database):
        return "Data Source=%s;Port=%s;Initial Catalog=%s;User ID=%s" % (self.socket, self.port, database, self.user)
