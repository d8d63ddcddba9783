#!/usr/bin/env python3
"""Runs delspace.exe under Wine with input from /dev/null: the listing comes
first, with the C runtime's CRLF line ends, then whatever the command
processor's pause prints; the exit status is 0."""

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

command = sys.argv[1:]
done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
failures = []
if not done.stdout.startswith(LISTING):
    failures.append(f"standard output does not begin with the listing: {done.stdout!r}")
if done.returncode != 0:
    failures.append(f"exit status {done.returncode}")
for failure in failures:
    print(failure)
print(f"after the listing: {done.stdout[len(LISTING):]!r}")
sys.exit(1 if failures else 0)
