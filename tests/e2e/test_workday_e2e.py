"""The auditor's day on the demo data, through the real program's window: select
a table, Check, Details, Cross Tab., Show, the second cross tab, Complete DS,
Download. The crosstab grids are checked against the same crosstabs counted here
record by record; TMP1, TMP2 and the downloaded file against the same queries
run with the sqlite3 shell.

With PELLMOR_PG_STATE set, the same day runs on the PostgreSQL server of the
test run: the demo data loaded there, konf.ini naming it. The grids must be
the same; TMP1 and TMP2 are read from the server, and the downloaded file holds
the same lines (in the order of the server's plan, which the join leaves open)."""

import collections
import csv
import io
import os
import sqlite3
import subprocess
import sys
import unittest

import e2e_support as e2e
import pyatspi

PELLMOR, DEMO_DB, KONF_TOOL = sys.argv[1], sys.argv[2], sys.argv[3]
SERVER = e2e.Server(os.environ["PELLMOR_PG_STATE"]) if os.environ.get("PELLMOR_PG_STATE") else None
CHECK_QUERY = ("SELECT eableablg1.ANLAGE FROM eableablg1 GROUP BY eableablg1.ANLAGE, eableablg1.ABLESTYP "
               "HAVING (((eableablg1.ABLESTYP) = '01'))")


def sqlite(database, sql):
    return subprocess.run(["sqlite3", database, sql], check=True, capture_output=True, text=True).stdout


def crosstab(records, headings, keep=lambda group: True):
    """Counts (installation, code, extra) records into the crosstab the demo's
    query files describe: per installation the headings, then one count per
    code that occurs, 0 where none; installations in order."""
    codes = sorted({code for _, code, _ in records})
    groups = collections.defaultdict(list)
    for installation, code, extra in records:
        groups[installation].append((code, extra))
    rows = []
    for installation in sorted(groups):
        group = groups[installation]
        if keep(group):
            counts = collections.Counter(code for code, _ in group)
            rows.append([installation] + headings(group) + [str(counts[code]) for code in codes])
    return codes, rows


def first_crosstab(database):
    """Installations × reading types, for installations with more than one
    periodic reading; SPARTE and the total as row headings."""
    with sqlite3.connect(database) as db:
        records = [(a, t, (s, text)) for a, s, t, text in db.execute(
            "SELECT e.ANLAGE, e.SPARTE, e.ABLESTYP, te614.TEXT40 FROM eableablg1 e "
            "LEFT JOIN te614 ON e.ABLESTYP = te614.ABLESART")]
    codes, rows = crosstab(records, lambda g: [max(s for _, (s, _) in g), str(len(g))],
                           lambda g: sum(1 for _, (_, text) in g if (text or "").casefold() == "turnusablesung") > 1)
    return [["ANLAGE", "SPARTE", "Total"] + codes] + rows


def second_crosstab(database, installations):
    """The installations of TMP2 × actual reading categories, with the total."""
    with sqlite3.connect(database) as db:
        records = [(a, c, None) for a, c in db.execute("SELECT ANLAGE, ISTABLART FROM eableablg1")
                   if a in installations]
    codes, rows = crosstab(records, lambda g: [str(len(g))])
    return [["ANLAGE", "Total"] + codes] + rows


