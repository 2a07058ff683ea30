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
    """Whether the build found the fathom source (VEXA_FATHOM_SOURCE in the CMake cache), so that
    its programs probe endgame tables."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
            for line in cache:
                if line.startswith("VEXA_FATHOM_SOURCE:"):
                    source = line.split("=", 1)[1].strip()
                    # The test CMake makes: the library's source is there.
                    return os.path.isfile(os.path.join(source, "src", "tbprobe.c"))
    except OSError:
        pass
    return False
