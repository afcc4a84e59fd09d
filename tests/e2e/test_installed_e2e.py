"""The installed program: /usr/bin/pellmor, configured in /etc/pellmor, starts
under the virtual X server with the demo data, and Enter ends it with exit code 0."""

import os
import subprocess
import sys
import unittest

import e2e_support as e2e


class InstalledProgram(unittest.TestCase):
    def test_starts_on_the_demo_data(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        process = subprocess.Popen(["/usr/bin/pellmor"], env=env)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        app = e2e.application(process.pid)
        caption = "Count of Meter Reading => Turnusablesung"
        dialog = e2e.window(app, caption)
        tables = e2e.find(dialog, "Data tables")
        self.assertGreaterEqual(tables.childCount, 2)
        e2e.activate(caption)
        e2e.press_key("Return")
        self.assertEqual(process.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
