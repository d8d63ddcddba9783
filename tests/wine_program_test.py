#!/usr/bin/env python3
"""delspace.exe is a 32-bit console program that imports no DLL but the
system's. Run under Wine with input from /dev/null, it prints the listing
first, with the C runtime's CRLF line ends, then whatever the command
processor's pause prints; the exit status is 0. With its output on a full
disk or closed, it says so on standard error and the exit status is 1."""

import os
import re
import struct
import subprocess
import sys

LISTING = (
    b"Before:\t[Test    string    1]\r\n"
    b"\t[   Test    string    2   ]\r\n"
    b"\t[    ]\r\n"
    b"\t[]\r\n"
    b"\r\n"
    b"After:\t[Test string 1]\r\n"
    b"\t[Test string 2]\r\n"
    b"\t[]\r\n"
    b"\t[]\r\n"
    b"\r\n"
)
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}
LOST = re.compile(rb"(^|\n)delspace: cannot write the listing: [^\r\n]+\r?\n")


def pe32_console_imports(image):
    """The names of the DLLs that a PE32 console image for i386 imports."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0", "no PE signature"
    machine, sections = struct.unpack_from("<HH", image, pe + 4)
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    assert machine == 0x14C, f"machine {machine:#x}, not Intel 80386"
    assert struct.unpack_from("<H", image, optional)[0] == 0x10B, "not PE32"
    subsystem = struct.unpack_from("<H", image, optional + 68)[0]
    assert subsystem == 3, f"subsystem {subsystem}, not the console"
    imports_rva = struct.unpack_from("<I", image, optional + 96 + 8)[0]

    table = optional + optional_size
    spans = [struct.unpack_from("<IIII", image, table + 40 * k + 8) for k in range(sections)]

    def offset(rva):
        for size, address, _, raw in spans:
            if address <= rva < address + size:
                return raw + rva - address
        raise AssertionError(f"address {rva:#x} in no section")

    names = []
    entry = offset(imports_rva)
    while struct.unpack_from("<I", image, entry + 12)[0] != 0:
        start = offset(struct.unpack_from("<I", image, entry + 12)[0])
        names.append(image[start:image.index(b"\0", start)].decode().lower())
        entry += 20
    return names


def main(command):
    failures = []
    with open(command[-1], "rb") as f:
        imports = pe32_console_imports(f.read())
    if not set(imports) <= SYSTEM_DLLS:
        failures.append(f"imports {imports}")

    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if not done.stdout.startswith(LISTING):
        failures.append(f"standard output does not begin with the listing: {done.stdout!r}")
    if done.returncode != 0:
        failures.append(f"exit status {done.returncode}")

    def closed_output():
        os.close(1)
    with open("/dev/full", "wb") as full:
        for name, how in (("full disk", {"stdout": full}),
                          ("closed output", {"stdout": subprocess.DEVNULL,
                                             "preexec_fn": closed_output})):
            lost = subprocess.run(command, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=120, **how)
            if lost.returncode != 1 or not LOST.search(lost.stderr):
                failures.append(f"{name}: exit status {lost.returncode}, "
                                f"standard error {lost.stderr!r}")
    for failure in failures:
        print(failure)
    print(f"imports {imports}; after the listing: {done.stdout[len(LISTING):]!r}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
