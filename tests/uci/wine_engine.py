"""The Windows programs under wine, for the whole-program tests: finding wine, a prefix of the
test's own in the build folder (set up quietly, with one wine server kept running for all its
programs), launchers that start a Windows program like a Linux one, and the conversions of paths
and output lines between the two systems.

Wine gives a program started straight from Linux a pipe handle on which PeekNamedPipe fails, which
the engine's input poll counts as waiting input: a search then blocks in its first poll until a
line arrives. A launcher made with relayed=True starts the program behind windows-pipe-relay.exe,
which gives it a real Windows pipe as its standard input.
"""

import os
import shlex
import shutil
import subprocess
import unittest

import uci_engine


def find_wine():
    for name in ("wine64", "wine"):
        path = shutil.which(name)
        if path:
            return path
    # Debian's wine64 package without the wine wrapper keeps the loader here; in a 64-bit prefix it
    # starts the i386 programs too (through wine32's loader beside it).
    path = "/usr/lib/wine/wine64"
    return path if os.access(path, os.X_OK) else None


def find_wineserver(wine):
    path = shutil.which("wineserver")
    if path:
        return path
    path = os.path.join(os.path.dirname(os.path.realpath(wine)), "wineserver")
    return path if os.access(path, os.X_OK) else None


def has_wine32():
    """Whether wine can start i386 programs: Debian's wine32 (an i386 package) puts its loader
    beside wine64's."""
    return os.access("/usr/lib/wine/wine", os.X_OK)


def windows_path(path):
    # The prefix maps drive Z: to the Linux root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unix_lines(lines):
    # The Windows programs write their lines in text mode, ending them with a carriage return too.
    return [line[:-1] if line.endswith("\r") else line for line in lines]


def write_launcher(path, words):
    with open(path, "w") as script:
        script.write("#!/bin/sh\nexec " + " ".join(shlex.quote(word) for word in words) + "\n")
    os.chmod(path, 0o755)


def windows_program(name):
    """build/windows/NAME (engine64.exe, engine32.exe), or None when it is not built."""
    path = os.path.join(uci_engine.BUILD_DIR, "windows", name)
    return path if os.path.exists(path) else None


class Prefix:
    """A wine prefix in BUILD_DIR/NAME. start() raises unittest.SkipTest when wine or the relay is
    missing, and points this process's environment (which the programs inherit) at the prefix."""

    def __init__(self, name):
        self.path = os.path.join(uci_engine.BUILD_DIR, name)
        self.wine = None
        self.wineserver = None
        self.relay = os.path.join(uci_engine.BUILD_DIR, "windows-64", "windows-pipe-relay.exe")

    def start(self):
        self.wine = find_wine()
        if self.wine is None:
            raise unittest.SkipTest("wine is not installed (Debian: apt-get install wine64)")
        if not os.path.exists(self.relay):
            raise unittest.SkipTest(f"windows-pipe-relay.exe not built (make windows): {self.relay}")
        # No display, no offers to install Mono or Gecko, no debugging output.
        os.environ.update(WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        os.environ.pop("DISPLAY", None)
        os.makedirs(self.path, exist_ok=True)
        with open(os.path.join(self.path, "wineboot.log"), "w") as log:
            subprocess.run([self.wine, "wineboot", "--init"], stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT, timeout=300)
            # One server for all the tests: otherwise it ends whenever no program has run for a few
            # seconds, and every start of a new one costs seconds of service start-up.
            self.wineserver = find_wineserver(self.wine)
            if self.wineserver:
                subprocess.run([self.wineserver, "-p"], stdin=subprocess.DEVNULL, stdout=log,
                               stderr=subprocess.STDOUT, timeout=60)

    def launcher(self, exe, relayed=True):
        """A script in the prefix that starts the Windows program exe (a Linux path), behind the
        relay or with the caller's pipe as its standard input."""
        name = os.path.basename(exe).replace(".exe", "")
        script = os.path.join(self.path, f"{name}-{'relayed' if relayed else 'direct'}")
        write_launcher(script, [self.wine, self.relay, windows_path(exe)] if relayed else [self.wine, exe])
        return script

    def stop(self):
        """Ends the prefix's server, with anything left running in it."""
        if self.wineserver:
            subprocess.run([self.wineserver, "-k"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
