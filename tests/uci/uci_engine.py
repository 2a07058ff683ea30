"""A small driver for whole-program tests of the Vexa engines.

Use from a test file next to this one:

    import os, sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import uci_engine

    class Test(unittest.TestCase):
        def test_ready(self):
            for program in uci_engine.programs():
                with uci_engine.Engine(program) as engine:
                    engine.send("isready")
                    engine.read_until(lambda line: line == "readyok")
                    self.assertEqual(engine.quit(), 0)

    if __name__ == "__main__":
        uci_engine.run_tests()

The test is started as `python3 FILE --build BUILD_DIR --data TESTS_DATA_DIR` (and `--program NAME`
for a test of one program, PROGRAM); run_tests() reads
those arguments into BUILD_DIR and DATA_DIR and then runs the file's unittest cases. Its exit status
is 0 when they pass, 1 when one fails, and SKIP_STATUS when every case was skipped as a whole (for
example by a SkipTest of setUpModule when what the file tests is not built): CTest then lists the
test as skipped. A case that only skips some of its subtests counts as run.
"""

import argparse
import os
import queue
import subprocess
import sys
import threading
import unittest

BUILD_DIR = None
DATA_DIR = None
# The engine a test of one program drives (--program; see tests/uci/program_target.py).
PROGRAM = "engine64"

# The exit status of a test file that skipped everything: CMakeLists.txt gives it to CTest as the
# tests' SKIP_RETURN_CODE.
SKIP_STATUS = 77

# Seconds to wait for an expected line or for the process to end. Generous: these are not timings,
# only a guard against a test hanging forever on a broken engine.
DEFAULT_TIMEOUT = 60.0

_EOF = object()


class EngineError(AssertionError):
    """The engine did not answer as expected (timeout, early exit)."""


