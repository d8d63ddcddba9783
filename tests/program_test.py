#!/usr/bin/env python3
"""Runs the program as a process: redirected, it prints the listing and ends at
once; on a terminal it waits for one key and leaves the terminal as it was."""

import fcntl
import os
import select
import subprocess
import sys
import termios
import time
import unittest

# The program under test, after the emulator that runs it, if any.
PROGRAM = sys.argv[1:]
del sys.argv[1:]

LISTING = (
    b"Before:\t[Test    string    1]\n"
    b"\t[   Test    string    2   ]\n"
    b"\t[    ]\n"
    b"\t[]\n"
    b"\n"
    b"After:\t[Test string 1]\n"
    b"\t[Test string 2]\n"
    b"\t[]\n"
    b"\t[]\n"
    b"\n"
)
PROMPT = b"Press any key to continue . . . "


class Redirected(unittest.TestCase):
    def run_program(self, stdin):
        started = time.monotonic()
        done = subprocess.run(PROGRAM, stdin=stdin, capture_output=True, timeout=20)
        return done, time.monotonic() - started

    def test_listing_alone_with_input_from_dev_null(self):
        for run in (1, 2):
            with self.subTest(run=run):
                done, _ = self.run_program(subprocess.DEVNULL)
                self.assertEqual(done.stdout, LISTING)
                self.assertEqual(done.stderr, b"")
                self.assertEqual(done.returncode, 0)

    def test_closed_input(self):
        done = subprocess.run(PROGRAM, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=20, preexec_fn=lambda: os.close(0))
        self.assertEqual(done.stdout, LISTING)
        self.assertEqual(done.returncode, 0)

    def test_terminal_input_but_output_to_a_pipe(self):
        primary, secondary = os.openpty()
        try:
            done, _ = self.run_program(secondary)
        finally:
            os.close(primary)
            os.close(secondary)
        self.assertEqual(done.stdout, LISTING)
        self.assertEqual(done.returncode, 0)


class OnTerminal(unittest.TestCase):
    """The program runs with a pseudo-terminal as its controlling terminal and
    as standard input, output and error."""

    def start(self):
        self.primary, self.secondary = os.openpty()
        self.before = termios.tcgetattr(self.secondary)
        pid = os.fork()
        if pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.secondary, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.secondary, fd)
                os.execv(PROGRAM[0], PROGRAM)
            finally:
                os._exit(127)
        self.pid = pid

        self.addCleanup(self.stop, pid, self.primary, self.secondary)

    @staticmethod
    def stop(pid, primary, secondary):
        try:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
        except (ChildProcessError, ProcessLookupError):
            pass
        os.close(primary)
        os.close(secondary)

    def read_until(self, marker, seconds=20):
        seen = b""
        deadline = time.monotonic() + seconds
        while marker not in seen and time.monotonic() < deadline:
            ready, _, _ = select.select([self.primary], [], [], 0.1)
            if ready:
                seen += os.read(self.primary, 4096)
        return seen

    def wait_exit(self, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return status
            time.sleep(0.02)
        self.fail("the program did not end after the key")

    def test_one_key_ends_the_wait(self):
        for name, key in (("letter", b"x"), ("enter", b"\r"), ("ctrl-c", b"\x03")):
            with self.subTest(key=name):
                self.start()
                seen = self.read_until(PROMPT).replace(b"\r\n", b"\n")
                self.assertEqual(seen, LISTING + PROMPT)
                time.sleep(0.5)
                self.assertEqual(os.waitpid(self.pid, os.WNOHANG), (0, 0), "did not wait")
                os.write(self.primary, key)
                status = self.wait_exit()
                self.assertTrue(os.WIFEXITED(status), f"ended by signal, status {status}")
                self.assertEqual(os.WEXITSTATUS(status), 0)
                self.assertEqual(termios.tcgetattr(self.secondary), self.before)
                self.assertEqual(self.read_until(b"\n", 1), b"\r\n", "line not ended, or key echoed")
                self.doCleanups()


if __name__ == "__main__":
    unittest.main()
