"""Drives the real pellmor under a virtual X server through the accessibility
interface (AT-SPI): find windows and controls by name, press keys, wait for the
process to end."""

import os
import shutil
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
