"""The engine program a whole-program test drives, chosen with --program NAME (uci_engine.PROGRAM;
engine64 by default): engine64 or engine32 of the build, or engine64.exe or engine32.exe of
build/windows under wine, behind the pipe relay (tests/uci/wine_engine.py). A target gives what
differs between them: how to start the program, a path as the program writes and reads it, the
separator of a list of folders, and its output lines without the carriage returns of Windows text
mode."""

import os
import unittest

import uci_engine
import wine_engine


class Target:
    def __init__(self, name):
        self.name = name
        self.windows = name.endswith(".exe")
        self.path = None
        self.prefix = None

    def start(self, prefix_name):
        """Finds the program (and for a Windows one, sets up the wine prefix BUILD_DIR/prefix_name);
        unittest.SkipTest when it is not built or cannot run here."""
        if not self.windows:
            self.path = uci_engine.program_path(self.name)
            if self.path is None:
                raise unittest.SkipTest(f"{self.name} is not built in {uci_engine.BUILD_DIR}")
            return
        exe = wine_engine.windows_program(self.name)
        if exe is None:
            raise unittest.SkipTest(f"{self.name} not built (make windows)")
        if self.name == "engine32.exe" and not wine_engine.has_wine32():
            raise unittest.SkipTest("32-bit wine is not installed (Debian: apt-get install wine32:i386)")
        self.prefix = wine_engine.Prefix(prefix_name)
        self.prefix.start()
        self.path = self.prefix.launcher(exe)

    def stop(self):
        if self.prefix is not None:
            self.prefix.stop()

    def engine(self, **options):
        return uci_engine.Engine(self.path, strip_cr=self.windows, **options)

    def run_lines(self, lines):
        out, err, status = uci_engine.run_lines(self.path, lines)
        if self.windows:
            out, err = wine_engine.unix_lines(out), err.replace("\r\n", "\n")
        return out, err, status

    def file(self, path):
        """A Linux path in the program's own form."""
        return wine_engine.windows_path(path) if self.windows else path

    def folders(self, *paths):
        """A list of folders for SyzygyPath."""
        return (";" if self.windows else ":").join(self.file(path) for path in paths)

    def path_value(self, value):
        """A SyzygyPath value written as absolute Linux folders joined by ':', in the program's own
        form; any other value as it is."""
        return self.folders(*value.split(":")) if value.startswith("/") else value

    def temporary_folder(self):
        """The Linux path of a Windows program's temporary folder: one in the prefix, which the relay
        gives the programs it starts (VEXA_TEST_TEMP; see tests/uci/windows_pipe_relay.cpp)."""
        folder = os.path.join(self.prefix.path, "temporary")
        os.makedirs(folder, exist_ok=True)
        os.environ["VEXA_TEST_TEMP"] = wine_engine.windows_path(folder)
        return folder


TARGET = None


def start(test_file):
    """The target of --program, started for the calling test file (a wine prefix of its own per
    file and program)."""
    global TARGET
    TARGET = Target(uci_engine.PROGRAM)
    name = os.path.splitext(os.path.basename(test_file))[0]
    TARGET.start(f"wine-{name}-{TARGET.name.replace('.exe', '-exe')}")
    return TARGET


def stop():
    if TARGET is not None:
        TARGET.stop()
