#!/usr/bin/env python3
"""Runs collapse-spaces as a process against a model of its own here, on
generated text, through every split a reader can see: builds that read 1 and
7 bytes at a time, and a pipe fed in odd pieces. Then its errors, options,
closed pipes and peak memory.

Arguments: [EMULATOR...] PROGRAM PROGRAM_READING_1 PROGRAM_READING_7"""

import errno
import hashlib
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

*EMULATOR, PROGRAM, READING_1, READING_7 = sys.argv[1:]
PROGRAM, READING_1, READING_7 = (os.path.abspath(p) for p in (PROGRAM, READING_1, READING_7))
del sys.argv[1:]
WINDOWS = bool(EMULATOR)  # the .exe under Wine: no signals, /dev or permissions
# Under Wine every start takes long: 7 bytes a read stands for the tiny reads.
EVERY_READ_SIZE = [PROGRAM, READING_7] if WINDOWS else [PROGRAM, READING_1, READING_7]
MIB = 1 << 20


def collapse(text):
    return b" ".join(word for word in text.split(b" ") if word)


def collapse_lines(text):
    """Each line alone; its LF, and a CR right before it, stay at its end."""
    lines = text.split(b"\n")
    out = []
    for line in lines[:-1]:
        if line.endswith(b"\r"):
            out.append(collapse(line[:-1]) + b"\r\n")
        else:
            out.append(collapse(line) + b"\n")
    out.append(collapse(lines[-1]))
    return b"".join(out)


def model(text, whole):
    return collapse(text) if whole else collapse_lines(text)


PIECES = [b" ", b"  ", b"   ", b" " * 70, b"\t", b"\r", b"\r\n", b"\n", b"\n\n", b"\0", b"a", b"word",
          b"\xff\x80", b" \r", b"\r \n", b" \r\n", b"  \r\r\n", b"\r\r"]


def generate(seed, length):
    rng = random.Random(seed)
    return b"".join(rng.choice(PIECES) for _ in range(length))


CASES = [
    ("empty", b""),
    ("spaces only", b"     "),
    ("lines of spaces", b"   \n \n\n  \r\n"),
    ("crlf", b"  foo   bar  \r\n  baz\r\n"),
    ("lone crs", b" a \r b \r\r c\r "),
    ("cr at the end", b"a  b  \r"),
    ("space then cr at the end", b"a \r"),
    ("tabs and nuls", b"\t a\0\0  \0 b\t \t\n \0 "),
    ("every byte", bytes(range(256)) + b"  " + bytes(range(256))),
    ("no final lf", b"one  two\n  three   four  "),
    ("generated", generate(1, 4000)),
]
LONG_CASES = [
    ("line longer than a read", (b"word   " * 100000) + b"\r\n" + b"  x  " * 50000),
    ("space run longer than a read", b"a" + b" " * 600000 + b"\r" + b" " * 300000 + b"\nb"),
    ("long generated", generate(2, 200000)),
]
if WINDOWS:  # each start of Wine takes a second: one input holds all cases
    CASES = [("all cases", b"\n".join(text for _, text in CASES))]
    LONG_CASES = [("all long cases", b"\n".join(text for _, text in LONG_CASES))]


def run(program, args=(), **kwargs):
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(EMULATOR + [program] + list(args), timeout=120, **kwargs)


def mode_args(whole):
    return ["--whole"] if whole else []


class AgainstTheModel(unittest.TestCase):
    def check(self, program, text, whole):
        done = run(program, mode_args(whole), input=text)
        self.assertEqual(done.stdout, model(text, whole))
        self.assertEqual(done.stderr, b"")
        self.assertEqual(done.returncode, 0)

    def test_cases_through_every_read_size(self):
        for program in EVERY_READ_SIZE:
            for name, text in CASES:
                for whole in (False, True):
                    with self.subTest(program=os.path.basename(program), case=name, whole=whole):
                        self.check(program, text, whole)

    def test_long_cases(self):
        for name, text in LONG_CASES:
            for whole in (False, True):
                with self.subTest(case=name, whole=whole):
                    self.check(PROGRAM, text, whole)

    def test_pipe_fed_in_odd_pieces_with_pauses(self):
        text = generate(3, 30000)
        for whole in (False, True):
            with self.subTest(whole=whole), tempfile.TemporaryFile() as out:
                child = subprocess.Popen(EMULATOR + [PROGRAM] + mode_args(whole),
                                         stdin=subprocess.PIPE, stdout=out)
                at, step = 0, 0
                while at < len(text):
                    size = (1, 2, 3, 5, 7, 11, 13, 64, 4099)[step % 9]
                    child.stdin.write(text[at:at + size])
                    child.stdin.flush()
                    at, step = at + size, step + 1
                    if step % 16 == 0:
                        time.sleep(0.002)
                child.stdin.close()
                self.assertEqual(child.wait(timeout=120), 0)
                out.seek(0)
                self.assertEqual(out.read(), model(text, whole))


