#!/usr/bin/env python3
"""Runs collapse-spaces as a process against a model of its own here, on
generated text, through every split a reader can see: builds that read 1 and
7 bytes at a time, and a pipe fed in odd pieces. Then its errors, options,
closed pipes and peak memory.

Arguments: [EMULATOR...] PROGRAM PROGRAM_READING_1 PROGRAM_READING_7 WRITE_NOTHING
COUNT_READS (libraries for LD_PRELOAD: one whose write(2) to standard output
writes nothing, one that counts the read(2) calls; "-" where there are none)"""

import errno
import hashlib
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

*EMULATOR, PROGRAM, READING_1, READING_7, WRITE_NOTHING, COUNT_READS = sys.argv[1:]
PROGRAM, READING_1, READING_7, WRITE_NOTHING, COUNT_READS = (
    os.path.abspath(p) for p in (PROGRAM, READING_1, READING_7, WRITE_NOTHING, COUNT_READS))
del sys.argv[1:]
WINDOWS = bool(EMULATOR)  # the .exe under Wine: no signals, /dev or permissions
# Under Wine every start takes long: 7 bytes a read stands for the tiny reads.
EVERY_READ_SIZE = [PROGRAM, READING_7] if WINDOWS else [PROGRAM, READING_1, READING_7]
MIB = 1 << 20


SPACES, BLANKS, WHITESPACE = b" ", b" \t", b" \t\n\v\f\r"


def collapse(text, separators=SPACES):
    return b" ".join(word for word in re.split(b"[" + separators + b"]", text) if word)


def collapse_lines(text, separators=SPACES):
    """Each line alone; its LF, and a CR right before it, stay at its end."""
    lines = text.split(b"\n")
    out = []
    for line in lines[:-1]:
        if line.endswith(b"\r"):
            out.append(collapse(line[:-1], separators) + b"\r\n")
        else:
            out.append(collapse(line, separators) + b"\n")
    out.append(collapse(lines[-1], separators))
    return b"".join(out)


def model(text, whole, separators=SPACES):
    return collapse(text, separators) if whole else collapse_lines(text, separators)


# Each class of separators as options give it, and the model's view of them.
CLASSES = [
    ([], False, SPACES), (["--whole"], True, SPACES),
    (["-b"], False, BLANKS), (["--blanks", "--whole"], True, BLANKS),
    (["-a"], True, WHITESPACE), (["--any-whitespace", "-w"], True, WHITESPACE),
]


PIECES = [b" ", b"  ", b"   ", b" " * 70, b"\t", b"\r", b"\r\n", b"\n", b"\n\n", b"\0", b"a",
          b"word", b"\xff\x80", b" \r", b"\r \n", b" \r\n", b"  \r\r\n", b"\r\r", b"\t \t" * 40,
          b"\v", b"\f", b" \t\r\n"]


def generate(seed, length):
    rng = random.Random(seed)
    return b"".join(rng.choice(PIECES) for _ in range(length))


