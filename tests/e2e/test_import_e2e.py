"""An auditor's first day with data of their own: a CSV export of readings and
the two code tables are imported with pellmor-import, which writes konf.ini
(--setup); the real program then starts on that database under a virtual X
server, and the check run through its window lists exactly the installations
that the same grouping query gives in the sqlite3 shell."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

import e2e_support as e2e
import pyatspi

PELLMOR, IMPORT = sys.argv[1], sys.argv[2]
CHECK_QUERY = ("SELECT eimport.ANLAGE FROM eimport GROUP BY eimport.ANLAGE, eimport.ABLESTYP "
               "HAVING (((eimport.ABLESTYP) = '01'))")


def write_csv(path, header, rows, encoding="utf-8"):
    with open(path, "w", encoding=encoding, newline="") as out:
        out.write(";".join(header) + "\r\n")
        for row in rows:
            out.write(";".join(row) + "\r\n")


def readings(count):
    generator = random.Random(7)
    rows = []
    for number in range(count):
        # Installation numbers with leading zeros: the import keeps them text.
        installation = "%010d" % generator.randrange(1, 400)
        rows.append([installation, "01", "%012d" % (100000000000 + number),
                     generator.choice(["01", "01", "02", "03"]), "01", generator.choice(["01", "02"]),
                     "%02d.%02d.2024" % (generator.randrange(1, 29), generator.randrange(1, 13)),
                     "%d,%03d" % (generator.randrange(10000), generator.randrange(1000)), "01"])
    return rows


class ImportEndToEnd(unittest.TestCase):
    def test_imported_csv_is_checked_like_the_shell_says(self):
        folder = tempfile.mkdtemp(prefix="pellmor-import-e2e-")
        self.addCleanup(shutil.rmtree, folder, True)
        program_dir = os.path.join(folder, "program")
        os.makedirs(program_dir)
        binary = os.path.join(program_dir, "pellmor")
        shutil.copy2(PELLMOR, binary)
        database = os.path.join(folder, "audit.db")

        write_csv(os.path.join(folder, "readings.csv"),
                  ["ANLAGE", "SPARTE", "ABLBELNR", "ABLESTYP", "ABLESART", "ISTABLART", "ADAT", "V_ZWSTAND",
                   "MASSREAD"], readings(3000))
        write_csv(os.path.join(folder, "te614.csv"), ["ABLESART", "TEXT40"],
                  [["01", "Turnusablesung"], ["02", "Zwischenablesung"], ["03", "Einzugsablesung"]], "cp1252")
        write_csv(os.path.join(folder, "te436.csv"), ["ISTABLART", "TEXT40"],
                  [["01", "Ablesung durch Ableser"], ["02", "Kundenselbstablesung"]])
        for name, table in (("te614.csv", "te614"), ("te436.csv", "te436"), ("readings.csv", "eimport")):
            subprocess.run([IMPORT, "csv", os.path.join(folder, name), "--table", table, "--into", database,
                            "--setup", program_dir, "--quiet"], check=True)
        self.assertTrue(os.path.exists(os.path.join(program_dir, "konf.ini")))

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   HOME=folder)
        process = subprocess.Popen([binary], cwd=program_dir, env=env)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        app = e2e.application(process.pid)
        check = e2e.window(app, "Count of Meter Reading => Turnusablesung")
        e2e.select_item(e2e.find(check, "Data tables"), "eimport")
        e2e.wait_for(lambda: e2e.label_text(check, "Selected table") == "eimport", "the selected table")
        e2e.click(e2e.find(check, "Check", pyatspi.ROLE_PUSH_BUTTON))
        e2e.wait_for(lambda: e2e.label_text(check, "Stop of check") not in ("", "./."), "the end of the check")

        tmp1 = subprocess.run(["sqlite3", database, "SELECT ANLAGE FROM TMP1"], check=True, capture_output=True,
                              text=True).stdout.split()
        expected = subprocess.run(["sqlite3", database, CHECK_QUERY], check=True, capture_output=True,
                                  text=True).stdout.split()
        self.assertGreater(len(expected), 100)
        self.assertEqual(tmp1, expected)
        self.assertTrue(all(len(anlage) == 10 and anlage.startswith("0000000") for anlage in tmp1))
        grid = e2e.find(check, "Installations found")
        self.assertEqual(grid.queryTable().nRows, len(expected))

        e2e.activate("Count of Meter Reading => Turnusablesung")
        e2e.click(e2e.find(check, "OK", pyatspi.ROLE_PUSH_BUTTON))
        self.assertEqual(process.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
