#!/usr/bin/env python3
"""scripts/fetch-fathom.sh on apt sources of a fixture (VEXA_APT_ETC), in a scratch copy of the
repository's scripts: the deb-src entries it derives from both source formats (the same URIs,
suites, components and keys; disabled stanzas, comments and deb-src lines left out), that it writes
only inside the copy's .deps/, and, when the source cannot be had (the fixture's mirror refuses
connections), the reason kept in .deps/fathom-missing.txt and given again without asking apt until
--retry. It runs as a user who is not root (as root: as "nobody"), so apt's own state must be
enough for it to reach the network. Also: no file of the repository names a package registry's
host.

    python3 tests/setup/test_fetch_fathom.py --build BUILD_DIR --data tests/data
"""

import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "uci"))
import uci_engine  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# A port on the loopback where nothing listens: apt's connections are refused at once.
MIRROR = "http://127.0.0.1:9"
KEY = "/usr/share/keyrings/debian-archive-keyring.gpg"
ONE_LINE = f"""\
# a comment, and a deb-src line, which is not copied
deb-src {MIRROR}/src bookworm main
deb [ arch=amd64,i386 signed-by={KEY} check-valid-until=no ] {MIRROR}/debian bookworm main contrib  # comment
deb {MIRROR}/security bookworm-security main
"""
DEB822 = f"""\
Types: deb
URIs: {MIRROR}/off
Suites: off
Components: main
Enabled: no

# a stanza with an embedded key
Types: deb deb-src
URIs: {MIRROR}/ports
Suites: stable stable-updates
Components: main non-free
Architectures: amd64 i386
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBFake
 -----END PGP PUBLIC KEY BLOCK-----
"""
EXPECTED = f"""\
Types: deb-src
URIs: {MIRROR}/debian
Suites: bookworm
Components: main contrib
signed-by: {KEY}
check-valid-until: no

Types: deb-src
URIs: {MIRROR}/security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: {MIRROR}/ports
Suites: stable stable-updates
Components: main non-free
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBFake
 -----END PGP PUBLIC KEY BLOCK-----

"""


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


class FetchFathom(unittest.TestCase):
    def setUp(self):
        if shutil.which("apt-get") is None:
            self.skipTest("apt-get not found: the fetch of the table source is not tried")
        self.work = tempfile.mkdtemp()
        self.repo = os.path.join(self.work, "repo")
        os.makedirs(os.path.join(self.repo, "scripts"))
        shutil.copy(os.path.join(ROOT, "scripts", "fetch-fathom.sh"), os.path.join(self.repo, "scripts"))
        etc = os.path.join(self.work, "etc")
        os.makedirs(os.path.join(etc, "sources.list.d"))
        with open(os.path.join(etc, "sources.list"), "w") as f:
            f.write(ONE_LINE)
        with open(os.path.join(etc, "sources.list.d", "extra.sources"), "w") as f:
            f.write(DEB822)
        with open(os.path.join(etc, "sources.list.d", "old.list.disabled"), "w") as f:
            f.write(f"deb {MIRROR}/disabled x main\n")
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        # apt tries a refused connection once instead of three times.
        config = os.path.join(self.work, "apt.conf")
        with open(config, "w") as f:
            f.write('Acquire::Retries "0";\n')
        self.env = dict(os.environ, VEXA_APT_ETC=etc, HOME=self.home, TMPDIR=self.home, APT_CONFIG=config)
        self.user = []
        if os.geteuid() == 0:
            if shutil.which("runuser") is None:
                self.skipTest("runuser not found: the fetch is not tried as a user who is not root")
            nobody = pwd.getpwnam("nobody")
            for root, dirs, names in os.walk(self.work):
                for name in [root] + [os.path.join(root, entry) for entry in dirs + names]:
                    os.chown(name, nobody.pw_uid, nobody.pw_gid)
            self.user = ["runuser", "-u", "nobody", "--"]

    def tearDown(self):
        shutil.rmtree(self.work)

    def fetch(self, *arguments):
        return subprocess.run(self.user + ["bash", os.path.join(self.repo, "scripts", "fetch-fathom.sh"), *arguments],
                              capture_output=True, text=True, env=self.env, timeout=120)

    def test_derived_sources_and_the_kept_reason(self):
        done = self.fetch("--own-lists")
        self.assertEqual(done.returncode, 1, done.stderr)
        deps = os.path.join(self.repo, ".deps")
        with open(os.path.join(deps, "apt", "sources.list.d", "derived.sources")) as f:
            self.assertEqual(f.read(), EXPECTED)
        with open(os.path.join(deps, "fathom-missing.txt")) as f:
            reason = f.read().strip()
        self.assertRegex(reason, r"^apt-get source fathom failed \(.*127\.0\.0\.1")
        self.assertIn(f"no endgame tables: {reason}", done.stderr)
        # Nothing outside .deps: not in the copy, not in the home or temporary folder.
        self.assertEqual(sorted(os.listdir(self.repo)), [".deps", "scripts"])
        self.assertEqual(os.listdir(self.home), [])
        # The kept answer, without apt: the update's log is not written again.
        os.remove(os.path.join(deps, "apt", "update.log"))
        again = self.fetch()
        self.assertEqual(again.returncode, 1)
        self.assertIn(reason, again.stderr)
        self.assertFalse(os.path.exists(os.path.join(deps, "apt", "update.log")))
        self.assertEqual(self.fetch("--retry", "--quiet", "--own-lists").returncode, 1)
        self.assertTrue(os.path.exists(os.path.join(deps, "apt", "update.log")))


class Repository(unittest.TestCase):
    def test_no_package_registry_host_is_named(self):
        hosts = re.compile(r"\b(deb|ftp|security|snapshot|httpredir)\.debian\.org\b|\b(archive|security|ports)"
                           r"\.ubuntu\.com\b|\bregistry\.(npmjs\.org|yarnpkg\.com)\b|\bpypi\.(org|python\.org)\b")
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True)
        if listed.returncode != 0:
            self.skipTest("not a git checkout: the repository's files are not listed")
        found = []
        for name in listed.stdout.decode().split("\0"):
            path = os.path.join(ROOT, name)
            if not name or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                text = f.read().decode("utf-8", "replace")
            found += [f"{name}: {match.group(0)}" for match in hosts.finditer(text)]
        self.assertEqual(found, [])


if __name__ == "__main__":
    uci_engine.run_tests()
