#!/usr/bin/env python3
"""`make install` and `make uninstall` into a scratch DESTDIR, and the Debian packages of
scripts/make-deb.py unpacked into a scratch root: the files each puts where it should, the manual
page naming every option the engine lists, the installed engine's handshake and search, nothing
left after the uninstall, the package's fields (no dependency: the programs are static) and lintian
without an error. The package part skips, with one line, without dpkg-deb or for a build whose
programs are not static (the sanitizer builds); lintian alone skips without lintian.

    python3 tests/setup/test_install.py --build BUILD_DIR --data tests/data
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "uci"))
import uci_engine  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def build_tools():
    """The build's 64-bit tools, by name."""
    return sorted(name for name in os.listdir(uci_engine.BUILD_DIR)
                  if re.fullmatch(r"vexa-[a-z0-9]+", name) and os.access(os.path.join(uci_engine.BUILD_DIR, name), os.X_OK))


def engine_option_names(program):
    out, _, status = uci_engine.run_lines(program, ["uci", "quit"])
    assert status == 0, status
    return [re.match(r"option name (.+?) type ", line).group(1) for line in out if line.startswith("option name ")]


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


def check_engine(test, program):
    """The handshake and a fixed-depth search, as the build's engine64 answers them."""
    lines = ["uci", "setoption name OwnBook value false", "position startpos moves e2e4", "go depth 6"]
    out, err, status = uci_engine.run_lines(program, lines + ["isready"])
    reference, _, _ = uci_engine.run_lines(uci_engine.program_path("engine64"), lines + ["isready"])
    test.assertEqual((status, err), (0, ""))
    test.assertIn("uciok", out)
    bestmove = [line for line in out if line.startswith("bestmove")]
    test.assertEqual(bestmove, [line for line in reference if line.startswith("bestmove")])


def is_static(program):
    dump = subprocess.run(["readelf", "-l", program], capture_output=True, text=True).stdout
    return "INTERP" not in dump


class Install(unittest.TestCase):
    def test_install_then_uninstall(self):
        with tempfile.TemporaryDirectory() as destdir:
            make = ["make", "--no-print-directory", "-C", ROOT, f"BUILD_DIR={uci_engine.BUILD_DIR}",
                    f"DESTDIR={destdir}", "PREFIX=/opt/vexa"]
            # A make of its own, not one inheriting the flags of a make that started the tests.
            env = {key: value for key, value in os.environ.items() if key not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
            subprocess.run(make + ["install"], check=True, capture_output=True, env=env)
            prefix = os.path.join(destdir, "opt/vexa")
            present = set(files_under(prefix))
            expected = {"bin/vexa", "share/doc/vexa/README.md", "share/doc/vexa/GUI.txt",
                        "share/doc/vexa/installed-files", "share/man/man6/vexa.6"}
            expected |= {f"bin/{tool}" for tool in build_tools()} | {f"share/man/man6/{tool}.6" for tool in build_tools()}
            if uci_engine.program_path("engine32"):
                expected |= {"bin/vexa32", "share/man/man6/vexa32.6"}
            self.assertEqual(present, expected)
            check_engine(self, os.path.join(prefix, "bin/vexa"))
            if uci_engine.program_path("engine32"):
                out, _, status = uci_engine.run_lines(os.path.join(prefix, "bin/vexa32"), ["uci", "quit"])
                self.assertEqual((status, out[-1]), (0, "uciok"))
            with open(os.path.join(prefix, "share/man/man6/vexa.6")) as page:
                text = page.read().replace("\\-", "-")
            for name in engine_option_names(uci_engine.program_path("engine64")):
                self.assertIn(f'.B "{name}"', text)
            subprocess.run(make + ["uninstall"], check=True, capture_output=True, env=env)
            self.assertEqual(files_under(destdir), [])


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("dpkg-deb") is None:
            raise unittest.SkipTest("dpkg-deb not found: the Debian packages are not made")
        if not is_static(uci_engine.program_path("engine64")):
            raise unittest.SkipTest("the build's programs are not static: no Debian package of them")
        cls.work = tempfile.mkdtemp()
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make-deb.py"), "--build", uci_engine.BUILD_DIR,
                        "--out", cls.work], check=True, capture_output=True)
        cls.packages = {re.search(r"_(\w+)\.deb$", name).group(1): os.path.join(cls.work, name)
                        for name in os.listdir(cls.work) if name.endswith(".deb")}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_packages_install_and_run(self):
        expected = {"amd64"} | ({"i386"} if uci_engine.program_path("engine32") else set())
        self.assertEqual(set(self.packages), expected)
        for architecture, package in self.packages.items():
            with self.subTest(architecture=architecture), tempfile.TemporaryDirectory() as scratch:
                fields = subprocess.run(["dpkg-deb", "-f", package], capture_output=True, text=True,
                                        check=True).stdout
                self.assertIn(f"Architecture: {architecture}\n", fields)
                self.assertIn("Section: games\n", fields)
                self.assertNotRegex(fields, r"(?m)^(Pre-)?Depends:")
                subprocess.run(["dpkg-deb", "-x", package, scratch], check=True)
                present = set(files_under(scratch))
                expected = {"usr/games/vexa", "usr/share/doc/vexa/copyright", "usr/share/doc/vexa/changelog.gz",
                            "usr/share/doc/vexa/README.md.gz", "usr/share/doc/vexa/GUI.txt",
                            "usr/share/man/man6/vexa.6.gz", "usr/share/lintian/overrides/vexa"}
                expected |= {f"usr/games/{tool}" for tool in build_tools()}
                expected |= {f"usr/share/man/man6/{tool}.6.gz" for tool in build_tools()}
                self.assertEqual(present, expected)
                program = os.path.join(scratch, "usr/games/vexa")
                self.assertTrue(is_static(program))
                if architecture == "amd64":
                    check_engine(self, program)
                else:
                    out, _, status = uci_engine.run_lines(program, ["uci", "quit"])
                    self.assertEqual((status, out[-1]), (0, "uciok"))
                with gzip.open(os.path.join(scratch, "usr/share/man/man6/vexa.6.gz"), "rt") as page:
                    self.assertIn(".SH OPTIONS", page.read())

    def test_lintian_finds_no_error(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian not found: the packages are not checked")
        for architecture, package in self.packages.items():
            with self.subTest(architecture=architecture):
                done = subprocess.run(["lintian", "--tag-display-limit", "0", package], capture_output=True, text=True)
                errors = [line for line in done.stdout.split("\n") if line.startswith("E: ")]
                self.assertEqual(errors, [], done.stdout)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    uci_engine.run_tests()