class WorkdayEndToEnd(unittest.TestCase):
    def test_the_auditors_day(self):
        program = e2e.Program(PELLMOR, DEMO_DB, readings=3000)
        self.addCleanup(program.close)
        home = os.path.join(program.dir, "home")
        os.makedirs(home)
        os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        database = os.path.join(program.dir, "pellmor-demo.db")
        if SERVER:
            server_database = "e2e_workday_%d" % os.getpid()
            SERVER.load(database, server_database)
            konf = os.path.join(program.dir, "konf.ini")
            with open(konf) as f:
                text = f.read()
            text = text.replace("Provider=SQLite", "Provider=PostgreSQL")
            text = "\n".join("Pfad=;" + SERVER.connection_string(server_database) if line.startswith("Pfad=") else line
                             for line in text.split("\n"))
            with open(konf, "w") as f:
                f.write(text)
        program.start()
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
        expected_cross = first_crosstab(database)
        self.assertGreater(len(expected_cross), 2)
        self.assertEqual(e2e.grid_rows(e2e.find(cross, "Cross tab result")), expected_cross)

        # F1: the second cross tab, over the installations the first left in TMP2.
        e2e.activate(cross.name)
        e2e.press_key("F1")
        second = e2e.window(app, "Show 2. Rel. Cross Tab. of eableablg1")
        e2e.click(e2e.find(second, "Show", pyatspi.ROLE_PUSH_BUTTON))
        e2e.dismiss_notice(app, "Cross Tab. completed.")
        self.assertEqual(e2e.grid_rows(e2e.find(second, "Second cross tab result")),
                         second_crosstab(database, {row[0] for row in expected_cross[1:]}))
        e2e.click(e2e.find(second, "OK", pyatspi.ROLE_PUSH_BUTTON))
        e2e.wait_for(lambda: not second.getState().contains(pyatspi.STATE_SHOWING), "the second cross tab to close")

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

        if SERVER:
            scratch = lambda table: SERVER.psql(server_database, "SELECT anlage FROM %s.%s" % (SERVER.user, table)).split()
            # TMP1: the installations of the check (in the order of the server's plan).
            self.assertEqual(sorted(scratch("tmp1")), sorted(sqlite(database, CHECK_QUERY).split()))
            self.assertEqual(scratch("tmp2"), [row[0] for row in expected_cross[1:]])
        else:
            # TMP1: the installations of the check, in its order.
            self.assertEqual(sqlite(database, "SELECT ANLAGE FROM TMP1 ORDER BY rowid"), sqlite(database, CHECK_QUERY))
            # TMP2: the ANLAGE column of the cross tab, in its order.
            self.assertEqual(sqlite(database, "SELECT ANLAGE FROM TMP2 ORDER BY rowid").split(),
                             [row[0] for row in expected_cross[1:]])
        # The file: the join of TMP2 with the readings and both texts.
        tmp2 = ",".join("'%s'" % row[0] for row in expected_cross[1:])
        expected = subprocess.run(
            ["sqlite3", "-separator", ";", "-newline", ";\r\n", database,
             "WITH TMP2(ANLAGE) AS (SELECT value FROM json_each('[%s]')) " % tmp2.replace("'", '"')
             + "SELECT TMP2.ANLAGE, e.ABLBELNR, strftime('%d.%m.%Y', e.ADAT), e.V_ZWSTAND, e.MASSREAD, e.ABLESART, "
             "e.ABLESTYP, e.ISTABLART, te614.TEXT40, te436.TEXT40 FROM ((TMP2 LEFT JOIN eableablg1 e ON "
             "TMP2.ANLAGE = e.ANLAGE) LEFT JOIN te614 ON e.ABLESTYP = te614.ABLESART) LEFT JOIN te436 ON "
             "e.ISTABLART = te436.ISTABLART"], check=True, capture_output=True).stdout
        header = b"ANLAGE;ABLBELNR;ADAT;V_ZWSTAND;MASSREAD;ABLESART;ABLESTYP;ISTABLART;TEXT40_ABLESTYP;TEXT40_ISTABLART;\r\n"
        with open(os.path.join(home, "Downloads", "eableablg_target_eableablg1_red.csv"), "rb") as downloaded:
            written = downloaded.read()
        self.assertTrue(written.startswith(header))
        if SERVER:
            self.assertEqual(sorted(written[len(header):].split(b"\r\n")), sorted(expected.split(b"\r\n")))
        else:
            self.assertEqual(written, header + expected)

        # The working papers: the trail lists the day's steps in order, and
        # the check still gives the rows it gave.
        listed = subprocess.run([KONF_TOOL, "history", os.path.join(program.dir, "konf.ini"), "--csv"],
                                check=True, capture_output=True).stdout.decode("utf-8")
        trail = list(csv.DictReader(io.StringIO(listed, newline="")))
        self.assertEqual([entry["ACTION"] for entry in trail],
                         ["check", "details", "cross tab", "second cross tab", "download"])
        verified = subprocess.run([KONF_TOOL, "history", os.path.join(program.dir, "konf.ini"), "--verify",
                                   trail[0]["ID"]], capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        self.assertEqual(verified.stdout.splitlines()[-1], "reproduced")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
