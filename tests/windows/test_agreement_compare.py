#!/usr/bin/env python3
"""The random agreement test's own judge: what its comparison lets through
and what it reports, and that minimising keeps the cause of a failure."""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agreement_random as agree  # noqa: E402

HEAD = "[File/Folder Action: Delete Path's files matching pattern (C:\\KW\\*.*)]"
REG = "[Registry Action: Delete key HKEY_LOCAL_MACHINE\\x]"


def log(testing, entries, files=0, keys=0, heading=HEAD):
    lines = ["Testing: " + testing, "=" * 32, "", heading] + entries + ["=" * 64, "", "[Results]",
             "Files Deleted\t: %d" % files, "Folders Deleted\t: 0", "Total Size in KB\t: 0 KB", "",
             "Registry Values Deleted\t: 0", "Registry Keys Deleted\t: %d" % keys]
    return "\r\n".join(lines) + "\r\n"


WORLD = agree.World([("dir", "KW"), ("link", "KW/lnk", "KW/Real"), ("file", "KW/Bad/q?.log", 1),
                     ("file", "KW/a.log", 1)], "root")


class Compare(unittest.TestCase):
    def test_agreeing_logs(self):
        # The "Testing:" line and the order of an action's entries never count.
        linux = log("/w/p.cln", ["\tDeleted File: C:\\KW\\a.log", "\tDeleted File: C:\\KW\\b.log"], 2)
        windows = log("Z:\\w\\p.cln", ["\tDeleted File: C:\\KW\\b.log", "\tDeleted File: C:\\KW\\a.log"], 2)
        self.assertIsNone(agree.compare(linux, windows, WORLD))

    def test_what_is_let_through_and_what_is_reported(self):
        cases = [
            # (extra Windows entry, heading, let through)
            ("\tDeleted File: C:\\KW\\lnk\\r.log", HEAD, True),
            ("\tDeleted File: C:\\kw\\LNK", HEAD, True),
            ("\tDeleted File: C:\\KW\\lnk2\\r.log", HEAD, False),
            ("\tDeleted File: C:\\KW\\Bad\\q?.log", HEAD, True),
            ("\tDeleted File: C:\\KW\\Bad\\q\uf03f.log", HEAD, True),
            ("\tDeleted File: C:\\KW\\Bad\\ok.log", HEAD, False),
            ("\tDeleted File: C:\\KW\\Badge.log", HEAD, False),
            ("\tDeleted File: C:\\KW\\c.log", HEAD, False),
            ("\tDeleted Key: Hkey_Local_Machine\\Hardware\\Description", REG, True),
            ("\tDeleted Key: Hkey_Local_Machine\\HardwareX", REG, False),
            ("\tDeleted Value: Hkey_Local_Machine\\System\\MountedDevices\\\\DosDevices\\C:", REG, True),
            # A key above Perflib\009, which deleting would take along.
            ("\tDeleted Key: Hkey_Local_Machine\\Software\\Microsoft\\Windows NT\\CurrentVersion", REG, True),
            ("\tDeleted Key: Hkey_Local_Machine\\Software\\Microsoft\\Windows NT\\Current", REG, False),
            ("\tDeleted Value: Hkey_Local_Machine\\Software\\Microsoft\\Windows NT\\CurrentVersion,x", REG, False),
        ]
        for entry, heading, let_through in cases:
            with self.subTest(entry=entry):
                tags = set()
                linux = log("/w/p.cln", [], 0, 0, heading)
                windows = log("Z:\\w\\p.cln", [entry], 1, 1, heading)
                result = agree.compare(linux, windows, WORLD, tags)
                if let_through:
                    self.assertIsNone(result)
                    self.assertTrue(tags)
                else:
                    self.assertIsNotNone(result)
                    self.assertTrue(any(entry in line for line in result))

    def test_totals_alone_are_reported(self):
        # Equal entries with other totals: a size or count read differently.
        linux = log("/w/p.cln", ["\tDeleted File: C:\\KW\\a.log"], 1)
        windows = log("Z:\\w\\p.cln", ["\tDeleted File: C:\\KW\\a.log"], 2)
        self.assertIsNotNone(agree.compare(linux, windows, WORLD))

    def test_other_actions_are_reported(self):
        linux = log("/w/p.cln", [], heading=HEAD)
        windows = log("Z:\\w\\p.cln", [], heading="Error: Unable to parse file/folder action string #0")
        self.assertIsNotNone(agree.compare(linux, windows, WORLD))


class Minimise(unittest.TestCase):
    def test_ddmin_keeps_the_cause(self):
        for cause in ([7], [3, 12], [0, 19]):
            with self.subTest(cause=cause):
                budget = [200]
                found = agree.ddmin(list(range(20)), lambda items: all(c in items for c in cause), budget)
                self.assertEqual(sorted(found), cause)

    def test_simpler_forms_of_an_action(self):
        self.assertEqual(agree.simpler("C:\\KW\\a*|*.log /X:k.log /S"),
                         ["C:\\KW\\a*|*.log /X:k.log", "C:\\KW\\a*|*.log /S", "C:\\KW\\a* /X:k.log /S",
                          "C:\\KW\\*.log /X:k.log /S"])
        self.assertEqual(agree.simpler("INIFILE=C:\\KW\\a.ini|S|K"), [])

    def test_seeds_repeat(self):
        # A seed names its world and plug-ins: the report's seed reproduces them.
        import random
        one, two = random.Random(5), random.Random(5)
        w1, w2 = agree.make_world(one, "root"), agree.make_world(two, "root")
        self.assertEqual(w1.entries, w2.entries)
        self.assertEqual(agree.make_plugin(one, w1, 0).text(), agree.make_plugin(two, w2, 0).text())


if __name__ == "__main__":
    unittest.main()
