#!/usr/bin/env python3
"""Checks the PE files of the Windows build with the toolchain's objdump.

modules.txt (written by the build) lists each file with its kind and .def file:
    <file name> <dll|exe> <def file, or - for a resource-only module>
Each file must be a 32-bit i386 PE file, a DLL or a GUI program as its kind says,
export exactly the names under EXPORTS of its .def file (as written, decorated or
not; a resource-only module exports nothing), mark shared every section its
SECTIONS list shares, and import only from the system libraries below or from
the build's own DLLs. Resource-only modules import nothing at all.
"""
import argparse
import os
import re
import subprocess
import sys

SYSTEM_LIBRARIES = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                    "comctl32.dll", "shell32.dll", "msvcrt.dll"}
# Files the build must produce, with their kind: what is checked comes from modules.txt, so a module added
# to the build is checked without a change here; this table makes sure none goes missing.
REQUIRED = {"CLRCPL.DLL": "dll", "M_COLOR.DLL": "dll", "hwpl32.DLL": "dll", "OVXMON.DLL": "dll", "M_MON.DLL": "dll",
            "ovxPVue.EXE": "exe", "m_pvue.dll": "dll", "ovxTShift.EXE": "exe", "m_tshift.dll": "dll",
            "ADIRES32.DLL": "dll", "DSORV32A.DLL": "dll"}
DEF_KEYWORDS = ("LIBRARY", "NAME", "DESCRIPTION", "EXPORTS", "SECTIONS", "HEAPSIZE", "STACKSIZE", "VERSION")


def read_def(path):
    """(export names, names of the sections listed as SHARED) of a module-definition file."""
    exports, shared, block = [], set(), None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.split(";", 1)[0].strip()
            if not line:
                continue
            word = line.split()[0].upper()
            if word in DEF_KEYWORDS:
                block = word
                rest = line[len(word):].strip()
                if not rest or block not in ("EXPORTS", "SECTIONS"):
                    continue
                line = rest
            if block == "EXPORTS":
                # "name[=internal] [@ordinal] [NONAME] [PRIVATE] [DATA]": the exported name is the first word.
                exports.append(re.split(r"[\s=]", line, 1)[0])
            elif block == "SECTIONS":
                fields = line.split()
                if "SHARED" in (w.upper() for w in fields[1:]):
                    shared.add(fields[0].strip('"'))
    return exports, shared


def read_pe(objdump, path):
    out = subprocess.run([objdump, "-p", "-h", path], check=True, capture_output=True, text=True).stdout
    pe = {"format": None, "dll": False, "subsystem": None, "exports": [], "imports": [], "shared": set(),
          "sections": set()}
    m = re.search(r"file format (\S+)", out)
    pe["format"] = m and m.group(1)
    m = re.search(r"^Characteristics 0x([0-9a-fA-F]+)", out, re.M)
    pe["dll"] = bool(m and int(m.group(1), 16) & 0x2000)
    m = re.search(r"^Subsystem\s+\S+\s+\((.*)\)", out, re.M)
    pe["subsystem"] = m and m.group(1)
    pe["imports"] = re.findall(r"^\s*DLL Name: (\S+)", out, re.M)
    names = re.search(r"^\[Ordinal/Name Pointer\] Table\n((?:\s+\[\s*\d+\] \S+\n)*)", out, re.M)
    if names:
        pe["exports"] = re.findall(r"\]\s(\S+)", names.group(1))
    # objdump -h: "  2 .shared  00000004 ... " then a line of flags.
    for name, flags in re.findall(r"^\s*\d+ (\S+)\s+[0-9a-f]{8}.*\n\s+(.*)$", out, re.M):
        pe["sections"].add(name)
        if "SHARED" in flags.split(", "):
            pe["shared"].add(name)
    return pe


def check(objdump, entry, module_dir, own_dlls):
    name, kind, def_path = entry
    path = os.path.join(module_dir, name)
    if not os.path.isfile(path):
        return [f"{name}: missing ({path})"], None
    pe = read_pe(objdump, path)
    faults = []
    if pe["format"] != "pei-i386":
        faults.append(f"{name}: format {pe['format']}, expected pei-i386")
    if pe["dll"] != (kind == "dll"):
        faults.append(f"{name}: {'a DLL' if pe['dll'] else 'a program'}, expected {kind}")
    if pe["subsystem"] != "Windows GUI":
        faults.append(f"{name}: subsystem {pe['subsystem']}, expected Windows GUI")
    expected, shared = read_def(def_path) if def_path != "-" else ([], set())
    missing = sorted(set(expected) - set(pe["exports"]))
    extra = sorted(set(pe["exports"]) - set(expected))
    if missing:
        faults.append(f"{name}: exports missing: {', '.join(missing)}")
    if extra:
        faults.append(f"{name}: exports not in {os.path.basename(def_path) if def_path != '-' else 'a resource-only module'}: {', '.join(extra)}")
    for section in sorted(shared - pe["shared"]):
        faults.append(f"{name}: section {section} is not shared")
    if def_path == "-":
        if pe["imports"]:
            faults.append(f"{name}: a resource-only module imports {', '.join(pe['imports'])}")
        if ".rsrc" not in pe["sections"]:
            faults.append(f"{name}: no resources")
    allowed = SYSTEM_LIBRARIES | (own_dlls - {name.lower()})
    for dll in pe["imports"]:
        if dll.lower() not in allowed:
            faults.append(f"{name}: imports {dll}")
    return faults, pe


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    parser.add_argument("modules_txt")
    parser.add_argument("module_dir")
    args = parser.parse_args()
    with open(args.modules_txt) as f:
        entries = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if not entries:
        print(f"check_pe: {args.modules_txt} lists no module")
        return 1
    # The build's own DLLs with code may be imported by name; resource modules are loaded at run time.
    own_dlls = {n.lower() for n, kind, d in entries if kind == "dll" and d != "-"}
    listed = {entry[0]: entry[1] for entry in entries}
    faults = [f"{name}: not built (modules.txt does not list it)" for name in sorted(set(REQUIRED) - set(listed))]
    faults += [f"{name}: listed as {listed[name]}, expected {kind}" for name, kind in REQUIRED.items()
               if name in listed and listed[name] != kind]
    for entry in entries:
        found, pe = check(args.objdump, entry, args.module_dir, own_dlls)
        faults += found
        if pe:
            print(f"{entry[0]}: {entry[1]}, exports [{', '.join(pe['exports'])}], "
                  f"imports [{', '.join(pe['imports'])}]")
    for fault in faults:
        print("FAULT " + fault)
    print(f"check_pe: {len(entries)} files, {'no faults' if not faults else f'{len(faults)} faults'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
