"""What kind of build a whole-program test runs against, read from the build's CMake cache."""

import os


def sanitizers(build_dir):
    """The sanitizers the build was made with (e.g. {"address", "undefined"}); empty for a plain build."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
            for line in cache:
                if line.startswith("VEXA_SANITIZE:"):
                    value = line.split("=", 1)[1].strip()
                    return {word for word in value.split(",") if word}
    except OSError:
        pass
    return set()


def tablebases(build_dir):
    """Whether the build found libfathom (its header and library in the CMake cache), so that its
    engine64 probes endgame tables."""
    found = {}
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
            for line in cache:
                for name in ("FATHOM_INCLUDE_DIR", "FATHOM_LIBRARY"):
                    if line.startswith(name + ":"):
                        found[name] = line.split("=", 1)[1].strip()
    except OSError:
        return False
    # The test CMake makes: the header and the library exist.
    return (len(found) == 2 and os.path.isfile(os.path.join(found["FATHOM_INCLUDE_DIR"], "tbprobe.h"))
            and os.path.isfile(found["FATHOM_LIBRARY"]))
