#!/usr/bin/env python3
"""Makes the release archives in BUILD_DIR/dist, one per platform: the engine program of the
platform (stripped; for Linux, where the tools are built, also the tools of its width, vexa-NAME,
all linked statically), README.md, GUI.txt (scripts/dist/GUI.txt: adding the engine to a chess GUI),
the licence texts of what is linked into the program (fathom's, and those of the GCC runtime, and
for Windows of the mingw-w64 runtime, as Debian ships them) and SHA256SUMS over those files; beside
the archives, SHA256SUMS over the archives. Linux archives are .tar.gz (keeping the program's
executable bit), Windows archives .zip.

    python3 scripts/make-dist.py --build build

Needs the Linux programs of the build (engine64, engine32) and the Windows ones (make windows);
fails, naming what is missing, when one is not there."""

import argparse
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GPL3 = "/usr/share/common-licenses/GPL-3"
FATHOM = "@fathom"  # the LICENSE of the fathom source the build used (VEXA_FATHOM_SOURCE)
GCC_MAJOR = subprocess.run(["gcc", "-dumpversion"], capture_output=True, text=True).stdout.strip().split(".")[0]
# The licences of what each kind of program has linked in: archive name -> the file it copies.
LINUX_LICENCES = {
    "fathom.txt": FATHOM,
    "gcc-runtime.txt": f"/usr/share/doc/gcc-{GCC_MAJOR}-base/copyright",  # libstdc++, libgcc
    "GPL-3.txt": GPL3,  # referred to by the GCC runtime's licence, with its runtime exception
    "glibc.txt": "/usr/share/doc/libc6/copyright",  # the C library, linked statically
    "LGPL-2.1.txt": "/usr/share/common-licenses/LGPL-2.1",  # referred to by the C library's licence
}
WINDOWS_LICENCES = {
    "fathom.txt": FATHOM,
    "gcc-runtime.txt": "/usr/share/doc/gcc-mingw-w64-base/copyright",  # libstdc++, libgcc
    "mingw-w64-runtime.txt": "/usr/share/doc/mingw-w64-common/copyright",  # its C runtime, winpthreads
    "GPL-3.txt": GPL3,
}
# Platform, archive suffix, program path in the build, stripping tool, licences, and the suffix of
# the build's tools of that width (None: no tools).
PLATFORMS = [
    ("linux-x86-64", ".tar.gz", "engine64", "strip", LINUX_LICENCES, ""),
    ("linux-i386", ".tar.gz", "engine32", "strip", LINUX_LICENCES, "-32"),
    ("windows-x64", ".zip", "windows/engine64.exe", "x86_64-w64-mingw32-strip", WINDOWS_LICENCES, None),
    ("windows-x86", ".zip", "windows/engine32.exe", "i686-w64-mingw32-strip", WINDOWS_LICENCES, None),
]


def tools(build, suffix):
    """The build's tools of one width: archive name -> path (vexa-NAME from vexa-NAME or vexa-NAME-32)."""
    found = {}
    if suffix is None:
        return found
    for name in sorted(os.listdir(build)):
        match = re.fullmatch(r"(vexa-[a-z0-9]+)" + re.escape(suffix), name)
        path = os.path.join(build, name)
        if match and os.path.isfile(path) and os.access(path, os.X_OK) and not (suffix == "" and name.endswith("-32")):
            found[match.group(1)] = path
    return found


def version():
    with open(os.path.join(ROOT, "src", "uci", "command.h")) as header:
        match = re.search(r'ENGINE_NAME = "Vexa ([^"]+)"', header.read())
    return match.group(1)


def fathom_licence(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("VEXA_FATHOM_SOURCE:"):
                return os.path.join(line.split("=", 1)[1].strip(), "LICENSE")
    return os.path.join(ROOT, ".deps", "fathom", "LICENSE")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def stripped(program, strip_tool, work):
    copy = os.path.join(work, os.path.basename(program))
    shutil.copy(program, copy)
    subprocess.run([strip_tool, copy], check=True)
    with open(copy, "rb") as f:
        return f.read()


def contents(programs, licences, fathom):
    """The archive's files: name -> (bytes, executable), from the programs' name -> bytes."""
    files = {name: (data, True) for name, data in programs.items()}
    for name, source in (("README.md", os.path.join(ROOT, "README.md")),
                         ("GUI.txt", os.path.join(ROOT, "scripts", "dist", "GUI.txt"))):
        with open(source, "rb") as f:
            files[name] = (f.read(), False)
    for name, source in licences.items():
        with open(fathom if source == FATHOM else source, "rb") as f:
            files[f"LICENSES/{name}"] = (f.read(), False)
    sums = "".join(f"{sha256(data)}  {name}\n" for name, (data, _) in sorted(files.items()))
    files["SHA256SUMS"] = (sums.encode(), False)
    return files


def write_tar(path, top, files):
    with tarfile.open(path, "w:gz") as archive:
        for name, (data, executable) in sorted(files.items()):
            info = tarfile.TarInfo(f"{top}/{name}")
            info.size = len(data)
            info.mode = 0o755 if executable else 0o644
            info.mtime = 0
            archive.addfile(info, io.BytesIO(data))


def write_zip(path, top, files):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, (data, _) in sorted(files.items()):
            archive.writestr(zipfile.ZipInfo(f"{top}/{name}", date_time=(1980, 1, 1, 0, 0, 0)), data,
                             zipfile.ZIP_DEFLATED)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    missing = [os.path.join(build, program) for _, _, program, _, _, _ in PLATFORMS
               if not os.path.exists(os.path.join(build, program))]
    fathom = fathom_licence(build)
    missing += sorted({fathom if source == FATHOM else source for _, _, _, _, licences, _ in PLATFORMS
                       for source in licences.values() if not os.path.exists(fathom if source == FATHOM else source)})
    missing += [tool for tool in sorted({p[3] for p in PLATFORMS}) if shutil.which(tool) is None]
    if missing:
        sys.exit("make-dist: missing: " + ", ".join(missing))
    out = os.path.join(build, "dist")
    shutil.rmtree(out, ignore_errors=True)
    work = os.path.join(out, "work")
    os.makedirs(work)
    made = []
    for platform, suffix, program, strip_tool, licences, tool_suffix in PLATFORMS:
        top = f"vexa-{version()}-{platform}"
        programs = {os.path.basename(program): stripped(os.path.join(build, program), strip_tool, work)}
        for name, path in tools(build, tool_suffix).items():
            programs[name] = stripped(path, strip_tool, work)
        files = contents(programs, licences, fathom)
        path = os.path.join(out, top + suffix)
        (write_tar if suffix == ".tar.gz" else write_zip)(path, top, files)
        made.append(path)
    shutil.rmtree(work)
    with open(os.path.join(out, "SHA256SUMS"), "w") as sums:
        for path in made:
            with open(path, "rb") as f:
                sums.write(f"{sha256(f.read())}  {os.path.basename(path)}\n")
    for path in made:
        print(f"{os.path.relpath(path)}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