def lines_across_units(end):
    """Lines of 1 to 130 bytes with runs at their start, middle and end, one
    after the other, so that the line ends, and the runs around them, fall on
    every offset of a 64-byte unit and across every boundary."""
    lines = []
    for length in range(1, 131):
        lead, inner, trail = length % 3, length % 5, length % 4
        words = b"w" * max(1, length - lead - inner - trail - 1)
        lines.append(b" " * lead + words[:len(words) // 2] + b" " * inner + b"x" +
                     words[len(words) // 2:] + b" " * trail + end)
    return b"".join(lines)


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
    ("lf line ends on every unit offset", lines_across_units(b"\n")),
    ("crlf line ends on every unit offset", lines_across_units(b"\r\n")),
]
LONG_CASES = [
    ("line longer than a read", (b"word   " * 100000) + b"\r\n" + b"  x  " * 50000),
    ("space run longer than a read", b"a" + b" " * 600000 + b"\r" + b" " * 300000 + b"\nb"),
    ("long generated", generate(2, 200000)),
]
if WINDOWS:  # each start of Wine takes a second: one input holds all cases
    CASES = [("all cases", b"\n".join(text for _, text in CASES))]
    LONG_CASES = [("all long cases", b"\n".join(text for _, text in LONG_CASES))]


def run(program, args=(), timeout=120, **kwargs):
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(EMULATOR + [program] + list(args), timeout=timeout, **kwargs)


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

    def test_classes_through_every_read_size(self):
        for program in EVERY_READ_SIZE:
            for name, text in CASES:
                for args, whole, separators in CLASSES[2:]:
                    with self.subTest(program=os.path.basename(program), case=name, args=args):
                        done = run(program, args, input=text)
                        self.assertEqual(done.stdout, model(text, whole, separators))
                        self.assertEqual((done.stderr, done.returncode), (b"", 0))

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


class SeparatorClasses(unittest.TestCase):
    """-b: spaces and tabs, per line or whole; -a: all ASCII whitespace, the
    whole input one line of words. A run of separators becomes one space."""

    def spellings(self, *spellings):
        """Every spelling natively; under Wine, whose every start is slow, the first."""
        return spellings[:1] if WINDOWS else spellings

    def table(self, args, cases):
        for source, expected in cases:
            with self.subTest(args=args, source=source):
                done = run(PROGRAM, args, input=source)
                self.assertEqual(done.stdout, expected)
                self.assertEqual((done.stderr, done.returncode), (b"", 0))

    def test_blanks(self):
        self.table(["-b"], [
            (b" \ta\t\tb \n", b"a b\n"),
            (b"a\tb", b"a b"),                        # a lone tab becomes a space
            (b"\t \t\n\t", b"\n"),
            (b"a \t\r\n", b"a\r\n"),                  # blanks before a line's CR trail
            (b"a \t\r \n", b"a \r\n"),                # a CR not right before LF: a word byte
            (b"a\vb \fc\rd", b"a\vb \fc\rd"),         # VT, FF, CR: word bytes
            (b"\ta\0\t\0b", b"a\0 \0b"),
            (b"x\xa0\t\xc2\xa0y", b"x\xa0 \xc2\xa0y"),  # no byte past ASCII separates
            (b"one\t\ttwo\r\n\t three \n", b"one two\r\nthree\n"),
        ])

    def test_blanks_whole(self):
        for args in self.spellings(["-b", "-w"], ["-bw"], ["--blanks", "--whole"],
                                   ["--bl", "--wh"]):
            self.table(args, [
                (b" \ta\t\tb \n", b"a b \n"),
                (b"a \t\n\t b", b"a \n b"),           # LF: a word byte
                (b"a\t\r\n", b"a \r\n"),
                (b"\t\v\t", b"\v"),
            ])

    def test_any_whitespace(self):
        for args in self.spellings(["-a"], ["--any-whitespace"], ["--any"], ["-a", "-w"], ["-aw"],
                                   ["--whole", "-a"]):
            self.table(args, [
                (b" \ta\t\tb \n", b"a b"),
                (b"a\nb", b"a b"),
                (b"a\r\nb\r\n", b"a b"),
                (b"\va\fb\rc", b"a b c"),
                (b" \t\n\v\f\r", b""),
                (b"\n\n\n", b""),
                (b"one\n\n  two \r\n\tthree\n", b"one two three"),
                (b"a\0\nb\x85c\xa0d", b"a\0 b\x85c\xa0d"),  # NUL and high bytes: words
            ])

    def test_blanks_with_any_whitespace_is_refused(self):
        for args in self.spellings(["-b", "-a"], ["-ab"], ["--blanks", "f", "--any-whitespace"],
                                   ["-a", "-w", "-b", "-i"]):
            with self.subTest(args=args):
                done = run(PROGRAM, args, input=b"a  b")
                self.assertEqual(done.stdout, b"")
                self.assertEqual(text(done.stderr), b"collapse-spaces: options '--blanks' and "
                                 b"'--any-whitespace' are incompatible: each chooses the bytes "
                                 b"that separate words\n" + HINT)
                self.assertEqual(done.returncode, 2)
        done = run(PROGRAM, ["-b", "-a", "--help"])  # the first action decides
        self.assertEqual(done.returncode, 0)
        done = run(PROGRAM, ["-ba", "-x"])
        self.assertEqual(text(done.stderr), b"collapse-spaces: invalid option -- 'x'\n" + HINT)

    def test_in_place_with_a_class(self):
        """Accepted; the help warns that -a leaves a file one line."""
        with tempfile.TemporaryDirectory() as folder:
            for args in (["-a", "-i"], ["-i", "-b"], ["-i", "-b", "-w"]):
                with self.subTest(args=args):
                    with open(os.path.join(folder, "f"), "wb") as f:
                        f.write(b" a \t b \n c \n")
                    done = run(PROGRAM, args + ["f"], cwd=folder)
                    self.assertEqual((done.stdout, done.stderr, done.returncode), (b"", b"", 0))
        done = run(PROGRAM, ["--help"])
        self.assertIn(b"with -i, -a leaves each FILE one line, its line ends gone", done.stdout)


class FixedPoint(unittest.TestCase):
    """A second run with the same options changes nothing, but for a CR
    followed by separators and then an LF per line, which the help names."""

    @staticmethod
    def has_exception(data, whole, separators):
        return not whole and re.search(b"\r[" + separators + b"]+\n", data) is not None

    def check(self, data, args):
        once = run(PROGRAM, args, input=data)
        twice = run(PROGRAM, args, input=once.stdout)
        self.assertEqual((once.returncode, twice.returncode), (0, 0))
        self.assertEqual(twice.stdout, once.stdout)

    def test_the_filters_own_cases(self):
        for name, data in CASES + LONG_CASES:
            for args, whole, separators in CLASSES:
                if not self.has_exception(data, whole, separators):
                    with self.subTest(case=name, args=args):
                        self.check(data, args)

    def test_random_inputs_of_separators_line_ends_and_a_letter(self):
        rng = random.Random(6)
        inputs = [bytes(rng.choice(b" \t\r\na") for _ in range(rng.randrange(12)))
                  for _ in range(300)]
        for args, whole, separators in CLASSES:
            kept = [data for data in inputs if not self.has_exception(data, whole, separators)]
            self.assertGreater(len(kept), len(inputs) // 2)
            if WINDOWS:  # one start per run: all as one input, joined by a word
                kept = [b"a".join(kept)]
            for data in kept:
                with self.subTest(data=data, args=args):
                    self.check(data, args)

    def test_the_exception(self):
        for args, data, once in (([], b"a \r \n", b"a \r\n"),
                                 ([], b"a \r  \r \nb", b"a \r \r\nb"),
                                 (["-b"], b"a\t\r\t\n", b"a \r\n")):
            with self.subTest(args=args, data=data):
                first = run(PROGRAM, args, input=data).stdout
                self.assertEqual(first, once)
                self.assertNotEqual(run(PROGRAM, args, input=first).stdout, first)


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


HINT = b"Try 'collapse-spaces --help' for more information.\n"


class Options(unittest.TestCase):
    def test_help(self):
        for option in ("--help", "-h", "--he", "-wh", "--help --bogus", "-h -x"):
            with self.subTest(option=option):
                done = run(PROGRAM, option.split())
                self.assertTrue(text(done.stdout).startswith(
                    b"Usage: collapse-spaces [OPTION]... [FILE]...\n"))
                for listed in (b"-w, --whole", b"-b, --blanks", b"-a, --any-whitespace",
                               b"-i[SUFFIX], --in-place[=SUFFIX]",
                               b"--follow-symlinks", b"-h, --help", b"--version",
                               b"-iw keeps", b"symbolic link", b"hard links",
                               b'"a \\r \\n" gives "a \\r\\n"', b"Exit status:"):
                    self.assertIn(listed, done.stdout)
                self.assertEqual(done.stderr, b"")
                self.assertEqual(done.returncode, 0)

    def test_man_page_has_every_option(self):
        page = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                            "packaging", "collapse-spaces.1.in")
        with open(page, "rb") as f:
            roff = f.read().replace(b"\\-", b"-").replace(b"\\fB", b"").replace(b"\\fR", b"")
        for listed in (b"-w", b"--whole", b"-b", b"--blanks", b"-a", b"--any-whitespace",
                       b"-i", b"--in-place", b"--follow-symlinks",
                       b"-h", b"--help", b"--version", b".SH EXAMPLES", b".SH \"SEE ALSO\"",
                       b"tr (1)", b"sed (1)"):
            self.assertIn(listed, roff.replace(b".BR ", b"").replace(b" ,", b","))

    def test_option_spellings(self):
        source = b" a  b \n c "
        for args, expected in (
                (["-w"], b"a b \n c"),
                (["--whole"], b"a b \n c"),
                (["--wh"], b"a b \n c"),
                (["--w"], b"a b \n c"),
                (["-ww"], b"a b \n c"),
                ([], b"a b\nc"),
                (["-"], b"a b\nc"),
                (["-", "-w"], b"a b \n c"),
                (["-", "--", "-"], b"a b\nc"),
        ):
            with self.subTest(args=args):
                done = run(PROGRAM, args, input=source)
                self.assertEqual(done.stdout, expected)
                self.assertEqual(done.returncode, 0)
        done = run(PROGRAM, ["--vers"])
        self.assertRegex(text(done.stdout), rb"^collapse-spaces \d+\.\d+\.\d+\n\Z")

    def test_in_place_takes_the_rest_of_its_argument(self):
        """As in sed: -iw is -i with the suffix w, not -i -w; -wi is both."""
        with tempfile.TemporaryDirectory() as folder:
            for args, expected in ((["-iw"], b"a b\nc"), (["-wi"], b"a b \n c"),
                                   (["-i", "-w"], b"a b \n c"), (["f", "-w", "-i"], b"a b \n c"),
                                   (["--in-place=", "--whole"], b"a b \n c"),
                                   (["--in-place=.w"], b"a b\nc"), (["--in"], b"a b\nc")):
                with self.subTest(args=args):
                    with open(os.path.join(folder, "f"), "wb") as f:
                        f.write(b" a  b \n c ")
                    done = run(PROGRAM, args + ([] if "f" in args else ["f"]), cwd=folder)
                    self.assertEqual((done.stderr, done.returncode), (b"", 0))
                    with open(os.path.join(folder, "f"), "rb") as f:
                        self.assertEqual(f.read(), expected)

    def test_bad_options(self):
        """getopt's words on every platform, then the hint, and status 2; the
        first of --help, --version and a bad option decides."""
        every = (b" '--whole' '--blanks' '--any-whitespace' '--in-place' '--follow-symlinks'"
                 b" '--help' '--version'")
        for args, message in (
                (["-x"], b"invalid option -- 'x'"),
                (["-wx"], b"invalid option -- 'x'"),
                (["-x", "--help"], b"invalid option -- 'x'"),
                (["f", "-x"], b"invalid option -- 'x'"),
                (["--bogus"], b"unrecognized option '--bogus'"),
                (["--wholes"], b"unrecognized option '--wholes'"),
                (["--bogus=1"], b"unrecognized option '--bogus=1'"),
                (["---"], b"unrecognized option '---'"),
                (["--whole=1"], b"option '--whole' doesn't allow an argument"),
                (["--wh=1"], b"option '--whole' doesn't allow an argument"),
                (["--help="], b"option '--help' doesn't allow an argument"),
                (["--vers=x"], b"option '--version' doesn't allow an argument"),
                (["--follow=x"], b"option '--follow-symlinks' doesn't allow an argument"),
                (["--=x"], b"option '--=x' is ambiguous; possibilities:" + every),
                (["--bogus", "-x"], b"unrecognized option '--bogus'"),
        ):
            with self.subTest(args=args):
                done = run(PROGRAM, args, input=b"")
                self.assertEqual(done.stdout, b"")
                self.assertEqual(text(done.stderr), b"collapse-spaces: " + message + b"\n" + HINT)
                self.assertEqual(done.returncode, 2)

    def test_version(self):
        for args in (["--version"], ["--version", "-x"], ["-w", "--version", "--help"]):
            with self.subTest(args=args):
                done = run(PROGRAM, args)
                self.assertRegex(text(done.stdout), rb"^collapse-spaces \d+\.\d+\.\d+\n\Z")
                self.assertEqual(done.returncode, 0)


@unittest.skipIf(WINDOWS, "POSIX devices and signals")
class Output(unittest.TestCase):
    def test_help_and_version_on_a_full_disk(self):
        for option in ("--help", "--version"):
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                done = run(PROGRAM, [option], stdout=full)
                self.assertEqual(done.stderr, b"collapse-spaces: write error: " +
                                 os.strerror(errno.ENOSPC).encode() + b"\n")
                self.assertEqual(done.returncode, 1)

    def test_input_file_is_output_file(self):
        """Refused, as cat does: appending a file to itself would never end."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "f")
            for name, args, from_stdin in (("f", ["f"], False), ("-", [], True),
                                           ("f", ["good", "f", "good"], False)):
                with self.subTest(args=args, from_stdin=from_stdin):
                    with open(path, "wb") as f:
                        f.write(b" a  b \n")
                    with open(os.path.join(folder, "good"), "wb") as f:
                        f.write(b"g  ")
                    with open(path, "ab") as out, open(path, "rb") as source:
                        done = run(PROGRAM, args, cwd=folder, stdout=out,
                                   stdin=source if from_stdin else subprocess.DEVNULL)
                    self.assertEqual(done.stderr, b"collapse-spaces: " + name.encode() +
                                     b": input file is output file\n")
                    self.assertEqual(done.returncode, 1)
                    with open(path, "rb") as f:
                        kept = b" a  b \n" + (b"g g" if len(args) > 1 else b"")
                        self.assertEqual(f.read(), kept)

    def test_full_disk(self):
        with open("/dev/full", "wb") as full:
            done = run(PROGRAM, input=b"a  b\n", stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(done.stderr, b"collapse-spaces: write error: " +
                         os.strerror(errno.ENOSPC).encode() + b"\n")
        self.assertEqual(done.returncode, 1)

    def closed(self, fd, args, **kwargs):
        return run(PROGRAM, args, preexec_fn=lambda: os.close(fd), **kwargs)

    def test_closed_standard_descriptors(self):
        """Each is taken by /dev/null before any file is opened: no file
        gets one, and output to a closed standard output fails."""
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "f"), "wb") as f:
                f.write(b" a  b ")
            for fd in (0, 1, 2):
                with self.subTest(fd=fd):
                    done = self.closed(fd, [f"/proc/self/fd/{fd}", "f"], cwd=folder,
                                       stdin=subprocess.DEVNULL)
                    self.assertEqual(done.returncode, 1 if fd == 1 else 0)
                    if fd != 1:
                        self.assertEqual((done.stdout, done.stderr), (b"a b", b""))
            for args in (["f"], ["--help"], ["f", "-"]):
                with self.subTest(closed="stdout", args=args):
                    done = self.closed(1, args, cwd=folder, stdin=subprocess.DEVNULL)
                    self.assertEqual(done.stderr, b"collapse-spaces: write error: " +
                                     os.strerror(errno.EBADF).encode() + b"\n")
                    self.assertEqual(done.returncode, 1)
            done = self.closed(1, [os.devnull])  # nothing to write: no error, as with tr
            self.assertEqual((done.stderr, done.returncode), (b"", 0))
            done = self.closed(0, ["f", "-", "f"], cwd=folder)
            self.assertEqual((done.stdout, done.stderr, done.returncode), (b"a b a b", b"", 0))
            done = self.closed(2, ["-i", "f", "missing"], cwd=folder)
            self.assertEqual(done.returncode, 1)
            self.assertEqual(sorted(os.listdir(folder)), ["f"])
            with open(os.path.join(folder, "f"), "rb") as f:
                self.assertEqual(f.read(), b"a b")

    def test_write_that_writes_nothing(self):
        """A write(2) that returns 0 for standard output is an error, as in
        coreutils (ENOSPC), not a loop. (The C library's own output, --help,
        takes calls that the shim cannot reach.)"""
        env = dict(os.environ, LD_PRELOAD=WRITE_NOTHING,
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
        done = run(PROGRAM, input=b" a  b \n", env=env, timeout=20)
        self.assertEqual(done.stderr, b"collapse-spaces: write error: " +
                         os.strerror(errno.ENOSPC).encode() + b"\n")
        self.assertEqual(done.returncode, 1)

    @unittest.skipIf(EMULATOR, "LD_PRELOAD reaches no program under an emulator")
    def test_reads_in_blocks_of_its_buffer(self):
        """The input comes in blocks of the buffer's 1 MiB, by name and on
        standard input: 4 MiB and a byte take five reads and one more that
        finds the end (4 KiB blocks took 1026). Counted, not timed."""
        with tempfile.TemporaryDirectory() as folder:
            text, tally = os.path.join(folder, "text"), os.path.join(folder, "tally")
            with open(text, "wb") as f:
                f.write((b"a  line  of  words \n" * (4 * MIB // 20 + 1))[:4 * MIB + 1])
            env = dict(os.environ, LD_PRELOAD=COUNT_READS, COUNT_READS_TO=tally,
                       ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                       ":verify_asan_link_order=0")
            for name, args, stdin in (("by name", [text], os.devnull),
                                      ("standard input", [], text)):
                with self.subTest(name), open(stdin, "rb") as source, \
                        open(os.devnull, "wb") as sink:
                    done = run(PROGRAM, args, stdin=source, stdout=sink, env=env)
                    self.assertEqual((done.stderr, done.returncode), (b"", 0))
                    with open(tally) as f:
                        self.assertEqual(int(f.read()), 6)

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


class QuotedNames(unittest.TestCase):
    """As coreutils quotes a name in a message (cat, rm): a character that
    does not print in the locale's encoding, or a byte that is not one, as
    an escape; so no control byte reaches the terminal."""

    def check(self, cases, locale):
        with tempfile.TemporaryDirectory() as folder:
            for name, quoted in cases:
                with self.subTest(name=name, locale=locale):
                    done = run(PROGRAM, ["--", name], cwd=folder,
                               env=dict(os.environ, LC_ALL=locale))
                    self.assertRegex(text(done.stderr), rb"^collapse-spaces: " +
                                     re.escape(quoted) + rb": [^\n]+\n\Z")
                    self.assertEqual(done.returncode, 1)

    def test_names_that_need_quotes(self):
        self.check([
            ("plain-name_1.txt", b"plain-name_1.txt"),
            ("a@b,c+d%e]{f}", b"a@b,c+d%e]{f}"),
            ("a#b~", b"a#b~"),
            ("", b"''"),
            ("a b", b"'a b'"),
            ("a:b", b"'a:b'"),
            ("a=b", b"'a=b'"),
            ("#a", b"'#a'"),
            ("~a", b"'~a'"),
            ("{", b"'{'"),
            ("*?", b"'*?'"),
            ("a$b", b"'a$b'"),
            ("it's", b"\"it's\""),
            ("it's x", b"\"it's x\""),
            ("it's?", b"'it'\\''s?'"),
            ("a\"b'c", b"'a\"b'\\''c'"),
        ], "C")

    @unittest.skipIf(WINDOWS, "no control bytes in Windows names")
    def test_hostile_names_in_the_c_and_utf8_locales(self):
        # name, as quoted in the C locale, in C.UTF-8 where that differs
        cases = [
            (b"x\ny", b"'x'$'\\n''y'", None),
            (b"\tab", b"''$'\\t''ab'", None),
            (b"\x01", b"''$'\\001'", None),
            (b"\x1b[31m", b"''$'\\033''[31m'", None),
            (b"a\x7fb", b"'a'$'\\177''b'", None),
            (b"\xc2\x9b", b"''$'\\302\\233'", None),  # CSI, a C1 control
            (b"a\xc2\x85b", b"'a'$'\\302\\205''b'", None),
            (b"\x9b", b"''$'\\233'", None),  # a C1 control's byte alone
            (b"a\x80b", b"'a'$'\\200''b'", None),
            (b"\xff", b"''$'\\377'", None),
            (b"\xc3", b"''$'\\303'", None),  # cut short
            (b"\xed\xa0\x80", b"''$'\\355\\240\\200'", None),  # a surrogate
            (b"caf\xc3\xa9", b"'caf'$'\\303\\251'", b"caf\xc3\xa9"),
            (b"caf\xc3\xa9 x", b"'caf'$'\\303\\251'' x'", b"'caf\xc3\xa9 x'"),
            (b"\xe2\x82\xac'", b"''$'\\342\\202\\254'\\'''", b"\"\xe2\x82\xac'\""),
            # With a single quote, as coreutils 9.1 writes them: after a last
            # character that does not print, the first is written as if
            # inside $'...' already.
            (b"it's\n", b"'''it'\\''s'$'\\n'", None),
            (b"x'\t", b"'''x'\\'''$'\\t'", None),
            (b"\x1b'a\x1b", b"'\\033'\\''a'$'\\033'", None),
            (b"\x1b'", b"''$'\\033'\\'''", None),
            (b"a\x1b'\x1bb", b"'a'$'\\033'\\'''$'\\033''b'", None),
        ]
        self.check([(os.fsdecode(name), c) for name, c, _ in cases], "C")
        self.check([(os.fsdecode(name), c if u is None else u) for name, c, u in cases],
                   "C.UTF-8")


class InPlace(unittest.TestCase):
    """Each FILE rewritten on its own, through a new file renamed over it."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, data, mode=0o644):
        with open(self.path(name), "wb") as f:
            f.write(data)
        os.chmod(self.path(name), mode)
        return name

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def edit(self, args):
        return run(PROGRAM, args, cwd=self.dir.name, stdin=subprocess.DEVNULL)

    def test_files_rewritten_with_their_own_text(self):
        for whole in (False, True):
            for flag in ("-i", "--in-place", "--in"):
                with self.subTest(whole=whole, flag=flag):
                    files = {name: text for name, text in CASES[:12]}
                    names = [self.write(f"f{k}", data) for k, data in enumerate(files.values())]
                    done = self.edit([flag] + mode_args(whole) + names)
                    self.assertEqual(done.stdout, b"")
                    self.assertEqual(done.stderr, b"")
                    self.assertEqual(done.returncode, 0)
                    for name, data in zip(names, files.values()):
                        self.assertEqual(self.read(name), model(data, whole), name)
                    self.assertEqual(sorted(os.listdir(self.dir.name)), sorted(names))

    def test_long_file(self):
        _, data = LONG_CASES[0]
        self.write("long", data)
        self.assertEqual(self.edit(["-i", "long"]).returncode, 0)
        self.assertEqual(self.read("long"), model(data, False))

    @unittest.skipIf(WINDOWS, "POSIX permission bits")
    def test_permission_bits_kept(self):
        for mode in (0o600, 0o640, 0o755, 0o444, 0o2750):
            with self.subTest(mode=oct(mode)):
                self.write("f", b"a  b", mode)
                self.assertEqual(self.edit(["-i", "f"]).returncode, 0)
                self.assertEqual(os.stat(self.path("f")).st_mode & 0o7777, mode)
                self.assertEqual(self.read("f"), b"a b")

    @unittest.skipIf(WINDOWS or os.geteuid() != 0, "only root gives a file away")
    def test_owner_kept(self):
        self.write("f", b"a  b")
        os.chown(self.path("f"), 1234, 5678)
        self.assertEqual(self.edit(["-i", "f"]).returncode, 0)
        status = os.stat(self.path("f"))
        self.assertEqual((status.st_uid, status.st_gid), (1234, 5678))

    @unittest.skipIf(WINDOWS, "POSIX links")
    def test_links_as_sed_does(self):
        """A symbolic link becomes a regular file, its target stays; a hard
        link keeps the old text."""
        self.write("target", b" t  t ")
        os.symlink("target", self.path("link"))
        self.write("f", b" h  h ")
        os.link(self.path("f"), self.path("other"))
        done = self.edit(["-i", "link", "f"])
        self.assertEqual(done.returncode, 0)
        self.assertFalse(os.path.islink(self.path("link")))
        self.assertEqual(self.read("link"), b"t t")
        self.assertEqual(self.read("target"), b" t  t ")
        self.assertEqual(self.read("f"), b"h h")
        self.assertEqual(self.read("other"), b" h  h ")

    def test_failures_among_good_files(self):
        """The good files are rewritten, the bad ones named, the status 1.
        A FIFO with no writer is refused, not waited on."""
        os.mkdir(self.path("folder"))
        bad_ones = [("missing", os.strerror(errno.ENOENT)),
                    ("folder", None if WINDOWS else "not a regular file"),
                    ("-", "standard input cannot be edited in place")]
        others = ["folder"]
        if not WINDOWS:
            os.mkfifo(self.path("fifo"))
            bad_ones.append(("fifo", "not a regular file"))
            others.append("fifo")
        for bad, reason in bad_ones:
            with self.subTest(bad=bad):
                self.write("good1", b" one  ")
                self.write("good2", b"two  \n")
                done = self.edit(["-i", "good1", bad, "good2"])
                self.assertEqual(done.stdout, b"")
                if reason is None:
                    self.assertRegex(text(done.stderr), rb"^collapse-spaces: folder: ")
                else:
                    self.assertEqual(text(done.stderr), b"collapse-spaces: " + bad.encode() +
                                     b": " + reason.encode() + b"\n")
                self.assertEqual(done.returncode, 1)
                self.assertEqual((self.read("good1"), self.read("good2")), (b"one", b"two\n"))
                self.assertEqual(sorted(os.listdir(self.dir.name)),
                                 sorted(others + ["good1", "good2"]))

    @unittest.skipIf(WINDOWS, "POSIX signals")
    def test_ending_signal_leaves_the_original(self):
        """Terminated while the new file is written: it goes, and the
        original stays byte for byte (or, if the rename came first, the file
        holds all of its new text)."""
        original = b"word   " * (64 * MIB // 7)
        for ending in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=ending.name):
                self.write("f", original)
                for _ in range(20):  # until the signal comes before the rename
                    child = subprocess.Popen([PROGRAM, "-i", "f"], cwd=self.dir.name,
                                             stdin=subprocess.DEVNULL)
                    while child.poll() is None and len(os.listdir(self.dir.name)) == 1:
                        time.sleep(0.0005)
                    child.send_signal(ending)
                    status = child.wait(timeout=120)
                    self.assertEqual(os.listdir(self.dir.name), ["f"])
                    if status == -ending:
                        break
                    self.assertEqual(status, 0)
                    self.assertEqual(self.read("f"), b"word " * (64 * MIB // 7 - 1) + b"word")
                    self.write("f", original)
                self.assertEqual(status, -ending)
                self.assertEqual(self.read("f"), original)

    def test_no_file(self):
        done = self.edit(["-i"])
        self.assertIn(b"--in-place needs a FILE", done.stderr)
        self.assertEqual(done.returncode, 2)


@unittest.skipIf(WINDOWS, "Linux mounts")
class InPlaceOnSmallFileSystems(unittest.TestCase):
    """A tiny tmpfs that fills up, and one mounted read-only: the original
    stays byte for byte and no new file is left."""

    def mount(self, options):
        folder = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, folder)
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs needs root")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                              stderr=subprocess.PIPE)
        if done.returncode != 0:
            self.skipTest(f"cannot mount a tmpfs here: {done.stderr.decode().strip()}")
        self.addCleanup(subprocess.run, ["umount", folder], check=True)
        return folder

    def check_refused(self, folder, files, name, original, error, named=None):
        done = run(PROGRAM, ["-i"] + files, cwd=folder)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr, b"collapse-spaces: " + (named or name).encode() + b": " +
                         os.strerror(error).encode() + b"\n")
        self.assertEqual(done.returncode, 1)
        with open(os.path.join(folder, name), "rb") as f:
            self.assertEqual(f.read(), original)
        self.assertEqual(sorted(os.listdir(folder)), sorted(set(files + ["good"])))

    def test_full(self):
        # 40 KiB of a 64 KiB tmpfs: the new text, 30 KiB, fits in part only,
        # so a write comes out short before one fails.
        folder = self.mount("size=64k")
        original = b"word  " * (40 * 1024 // 6)
        with open(os.path.join(folder, "big"), "wb") as f:
            f.write(original)
        with open(os.path.join(folder, "good"), "wb") as f:
            f.write(b"g  g")
        self.check_refused(folder, ["good", "big"], "big", original, errno.ENOSPC)
        with open(os.path.join(folder, "good"), "rb") as f:
            self.assertEqual(f.read(), b"g g")

    def test_read_only(self):
        folder = self.mount("size=1m")
        original = b" a  b \n"
        for name in ("f", "good"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(original)
        subprocess.run(["mount", "-o", "remount,ro", folder], check=True)
        self.check_refused(folder, ["f"], "f", original, errno.EROFS,
                           named="cannot create a temporary file in '.'")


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
    unittest.main(verbosity=2)  # each skip with its reason