class SeveralInputs(unittest.TestCase):
    """The files and standard input form one stream, split anywhere: inside a
    run of spaces, between a CR and its LF."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, data):
        with open(os.path.join(self.dir.name, name), "wb") as f:
            f.write(data)
        return name

    def test_stream_continues_across_files(self):
        for whole in (False, True):
            with self.subTest(whole=whole):
                self.write("1", b"a  ")
                self.write("2", b"  b")
                done = run(PROGRAM, mode_args(whole) + ["1", "2"], cwd=self.dir.name)
                self.assertEqual(done.stdout, b"a b")
                self.write("3", b"x \r")
                self.write("4", b"\ny")
                done = run(PROGRAM, mode_args(whole) + ["3", "4"], cwd=self.dir.name)
                self.assertEqual(done.stdout, b"x \r\ny" if whole else b"x\r\ny")

    def test_split_anywhere_with_standard_input_among_files(self):
        rng = random.Random(4)
        text = generate(5, 3000)
        for program in EVERY_READ_SIZE:
            for whole in (False, True):
                cuts = sorted(rng.sample(range(len(text)), 4))
                parts = [text[a:b] for a, b in zip([0] + cuts, cuts + [len(text)])]
                names = [self.write(f"part{k}", part) for k, part in enumerate(parts)]
                names[2] = "-"
                with self.subTest(program=os.path.basename(program), whole=whole):
                    done = run(program, mode_args(whole) + names, input=parts[2],
                               cwd=self.dir.name)
                    self.assertEqual(done.stdout, model(text, whole))
                    self.assertEqual(done.returncode, 0)

    def test_double_dash_ends_the_options(self):
        self.write("--whole", b" a  b \n c ")
        done = run(PROGRAM, ["--", "--whole"], cwd=self.dir.name)
        self.assertEqual(done.stdout, b"a b\nc")
        self.assertEqual(done.returncode, 0)

    def test_file_that_cannot_be_opened_among_good_ones(self):
        self.write("good1", b" one  \n two ")
        self.write("good2", b"  three\n")
        os.mkdir(os.path.join(self.dir.name, "folder"))
        for bad in ("missing", "folder"):
            with self.subTest(bad=bad):
                done = run(PROGRAM, ["good1", bad, "good2"], cwd=self.dir.name)
                self.assertEqual(done.stdout, b"one\ntwo three\n")
                self.assertRegex(done.stderr, rb"^collapse-spaces: " + bad.encode() +
                                 rb": [^\n]+\n\Z")
                self.assertEqual(done.returncode, 1)
        if not WINDOWS:
            done = run(PROGRAM, ["good1", "missing"], cwd=self.dir.name)
            self.assertEqual(done.stderr, b"collapse-spaces: missing: " +
                             os.strerror(errno.ENOENT).encode() + b"\n")
            done = run(PROGRAM, ["folder"], cwd=self.dir.name)
            self.assertEqual(done.stderr, b"collapse-spaces: folder: " +
                             os.strerror(errno.EISDIR).encode() + b"\n")

    @unittest.skipIf(WINDOWS or os.geteuid() == 0, "root may read any file")
    def test_file_without_permission(self):
        os.chmod(self.write("locked", b"secret"), 0)
        done = run(PROGRAM, ["locked"], cwd=self.dir.name)
        self.assertEqual(done.stderr, b"collapse-spaces: locked: " +
                         os.strerror(errno.EACCES).encode() + b"\n")
        self.assertEqual(done.returncode, 1)

    @unittest.skipIf(WINDOWS, "a Linux file")
    def test_file_that_opens_but_cannot_be_read(self):
        # Address 0 of a process is never mapped: even root gets EIO there.
        self.write("good", b" a  b ")
        done = run(PROGRAM, ["--whole", "good", "/proc/self/mem", "good"], cwd=self.dir.name)
        self.assertEqual(done.stdout, b"a b a b")
        self.assertEqual(done.stderr, b"collapse-spaces: /proc/self/mem: " +
                         os.strerror(errno.EIO).encode() + b"\n")
        self.assertEqual(done.returncode, 1)


def text(output):
    """Messages are text: on Windows the C runtime ends their lines with CR LF."""
    return output.replace(b"\r\n", b"\n") if WINDOWS else output


class Options(unittest.TestCase):
    def test_help(self):
        done = run(PROGRAM, ["--help"])
        self.assertTrue(text(done.stdout).startswith(b"Usage: collapse-spaces [--whole] [FILE]...\n"))
        self.assertEqual(done.stderr, b"")
        self.assertEqual(done.returncode, 0)

    def test_version(self):
        done = run(PROGRAM, ["--version"])
        self.assertRegex(text(done.stdout), rb"^collapse-spaces \d+\.\d+\.\d+\n\Z")
        self.assertEqual(done.returncode, 0)

    def test_unknown_option(self):
        for option in ("--wholes", "-w", "--help=x"):
            with self.subTest(option=option):
                done = run(PROGRAM, [option], input=b"")
                self.assertEqual(done.stdout, b"")
                self.assertIn(b"Usage: collapse-spaces", done.stderr)
                self.assertEqual(done.returncode, 2)


@unittest.skipIf(WINDOWS, "POSIX devices and signals")
class Output(unittest.TestCase):
    def test_full_disk(self):
        with open("/dev/full", "wb") as full:
            done = run(PROGRAM, input=b"a  b\n", stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(done.stderr, b"collapse-spaces: write error: " +
                         os.strerror(errno.ENOSPC).encode() + b"\n")
        self.assertEqual(done.returncode, 1)

    def test_closed_pipe_ends_it_at_once_and_quietly(self):
        # The input never ends: only the closed pipe can stop the program.
        for sigpipe, status in ((signal.SIG_DFL, -signal.SIGPIPE), (signal.SIG_IGN, 1)):
            with self.subTest(sigpipe=sigpipe):
                head = subprocess.Popen(["head", "-c", "1"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
                child = subprocess.Popen([PROGRAM, "/dev/zero"], stdout=head.stdin,
                                         stderr=subprocess.PIPE,
                                         preexec_fn=lambda s=sigpipe: signal.signal(
                                             signal.SIGPIPE, s))
                head.stdin.close()
                self.assertEqual(head.stdout.read(), b"\0")
                head.stdout.close()
                head.wait(timeout=20)
                self.assertEqual(child.stderr.read(), b"")
                self.assertEqual(child.wait(timeout=20), status)
                child.stderr.close()


@unittest.skipIf(WINDOWS, "Wine's own memory is not the program's")
class PeakMemory(unittest.TestCase):
    """The input goes through a pipe, never to disk; the output is hashed as
    it comes. The peak is the program's VmHWM, read once all but the last
    piece is in: ru_maxrss would not do, as exec carries the peak of the
    forking Python process into it."""

    def peak(self, args, pieces, expected):
        child = subprocess.Popen([PROGRAM] + args, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE)
        peak = []

        def feed():
            for piece in pieces:
                child.stdin.write(piece)
            child.stdin.flush()
            time.sleep(0.1)  # let it take in the rest
            with open(f"/proc/{child.pid}/status") as status:
                peak.extend(int(line.split()[1]) * 1024 for line in status
                            if line.startswith("VmHWM:"))
            child.stdin.close()

        feeder = threading.Thread(target=feed)
        feeder.start()
        digest = hashlib.sha256()
        while chunk := child.stdout.read(MIB):
            digest.update(chunk)
        feeder.join()
        child.stdout.close()
        self.assertEqual(child.wait(), 0)
        self.assertEqual(digest.hexdigest(), expected)
        self.assertLess(peak[0], 16 * MIB)

    def test_one_long_line(self):
        # 256 MiB keeps the test short; the 1 GiB line was measured by hand.
        count = 256
        words = b"word  " * (MIB // 6)  # no LF
        expected = hashlib.sha256()
        for _ in range(count - 1):
            expected.update(b"word " * (MIB // 6))
        expected.update((b"word " * (MIB // 6))[:-1])
        for whole in (False, True):
            with self.subTest(whole=whole):
                self.peak(mode_args(whole), [words] * count, expected.hexdigest())

    def test_space_run_across_many_reads(self):
        pieces = [b"a"] + [b" " * MIB] * 64 + [b"\rb"]
        for whole in (False, True):
            with self.subTest(whole=whole):
                self.peak(mode_args(whole), pieces, hashlib.sha256(b"a \rb").hexdigest())


if __name__ == "__main__":
    unittest.main()
