"""The real program under a virtual X server: it starts on the demo data with
the check dialog, and Enter closes it with exit code 0; without konf.ini it ends
with the error box "Fehler" instead."""

import sys
import unittest

import e2e_support as e2e

PELLMOR, DEMO_DB = sys.argv[1], sys.argv[2]


class StartupEndToEnd(unittest.TestCase):
    def run_program(self, **kwargs):
        program = e2e.Program(PELLMOR, DEMO_DB, **kwargs)
        self.addCleanup(program.close)
        return program.start()

    def test_check_dialog_opens_and_enter_ends_the_program(self):
        program = self.run_program()
        app = e2e.application(program.process.pid)
        caption = "Count of Meter Reading => Turnusablesung"
        dialog = e2e.window(app, caption)
        tables = e2e.find(dialog, "Data tables")
        names = [tables.getChildAtIndex(i).name for i in range(tables.childCount)]
        self.assertEqual(names, sorted(names, key=str.lower))
        self.assertIn("eableablg1", names)
        self.assertIn("eableablg2", names)
        self.assertNotIn("EABL_EABLG_EANL", names)
        e2e.activate(caption)
        e2e.press_key("Return")
        self.assertEqual(program.wait_exit(), 0)

    def test_without_konf_ini_the_error_box_ends_the_program(self):
        program = self.run_program(konf=False)
        app = e2e.application(program.process.pid)
        box = e2e.window(app, "Fehler")
        self.assertTrue(any("Es wurde kein Provider gewählt !" in (label.name or "")
                            for label in e2e.pyatspi.findAllDescendants(
                                box, lambda a: a is not None and a.getRole() == e2e.pyatspi.ROLE_LABEL)))
        e2e.activate("Fehler")
        e2e.press_key("Return")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
