"""The shared driver's verdict on a test file's run: skipped as a whole (CTest's skipped status) only
when nothing was tested, run when any case ran, even if some of its subtests skipped, and never
skipped when a case failed."""

import io
import os
import sys
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_engine  # noqa: E402


def passing(self):
    pass


def skipping(self):
    self.skipTest("not built")


def failing(self):
    self.fail("wrong")


def half_skipping(self):
    for part in ("built", "missing"):
        with self.subTest(part=part):
            if part == "missing":
                self.skipTest("missing")


def all_subtests_skipping(self):
    for part in ("a", "b"):
        with self.subTest(part=part):
            self.skipTest("missing")


def module_skip():
    raise unittest.SkipTest("no tables")


def class_skip(cls):
    raise unittest.SkipTest("no wine")


def verdict(cases, set_up_module=None, set_up_class=None):
    """skipped_whole of a run over one made-up module whose test class has the given cases."""
    module = types.ModuleType("made_up")
    body = {f"test_{i}": case for i, case in enumerate(cases)}
    if set_up_class:
        body["setUpClass"] = classmethod(set_up_class)
    test_class = type("MadeUp", (unittest.TestCase,), body)
    test_class.__module__ = module.__name__
    module.MadeUp = test_class
    if set_up_module:
        module.setUpModule = set_up_module
    sys.modules[module.__name__] = module
    try:
        suite = unittest.defaultTestLoader.loadTestsFromModule(module)
        result = unittest.TextTestRunner(stream=io.StringIO(), verbosity=0).run(suite)
    finally:
        del sys.modules[module.__name__]
    return uci_engine.skipped_whole(result)


class SkipVerdict(unittest.TestCase):
    def test_cases(self):
        rows = [
            ("setUpModule skips", [passing, passing], module_skip, None, ["no tables"]),
            ("setUpClass skips", [passing], None, class_skip, ["no wine"]),
            ("every case skips itself", [skipping, skipping], None, None, ["not built"]),
            ("every case skips all its subtests", [all_subtests_skipping], None, None, None),
            ("one case runs", [skipping, passing], None, None, None),
            ("some subtests skip", [half_skipping], None, None, None),
            ("a failure beside skips", [skipping, failing], None, None, None),
            ("nothing skips", [passing], None, None, None),
        ]
        for label, cases, set_up_module, set_up_class, expected in rows:
            with self.subTest(label):
                self.assertEqual(verdict(cases, set_up_module, set_up_class), expected)


if __name__ == "__main__":
    uci_engine.run_tests()
