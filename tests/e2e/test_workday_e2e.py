"""The auditor's day on the demo data, through the real program's window: select
a table, Check, Details, Cross Tab., Show, Complete DS, Download. TMP1, TMP2 and
the downloaded file are then checked against the same queries run with the
sqlite3 shell."""

import os
import subprocess
import sys
import unittest

import e2e_support as e2e
import pyatspi

PELLMOR, DEMO_DB = sys.argv[1], sys.argv[2]
CHECK_QUERY = ("SELECT eableablg1.ANLAGE FROM eableablg1 GROUP BY eableablg1.ANLAGE, eableablg1.ABLESTYP "
               "HAVING (((eableablg1.ABLESTYP) = '01'))")


def sqlite(database, sql):
    return subprocess.run(["sqlite3", database, sql], check=True, capture_output=True, text=True).stdout


class WorkdayEndToEnd(unittest.TestCase):
    def test_the_auditors_day(self):
        program = e2e.Program(PELLMOR, DEMO_DB, readings=3000)
        self.addCleanup(program.close)
        home = os.path.join(program.dir, "home")
        os.makedirs(home)
        os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        program.start()
        database = os.path.join(program.dir, "pellmor-demo.db")
        app = e2e.application(program.process.pid)

        check = e2e.window(app, "Count of Meter Reading => Turnusablesung")
        e2e.select_item(e2e.find(check, "Data tables"), "eableablg1")
        e2e.wait_for(lambda: e2e.label_text(check, "Selected table") == "eableablg1", "the selected table")

        e2e.click(e2e.find(check, "Check", pyatspi.ROLE_PUSH_BUTTON))
        e2e.wait_for(lambda: e2e.label_text(check, "Stop of check") not in ("", "./."), "the end of the check")
        e2e.wait_for(lambda: e2e.find(check, "Details", pyatspi.ROLE_PUSH_BUTTON).getState().contains(
            pyatspi.STATE_ENABLED), "Details to be enabled")

        e2e.click(e2e.find(check, "Details", pyatspi.ROLE_PUSH_BUTTON))
        e2e.wait_for(lambda: e2e.label_text(check, "Stop of details") not in ("", "./."), "the end of the details")
        details = e2e.find(check, "Readings of the installation")
        e2e.wait_for(lambda: details.queryTable().nRows > 0, "readings in the details grid")

        # Cross Tab. is enabled again by a click into the check result.
        installations = e2e.find(check, "Installations found")
        e2e.click(installations)
        e2e.wait_for(lambda: e2e.find(check, "Cross Tab.", pyatspi.ROLE_PUSH_BUTTON).getState().contains(
            pyatspi.STATE_ENABLED), "Cross Tab. to be enabled")
        e2e.click(e2e.find(check, "Cross Tab.", pyatspi.ROLE_PUSH_BUTTON))
        cross = e2e.window(app, "Cross Tab. of eableablg1")
        e2e.click(e2e.find(cross, "Show", pyatspi.ROLE_PUSH_BUTTON))
        e2e.dismiss_notice(app, "Cross Tab. completed.")

        e2e.wait_for(lambda: e2e.find(cross, "Complete DS", pyatspi.ROLE_PUSH_BUTTON).getState().contains(
            pyatspi.STATE_ENABLED), "Complete DS to be enabled")
        e2e.click(e2e.find(cross, "Complete DS", pyatspi.ROLE_PUSH_BUTTON))
        rel = e2e.window(app, "Rel. Data of eableablg1")
        e2e.click(e2e.find(rel, "Download", pyatspi.ROLE_PUSH_BUTTON))
        e2e.dismiss_notice(app, "Download completed, have a look to " + os.path.join(home, "Downloads") + "/ . ")

        e2e.click(e2e.find(rel, "OK", pyatspi.ROLE_PUSH_BUTTON))
        e2e.wait_for(lambda: not rel.getState().contains(pyatspi.STATE_SHOWING), "the download dialog to close")
        e2e.click(e2e.find(cross, "OK", pyatspi.ROLE_PUSH_BUTTON))
        e2e.wait_for(lambda: not cross.getState().contains(pyatspi.STATE_SHOWING), "the cross tab to close")
        e2e.click(e2e.find(check, "OK", pyatspi.ROLE_PUSH_BUTTON))
        self.assertEqual(program.wait_exit(), 0)

        # TMP1: the installations of the check, in its order.
        self.assertEqual(sqlite(database, "SELECT ANLAGE FROM TMP1 ORDER BY rowid"), sqlite(database, CHECK_QUERY))
        # TMP2: the ANLAGE column of the cross tab's query.
        with open(os.path.join(program.dir, "konf1.txt"), encoding="utf-8") as konf1:
            cross_query = konf1.read().replace("#", "eableablg1").replace("@", "Turnusablesung").rstrip()
        self.assertEqual(sqlite(database, "SELECT ANLAGE FROM TMP2 ORDER BY rowid"),
                         sqlite(database, "SELECT ANLAGE FROM (%s)" % cross_query.rstrip(";")))
        # The file: the join of TMP2 with the readings and both texts.
        expected = subprocess.run(
            ["sqlite3", "-separator", ";", "-newline", ";\r\n", database,
             "SELECT TMP2.ANLAGE, e.ABLBELNR, strftime('%d.%m.%Y', e.ADAT), e.V_ZWSTAND, e.MASSREAD, e.ABLESART, "
             "e.ABLESTYP, e.ISTABLART, te614.TEXT40, te436.TEXT40 FROM ((TMP2 LEFT JOIN eableablg1 e ON "
             "TMP2.ANLAGE = e.ANLAGE) LEFT JOIN te614 ON e.ABLESTYP = te614.ABLESART) LEFT JOIN te436 ON "
             "e.ISTABLART = te436.ISTABLART"], check=True, capture_output=True).stdout
        header = b"ANLAGE;ABLBELNR;ADAT;V_ZWSTAND;MASSREAD;ABLESART;ABLESTYP;ISTABLART;TEXT40_ABLESTYP;TEXT40_ISTABLART;\r\n"
        with open(os.path.join(home, "Downloads", "eableablg_target_eableablg1_red.csv"), "rb") as downloaded:
            self.assertEqual(downloaded.read(), header + expected)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
