#!/usr/bin/env python3
"""Runs the program as a process: redirected, or as a background job, it prints
the listing and ends at once (with status 1 and a message if the listing could
not be written); as the foreground job of a terminal it waits for
one key, and leaves the terminal as it was however it ends or stops."""

import fcntl
import os
import select
import signal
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
# Set to their default action for every run unless a test asks them ignored.
JOB_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM,
               signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU)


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

    def test_lost_listing_fails_with_one_message(self):
        def closed_output():
            os.close(1)
        with open("/dev/full", "wb") as full:
            ways = (("full disk", {"stdout": full}),
                    ("closed output", {"stdout": subprocess.DEVNULL, "preexec_fn": closed_output}))
            for name, how in ways:
                with self.subTest(output=name):
                    done = subprocess.run(PROGRAM, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                          timeout=20, **how)
                    self.assertEqual(done.returncode, 1)
                    self.assertRegex(done.stderr, rb"^delspace: cannot write the listing: [^\n]+\n$")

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
    """The program runs on a pseudo-terminal, started by a stand-in for a job
    control shell: the shell leads the terminal's session and reports each
    change of the program's state; the program runs in a process group of its
    own, as the foreground job or as a background one."""

    def start(self, foreground=True, ignored=(), nonblocking=False):
        self.primary, self.secondary = os.openpty()
        self.before = termios.tcgetattr(self.secondary)
        self.events, events = os.pipe()
        commands, self.commands = os.pipe()
        shell = os.fork()
        if shell == 0:
            try:
                self.run_shell(commands, events, foreground, ignored, nonblocking)
            finally:
                os._exit(127)
        os.close(events)
        os.close(commands)
        self.addCleanup(self.stop, shell, self.primary, self.secondary, self.events, self.commands)
        self.pid = int(self.read_line())
        self.addCleanup(kill_quietly, self.pid)

    def run_shell(self, commands, events, foreground, ignored, nonblocking):
        os.close(self.primary)
        os.setsid()
        fcntl.ioctl(self.secondary, termios.TIOCSCTTY, 0)
        # Like a shell, hand the terminal around without being stopped for it.
        mask = signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTTOU})
        program = os.fork()
        if program == 0:
            os.setpgid(0, 0)
            if foreground:
                os.tcsetpgrp(self.secondary, os.getpgrp())
            for sig in JOB_SIGNALS:
                signal.signal(sig, signal.SIG_IGN if sig in ignored else signal.SIG_DFL)
            signal.pthread_sigmask(signal.SIG_SETMASK, mask)
            for fd in (0, 1, 2):
                os.dup2(self.secondary, fd)
            if nonblocking:
                fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)
            os.execv(PROGRAM[0], PROGRAM)
        os.write(events, b"%d\n" % program)
        while True:
            # "f" continues the stopped job in the foreground, "b" in the background.
            ready, _, _ = select.select([commands], [], [], 0.02)
            if ready:
                command = os.read(commands, 1)
                if command == b"f":
                    os.tcsetpgrp(self.secondary, program)
                if command in (b"f", b"b"):
                    os.kill(program, signal.SIGCONT)
            pid, status = os.waitpid(program, os.WNOHANG | os.WUNTRACED)
            if pid:
                if os.WIFSTOPPED(status):
                    os.tcsetpgrp(self.secondary, os.getpgrp())  # the shell takes it back
                os.write(events, b"%d\n" % status)
                if os.WIFEXITED(status) or os.WIFSIGNALED(status):
                    os._exit(0)

    @staticmethod
    def stop(shell, *fds):
        kill_quietly(shell)
        os.waitpid(shell, 0)
        for fd in fds:
            os.close(fd)

    def read_line(self, seconds=20):
        line = b""
        deadline = time.monotonic() + seconds
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([self.events], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                return None
            byte = os.read(self.events, 1)
            if not byte:
                self.fail("the shell stand-in ended")
            line += byte
        return line

    def next_status(self, seconds=20):
        """The program's next change of state, or None if none came in time."""
        line = self.read_line(seconds)
        if line is None:
            return None
        return int(line)

    def read_until(self, marker, seconds=20):
        seen = b""
        deadline = time.monotonic() + seconds
        while marker not in seen and time.monotonic() < deadline:
            ready, _, _ = select.select([self.primary], [], [], 0.1)
            if ready:
                seen += os.read(self.primary, 4096)
        return seen

    def wait_exit(self):
        status = self.next_status()
        self.assertIsNotNone(status, "the program did not end")
        self.assertTrue(os.WIFEXITED(status), describe(status))
        self.assertEqual(os.WEXITSTATUS(status), 0)

    def wait_end_by(self, sig):
        status = self.next_status()
        self.assertIsNotNone(status, "the program did not end")
        self.assertTrue(os.WIFSIGNALED(status), describe(status))
        self.assertEqual(os.WTERMSIG(status), sig)

    def wait_stop(self):
        status = self.next_status()
        self.assertIsNotNone(status, "the program did not stop")
        self.assertTrue(os.WIFSTOPPED(status), describe(status))

    def wait_raw(self):
        deadline = time.monotonic() + 20
        while termios.tcgetattr(self.secondary)[3] & termios.ECHO:
            self.assertLess(time.monotonic(), deadline, "the terminal was not set raw again")
            time.sleep(0.02)

    def wait_prompt(self):
        seen = self.read_until(PROMPT).replace(b"\r\n", b"\n")
        self.assertEqual(seen, LISTING + PROMPT)

    def assert_waits(self):
        self.assertIsNone(self.next_status(0.5), "did not wait")

    def press_key(self, key=b"x"):
        os.write(self.primary, key)
        self.wait_exit()
        self.assertEqual(termios.tcgetattr(self.secondary), self.before)
        self.assertEqual(self.read_until(b"\n", 1), b"\r\n", "line not ended, or key echoed")

    def test_one_key_ends_the_wait(self):
        for name, key in (("letter", b"x"), ("enter", b"\r"), ("ctrl-c", b"\x03")):
            with self.subTest(key=name):
                self.start()
                self.wait_prompt()
                self.assert_waits()
                self.press_key(key)
                self.doCleanups()

    def test_background_job_prints_the_listing_alone(self):
        for ignored in ((), (signal.SIGTTOU,)):
            with self.subTest(ignored=ignored):
                self.start(foreground=False, ignored=ignored)
                self.wait_exit()
                seen = self.read_until(PROMPT, 0.5).replace(b"\r\n", b"\n")
                self.assertEqual(seen, LISTING)
                self.assertEqual(termios.tcgetattr(self.secondary), self.before)
                self.doCleanups()

    def test_non_blocking_input_still_waits(self):
        self.start(nonblocking=True)
        self.wait_prompt()
        flags = fcntl.fcntl(self.secondary, fcntl.F_GETFL)  # shared with the program
        self.assertTrue(flags & os.O_NONBLOCK)
        self.assert_waits()
        self.press_key()
        self.assertEqual(fcntl.fcntl(self.secondary, fcntl.F_GETFL), flags)

    def test_ignored_signals_stay_ignored(self):
        self.start(ignored=(signal.SIGINT, signal.SIGHUP))
        self.wait_prompt()
        os.kill(self.pid, signal.SIGINT)
        os.kill(self.pid, signal.SIGHUP)
        self.assert_waits()
        self.press_key()

    def test_ending_signal_restores_the_terminal(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                self.start()
                self.wait_prompt()
                os.kill(self.pid, sig)
                self.wait_end_by(sig)
                self.assertEqual(termios.tcgetattr(self.secondary), self.before)
                self.doCleanups()

    def test_terminal_restored_while_stopped(self):
        for how in ("fg", "bg", "kill"):
            with self.subTest(then=how):
                self.start()
                self.wait_prompt()
                os.kill(self.pid, signal.SIGTSTP)
                self.wait_stop()
                self.assertEqual(termios.tcgetattr(self.secondary), self.before)
                if how == "fg":
                    os.write(self.commands, b"f")
                    self.wait_raw()
                    self.assert_waits()
                    self.press_key()
                elif how == "bg":
                    # No key can reach a background job: it ends the wait.
                    os.write(self.commands, b"b")
                    self.wait_exit()
                    self.assertEqual(termios.tcgetattr(self.secondary), self.before)
                else:
                    # A shell's "kill %1": SIGTERM, then SIGCONT.
                    os.kill(self.pid, signal.SIGTERM)
                    os.kill(self.pid, signal.SIGCONT)
                    self.wait_end_by(signal.SIGTERM)
                    self.assertEqual(termios.tcgetattr(self.secondary), self.before)
                self.doCleanups()

    def test_continued_in_the_background_after_sigstop(self):
        # SIGSTOP cannot be caught: the terminal stays raw while stopped, but
        # a job that goes on in the background gives it back and ends.
        self.start()
        self.wait_prompt()
        os.kill(self.pid, signal.SIGSTOP)
        self.wait_stop()
        os.write(self.commands, b"b")
        self.wait_exit()
        self.assertEqual(termios.tcgetattr(self.secondary), self.before)


def kill_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def describe(status):
    if os.WIFSTOPPED(status):
        return f"stopped by {signal.Signals(os.WSTOPSIG(status)).name}"
    if os.WIFSIGNALED(status):
        return f"ended by {signal.Signals(os.WTERMSIG(status)).name}"
    return f"exit status {os.WEXITSTATUS(status)}"


if __name__ == "__main__":
    unittest.main(verbosity=2)  # each skip with its reason