class Engine:
    """One engine process with its standard input, output and error attached to pipes."""

    def __init__(self, path, timeout=DEFAULT_TIMEOUT, cwd=None, strip_cr=False):
        self.path = path
        self.timeout = timeout
        # A Windows program's lines end with a carriage return too: strip_cr takes it off.
        self.strip_cr = strip_cr
        self.process = subprocess.Popen(
            [path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0, cwd=cwd)
        self._lines = queue.Queue()
        self._stderr_chunks = []
        self.transcript = []  # every line read from standard output, in order
        self._out_thread = threading.Thread(target=self._pump_stdout, daemon=True)
        self._err_thread = threading.Thread(target=self._pump_stderr, daemon=True)
        self._out_thread.start()
        self._err_thread.start()

    def _pump_stdout(self):
        for raw in self.process.stdout:
            line = raw.decode("latin-1").rstrip("\n")
            self._lines.put(line[:-1] if self.strip_cr and line.endswith("\r") else line)
        self._lines.put(_EOF)

    def _pump_stderr(self):
        for chunk in iter(lambda: self.process.stderr.read(4096), b""):
            self._stderr_chunks.append(chunk)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    def send(self, *lines):
        """Writes each line with a line feed to the engine's standard input."""
        for line in lines:
            self.send_raw(line + "\n")

    def send_raw(self, text):
        """Writes text as it is (no line feed added)."""
        try:
            self.process.stdin.write(text.encode("latin-1"))
            self.process.stdin.flush()
        except BrokenPipeError:
            pass  # the engine has ended; the reader will report it

    def read_line(self, timeout=None):
        """The next line of standard output; EngineError on timeout or at the end of output."""
        try:
            line = self._lines.get(timeout=self.timeout if timeout is None else timeout)
        except queue.Empty:
            raise EngineError(f"{self.path}: no output line within the timeout; read so far: "
                              f"{self.transcript[-5:]}")
        if line is _EOF:
            self._lines.put(_EOF)
            raise EngineError(f"{self.path}: output ended (status {self.process.poll()}); "
                              f"stderr: {self.stderr()!r}")
        self.transcript.append(line)
        return line

    def read_until(self, predicate, timeout=None):
        """Reads lines until one satisfies predicate (a function of the line, or a text that must
        equal the line); returns every line read, the matching one last."""
        if isinstance(predicate, str):
            wanted = predicate
            predicate = lambda line: line == wanted
        lines = []
        while True:
            line = self.read_line(timeout)
            lines.append(line)
            if predicate(line):
                return lines

    def read_rest(self, timeout=None):
        """Every remaining line up to the end of output (the process must end by itself)."""
        lines = []
        while True:
            try:
                line = self._lines.get(timeout=self.timeout if timeout is None else timeout)
            except queue.Empty:
                raise EngineError(f"{self.path}: output did not end within the timeout")
            if line is _EOF:
                self._lines.put(_EOF)
                return lines
            self.transcript.append(line)
            lines.append(line)

    def sync(self):
        """Sends isready and returns the lines that came before readyok. Note that isready runs
        the engine's one-time initialisation."""
        self.send("isready")
        return self.read_until("readyok")[:-1]

    def close_input(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass

    def wait(self, timeout=None):
        """Waits for the process to end and returns its exit status."""
        try:
            status = self.process.wait(timeout=self.timeout if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise EngineError(f"{self.path}: the process did not end within the timeout")
        self._out_thread.join(self.timeout)
        self._err_thread.join(self.timeout)
        return status

    def quit(self):
        """Sends quit and returns the exit status."""
        self.send("quit")
        return self.wait()

    def stderr(self):
        """Everything written to standard error so far, as text."""
        return b"".join(self._stderr_chunks).decode("latin-1")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        # The readers end at the end of the output; only then are the pipes closed. A pipe closed
        # under a reader frees its descriptor number for the next engine's pipe, from which the old
        # reader would then take lines (or a part of one).
        self._out_thread.join(5)
        self._err_thread.join(5)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except (BrokenPipeError, OSError, ValueError):
                pass


def process_threads(pid):
    """The thread count of a process (Linux), or None where it cannot be read."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_lines(path, lines, timeout=DEFAULT_TIMEOUT):
    """Runs the program with the given input lines (then end of input) and returns
    (stdout lines, stderr text, exit status)."""
    data = "".join(line + "\n" for line in lines).encode("latin-1")
    done = subprocess.run([path], input=data, capture_output=True, timeout=timeout)
    out = done.stdout.decode("latin-1").split("\n")
    if out and out[-1] == "":
        out.pop()
    return out, done.stderr.decode("latin-1"), done.returncode


def program_path(name):
    """Path of a built program (engine64, engine32, a tool) in BUILD_DIR."""
    for candidate in (name, name + ".exe"):
        path = os.path.join(BUILD_DIR, candidate)
        if os.path.exists(path):
            return path
    return None


def programs(names=("engine64", "engine32")):
    """Paths of the engines that were built. engine64 must exist; engine32 is skipped when the
    build left it out."""
    found = []
    for name in names:
        path = program_path(name)
        if path is None and name == "engine64":
            raise EngineError(f"{name} not found in {BUILD_DIR}")
        if path is not None:
            found.append(path)
    return found


def parse_args(argv=None):
    global BUILD_DIR, DATA_DIR, PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--program", default=PROGRAM)
    parser.add_argument("--data", default=os.path.join(os.path.dirname(__file__), "..", "data"))
    args, rest = parser.parse_known_args(sys.argv[1:] if argv is None else argv)
    BUILD_DIR = os.path.abspath(args.build)
    DATA_DIR = os.path.abspath(args.data)
    PROGRAM = args.program
    return rest


def skipped_whole(result):
    """The reasons when every case of a unittest run was skipped as a whole (a skipped module or
    class fixture, or each case skipped itself), and None when a case ran or failed. A skipped
    subtest leaves its case counted as run."""
    if not result.wasSuccessful() or not result.skipped:
        return None
    cases = [test for test, _ in result.skipped
             if isinstance(test, unittest.TestCase) and not isinstance(test, unittest.case._SubTest)]
    if len(cases) != result.testsRun:
        return None
    return sorted({reason for _, reason in result.skipped})


def run_tests():
    """Reads --build and --data, then runs the unittest cases of the calling module; exits with 0,
    1, or SKIP_STATUS when everything was skipped."""
    rest = parse_args()
    program = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=1, exit=False)
    reasons = skipped_whole(program.result)
    if reasons is not None:
        for reason in reasons:
            print(f"skipped: {reason}", flush=True)
        sys.exit(SKIP_STATUS)
    sys.exit(0 if program.result.wasSuccessful() else 1)
