#!/usr/bin/env python3
"""Runs collapse-spaces -i as a process: what it keeps of a file (ACL,
extended attributes), the signals that end it midway, the size limit, files
that grow or change while it runs, backups, links and its messages.

Races are made exact by the build that pauses at the steps of an edit (see
in_place_steps.cpp): it prints the step's name and waits for a byte, and the
test appends, rewrites or signals right there.

Arguments: [EMULATOR...] PROGRAM STEPS_PROGRAM keeps=LIST
STEPS_PROGRAM is "none" for Windows; LIST holds "acl" and "xattr" where the
build has libacl and libattr."""

import errno
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

*EMULATOR, PROGRAM, STEPS, KEEPS = sys.argv[1:]
WINDOWS = STEPS == "none"  # the .exe under Wine: no signals, links or permissions
PROGRAM = os.path.abspath(PROGRAM)
STEPS = None if WINDOWS else os.path.abspath(STEPS)
KEEPS = KEEPS.split("=", 1)[1].split(",")
del sys.argv[1:]
# The build tree's own file system: user.* attributes on a tmpfs need Linux 6.6.
WORK = os.path.dirname(PROGRAM)
ROOT = not WINDOWS and os.geteuid() == 0
NOBODY = 65534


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


def model(text, whole=False):
    return collapse(text) if whole else collapse_lines(text)


def seamed(text, late, whole=False):
    """text collapsed, then what reached the old file after the rename: on
    as one text, but where that would change a byte written already (a
    space held before a CR that a late LF makes trailing), as a text of its
    own."""
    if not whole and model(text).endswith(b" \r") and late.startswith(b"\n"):
        return model(text) + model(late)
    return model(text + late, whole)


def message(text):
    return b"collapse-spaces: " + text.encode() + b"\n"


class Folder(unittest.TestCase):
    """A fresh folder in the build tree for each test."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=WORK, prefix="in_place_test.")
        os.chmod(self.dir, 0o755)  # for a test that runs the program as nobody
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def write(self, name, data, mode=0o644):
        with open(self.path(name), "wb") as f:
            f.write(data)
        os.chmod(self.path(name), mode)
        return name

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def edit(self, args, program=PROGRAM, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        done = subprocess.run(EMULATOR + [program] + args, cwd=self.dir, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120, **kwargs)
        if WINDOWS:  # standard error in text mode
            done.stderr = done.stderr.replace(b"\r\n", b"\n")
        return done

    def assertEdited(self, done):
        self.assertEqual((done.stderr, done.returncode), (b"", 0))

    def mount(self, folder, size):
        """A tmpfs of size bytes at folder, or the test skipped with the
        kernel's reason."""
        os.makedirs(folder, exist_ok=True)
        if not ROOT:
            self.skipTest("mounting a tmpfs needs root")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                              stderr=subprocess.PIPE)
        if done.returncode != 0:
            self.skipTest(f"cannot mount a tmpfs here: {done.stderr.decode().strip()}")
        self.addCleanup(subprocess.run, ["umount", folder], check=True)

    def fill(self, folder):
        """Fills the file system of folder to its last byte."""
        with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"x" * 4096)
            except OSError as error:
                self.assertEqual(error.errno, errno.ENOSPC)


def drive(test, args, actions, cwd,
          pause=("read", "checked", "backing-up", "looking", "renamed", "late"),
          preexec_fn=None):
    """Runs the pausing build with args; at the first pause at each step
    named in actions, calls its action (or at each of the first pauses
    there, one of a list of actions); returns the finished process and its
    standard error."""
    env = dict(os.environ, COLLAPSE_SPACES_PAUSE=",".join(pause))
    child = subprocess.Popen(EMULATOR + [STEPS] + args, cwd=cwd, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             preexec_fn=preexec_fn)
    actions = {step: list(action) if isinstance(action, list) else [action]
               for step, action in dict(actions).items()}
    steps = []
    while line := child.stdout.readline():
        step = line.decode().strip()
        steps.append(step)
        action = actions[step].pop(0) if step in actions else None
        if not actions.get(step, True):
            del actions[step]
        if action is not None and action(child) == "stop":
            break
        child.stdin.write(b".")
        child.stdin.flush()
    child.stdin.close()
    child.stdout.close()
    returncode = child.wait(timeout=120)
    stderr = child.stderr.read()
    child.stderr.close()
    test.assertEqual(actions, {}, f"steps reached: {steps}")
    return returncode, stderr


@unittest.skipIf(WINDOWS, "POSIX ACLs and attributes")
class KeepsMetadata(Folder):
    def test_acl_kept_exactly(self):
        """The named entry stays, and the group's bits stay r--, with the mask
        rw- over them (ls shows 660 before and after)."""
        self.write("f", b"a  b\n", 0o640)
        subprocess.run(["setfacl", "-m", "u:nobody:rw", self.path("f")], check=True)
        acl = subprocess.run(["getfacl", "-cp", self.path("f")], stdout=subprocess.PIPE,
                             check=True).stdout
        mode = os.stat(self.path("f")).st_mode
        self.assertEdited(self.edit(["-i", "f"]))
        self.assertEqual(self.read("f"), b"a b\n")
        self.assertEqual(os.stat(self.path("f")).st_mode, mode)
        if "acl" in KEEPS:
            self.assertEqual(subprocess.run(["getfacl", "-cp", self.path("f")],
                                            stdout=subprocess.PIPE, check=True).stdout, acl)

    @unittest.skipIf("acl" not in KEEPS, "a build without libacl keeps only the mode")
    def test_default_acl_of_the_folder_not_taken(self):
        """The new file would inherit the folder's default ACL: the file had
        none of its own, and has none after."""
        self.write("f", b"a  b\n", 0o640)
        subprocess.run(["setfacl", "-d", "-m", "u:nobody:rwx", self.dir], check=True)
        self.assertEdited(self.edit(["-i", "f"]))
        acl = subprocess.run(["getfacl", "-cp", self.path("f")], stdout=subprocess.PIPE,
                             check=True).stdout
        self.assertNotIn(b"nobody", acl)
        self.assertEqual(os.stat(self.path("f")).st_mode & 0o7777, 0o640)

    def test_extended_attributes_kept(self):
        self.write("f", b"a  b\n")
        names = {"user.plain": b"1", "user.binary": b"\x00\xff\n"}
        if ROOT:
            names["trusted.t"] = b"root's"
            names["security.s"] = b"also root's"
        for name, value in names.items():
            done = subprocess.run(["setfattr", "-n", name, "-v", "0x" + value.hex(),
                                   self.path("f")], stderr=subprocess.PIPE)
            if done.returncode != 0:
                self.skipTest(f"the build tree's file system takes no {name}: "
                              f"{done.stderr.decode().strip()}")
        before = {name: os.getxattr(self.path("f"), name) for name in os.listxattr(self.path("f"))}
        self.assertEdited(self.edit(["-i", "f"]))
        self.assertEqual(self.read("f"), b"a b\n")
        after = {name: os.getxattr(self.path("f"), name) for name in os.listxattr(self.path("f"))}
        if "xattr" in KEEPS:
            self.assertEqual(after, before)


ENDING_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF,
                  signal.SIGXCPU, signal.SIGPIPE, signal.SIGIO, signal.SIGPWR, signal.SIGSTKFLT,
                  signal.SIGRTMIN, signal.SIGRTMIN + 1, signal.SIGRTMAX]


SIGNAL_NAMES = {member.value: member.name for member in signal.Signals}


def no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


@unittest.skipIf(WINDOWS, "POSIX signals")
class EndingSignals(Folder):
    """Signalled with the new file half made: it goes, the original stays."""

    ORIGINAL = b"  one   two  \n" * 1000

    def signalled(self, ending, args, at, files):
        def send(child):
            self.assertEqual(len(os.listdir(self.dir)), files, os.listdir(self.dir))
            child.send_signal(ending)
            return "stop"

        returncode, stderr = drive(self, args, {at: send}, self.dir, preexec_fn=no_core)
        if EMULATOR:  # qemu tells of the signal itself
            stderr = b"".join(line for line in stderr.splitlines(True)
                              if not line.startswith(b"qemu: uncaught target signal"))
        self.assertEqual((returncode, stderr), (-ending, b""))
        self.assertEqual(sorted(os.listdir(self.dir)), ["f"])
        self.assertEqual(self.read("f"), self.ORIGINAL)

    def test_each_ending_signal(self):
        for ending in ENDING_SIGNALS:
            with self.subTest(signal=SIGNAL_NAMES.get(ending, f"SIGRTMIN+{ending - signal.SIGRTMIN}")):
                if EMULATOR and ending >= signal.SIGRTMIN:
                    self.skipTest("qemu-user takes the host's real-time signals for its own")
                self.write("f", self.ORIGINAL)
                self.signalled(ending, ["-i", "f"], "read", 2)

    def test_backup_made_but_not_yet_named(self):
        self.write("f", self.ORIGINAL)
        self.signalled(signal.SIGTERM, ["-i.bak", "f"], "backing-up", 3)

    def test_ignored_signal_stays_ignored(self):
        self.write("f", self.ORIGINAL)

        def hang_up(child):
            child.send_signal(signal.SIGHUP)

        returncode, stderr = drive(self, ["-i", "f"], {"read": hang_up}, self.dir,
                                   preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        self.assertEqual((returncode, stderr), (0, b""))
        self.assertEqual(self.read("f"), model(self.ORIGINAL))

    def test_size_limit(self):
        """(ulimit -f 64; collapse-spaces -i f) on 1 MiB: the write fails
        with EFBIG instead of a SIGXFSZ that would leave the new file."""
        original = b"word  " * ((1 << 20) // 6)
        self.write("f", original)
        done = self.edit(["-i", "f"], preexec_fn=lambda: resource.setrlimit(
            resource.RLIMIT_FSIZE, (64 * 1024, 64 * 1024)))
        self.assertEqual(done.stderr, message(f"f: {os.strerror(errno.EFBIG)}"))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(os.listdir(self.dir), ["f"])
        self.assertEqual(self.read("f"), original)


@unittest.skipIf(WINDOWS, "the original stays open across the rename on POSIX alone")
class ChangedWhileEdited(Folder):
    """Bytes appended at each step of the edit end up collapsed in the file,
    as if they had been there from the start; any other change leaves the
    file as it is."""

    # Pieces that end inside a run of spaces or at a CR, so that the appended
    # bytes decide what the held bytes become.
    GROWTHS = [(b"a  ", b"  b"), (b"a \r", b"\n  b  "), (b"x  \r", b" \r\n"), (b"one\n", b"two  \n"),
               (b"", b"  new  ")]

    def appended(self, steps, whole):
        """Appended at "read" it is read in the next round; at "checked",
        after the rounds, it is read before the rename where the text read
        ends inside a line, and otherwise reaches the FILE after the rename,
        as at "renamed"."""
        for original, more in self.GROWTHS:
            with self.subTest(steps=steps, original=original, more=more, whole=whole):
                self.write("f", original)
                writer = os.open(self.path("f"), os.O_WRONLY | os.O_APPEND)
                self.addCleanup(os.close, writer)

                def append(child):
                    os.write(writer, more)

                args = ["-i"] + (["--whole"] if whole else []) + ["f"]
                returncode, stderr = drive(self, args, {step: append for step in steps}, self.dir)
                self.assertEqual((returncode, stderr), (0, b""))
                early = more * steps.count("read")
                if "checked" in steps and original + early and not (original + early).endswith(b"\n"):
                    early += more
                late = more * (len(steps) - len(early) // len(more))
                self.assertEqual(self.read("f"), seamed(original + early, late, whole))
                self.assertEqual(os.listdir(self.dir), ["f"])

    def test_appended_after_reading(self):
        for whole in (False, True):
            self.appended(["read"], whole)

    def test_appended_after_the_check(self):
        for whole in (False, True):
            self.appended(["checked"], whole)

    def test_appended_to_the_old_file_after_the_rename(self):
        for whole in (False, True):
            self.appended(["renamed"], whole)

    def test_appended_at_every_step(self):
        self.appended(["read", "checked", "renamed"], False)

    def test_set_id_bit_kept_after_a_late_append(self):
        """A write by a user without CAP_FSETID clears the set-user-ID bit:
        the mode is given again after the last write (root runs it as
        nobody)."""
        os.mkdir(self.path("own"))
        self.write("own/f", b"a  b\n", 0o4755)
        as_user = None
        if ROOT:
            for name in ("own", "own/f"):
                os.chown(self.path(name), NOBODY, NOBODY)
            os.chmod(self.path("own", "f"), 0o4755)  # which chown cleared
            as_user = lambda: (os.setgroups([]), os.setgid(NOBODY), os.setuid(NOBODY))
        writer = os.open(self.path("own", "f"), os.O_WRONLY | os.O_APPEND)
        self.addCleanup(os.close, writer)
        returncode, stderr = drive(self, ["-i", "f"],
                                   {"renamed": lambda child: os.write(writer, b"c  d\n")},
                                   self.path("own"), preexec_fn=as_user)
        self.assertEqual((returncode, stderr), (0, b""))
        self.assertEqual(self.read("own/f"), b"a b\nc d\n")
        self.assertEqual(os.stat(self.path("own", "f")).st_mode & 0o7777, 0o4755)

    def test_rewritten_or_cut(self):
        original = b"  one   two  \n" * 100

        def same_size(path):
            with open(path, "r+b") as f:
                f.write(b"X")
            status = os.stat(path)
            os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns + 10**9))

        def cut(path):
            os.truncate(path, len(original) // 2)

        for change, expected in ((same_size, b"X" + original[1:]),
                                 (cut, original[:len(original) // 2])):
            with self.subTest(change=change.__name__):
                self.write("f", original)
                returncode, stderr = drive(self, ["-i.bak", "f"],
                                           {"read": lambda child: change(self.path("f"))},
                                           self.dir)
                self.assertEqual(stderr, message("f: changed while being edited; left as it was"))
                self.assertEqual(returncode, 1)
                self.assertEqual(os.listdir(self.dir), ["f"])
                self.assertEqual(self.read("f"), expected)


@unittest.skipIf(WINDOWS, "the original stays open across the rename on POSIX alone")
class OtherWriters(Folder):
    """Whatever another writer writes ends in the FILE, or the edit is
    refused and the FILE left as the writer left it."""

    OLD = b"".join(b"OLD  line  %d\n" % n for n in range(1, 2001))
    NEW = b"".join(b"NEW  line  %d  xx\n" % n for n in range(1, 3001))
    CHANGED = message("f: changed while being edited; left as it was")

    def assertRefused(self, returncode, stderr, expected, others=()):
        self.assertEqual((stderr, returncode), (self.CHANGED, 1))
        self.assertEqual(self.read("f"), expected)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(["f", *others]))

    def test_rewritten_larger(self):
        """Rewritten through the same file with more bytes than were read:
        not an append, as its first bytes changed."""
        def rewrite(child):
            with open(self.path("f"), "r+b") as f:
                f.write(self.NEW)

        for step in ("read", "checked", "looking"):
            with self.subTest(step=step):
                self.write("f", self.OLD)
                self.assertRefused(*drive(self, ["-i", "f"], {step: rewrite}, self.dir), self.NEW)

    def test_saved_by_rename(self):
        """What editors do: a new file renamed over the FILE."""
        def save(child):
            with open(self.path("new"), "wb") as f:
                f.write(b"NEW  saved\n")
            os.rename(self.path("new"), self.path("f"))

        for args, step in ((["-i", "f"], "checked"), (["-i.bak", "f"], "backing-up"),
                           (["-i", "f"], "looking")):
            with self.subTest(args=args, step=step):
                self.write("f", self.OLD)
                self.assertRefused(*drive(self, args, {step: save}, self.dir), b"NEW  saved\n")

    def test_time_moved_before_the_size(self):
        """An appender's write moves the modification time before the size:
        the bytes are the same, so nothing was rewritten."""
        self.write("f", self.OLD)

        def touch(child):
            status = os.stat(self.path("f"))
            os.utime(self.path("f"), ns=(status.st_atime_ns, status.st_mtime_ns + 10**9))

        returncode, stderr = drive(self, ["-i", "f"], {"read": touch}, self.dir)
        self.assertEqual((returncode, stderr), (0, b""))
        self.assertEqual(self.read("f"), model(self.OLD))

    def test_late_line_and_a_line_through_the_name(self):
        """After the rename, a writer that opened the FILE before adds a line
        to the old file, and then one is appended through the name: both
        stay, the late one collapsed after the other."""
        self.write("f", b"OLD  text\n")
        writer = os.open(self.path("f"), os.O_WRONLY | os.O_APPEND)
        self.addCleanup(os.close, writer)

        def both(child):
            os.write(writer, b"late  line\n")
            with open(self.path("f"), "ab") as f:
                f.write(b"by  name\n")

        returncode, stderr = drive(self, ["-i", "f"], {"renamed": both}, self.dir)
        self.assertEqual((returncode, stderr), (0, b""))
        self.assertEqual(self.read("f"), b"OLD text\nby  name\nlate line\n")
        self.assertEqual(os.listdir(self.dir), ["f"])

    def test_a_line_read_halfway(self):
        """A writer's line read halfway (a write across two pages lands in two
        steps), and a line appended through the name after the rename: the
        halfway line stays whole, whether its rest came before the last look
        or after the rename. Each pause writes to the old file, through a
        descriptor opened before, or through the name."""
        old, name = "old", "name"
        cases = [
            (b"OLD  text\nline  9",
             {"checked": [[(old, b"87  x\n")]], "renamed": [[(name, b"by  name\n")]]},
             b"OLD text\nline 987 x\nby  name\n"),
            (b"OLD  text\n",
             {"renamed": [[(old, b"late  li")]],
              "late": [[], [(old, b"ne\n"), (name, b"by  name\n")]]},
             b"OLD text\nby  name\nlate line\n"),
        ]
        for original, pauses, expected in cases:
            with self.subTest(original=original, pauses=pauses):
                self.write("f", original)
                writer = os.open(self.path("f"), os.O_WRONLY | os.O_APPEND)
                self.addCleanup(os.close, writer)

                def writes(pieces):
                    def write(child):
                        for where, data in pieces:
                            if where == old:
                                os.write(writer, data)
                            else:
                                with open(self.path("f"), "ab") as f:
                                    f.write(data)
                    return write

                actions = {step: [writes(pieces) for pieces in each] for step, each in pauses.items()}
                returncode, stderr = drive(self, ["-i", "f"], actions, self.dir)
                self.assertEqual((returncode, stderr), (0, b""))
                self.assertEqual(self.read("f"), expected)
                self.assertEqual(os.listdir(self.dir), ["f"])

    def test_late_failure_keeps_the_old_file(self):
        """Late bytes that do not fit under the size limit: the FILE was
        rewritten already, and the old file, with all of them, stays under
        the link that the message names."""
        limit = 80 * 1024
        self.write("f", b"OLD  text\n")
        writer = os.open(self.path("f"), os.O_WRONLY | os.O_APPEND)
        self.addCleanup(os.close, writer)
        late = b"".join(b"late  line  %d  of the old file\n" % n for n in range(1, 3001))
        self.assertGreater(len(late), limit)
        returncode, stderr = drive(
            self, ["-i", "f"], {"renamed": lambda child: os.write(writer, late)}, self.dir,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        kept = sorted(set(os.listdir(self.dir)) - {"f"})
        self.assertEqual(len(kept), 1, kept)
        self.assertRegex(kept[0], r"^collapse-spaces\.\d+\.\d+$")
        self.assertEqual(stderr, message(
            f"f: {os.strerror(errno.EFBIG)}; rewritten already, the old file with every late "
            f"byte is kept as '{kept[0]}'"))
        self.assertEqual(returncode, 1)
        self.assertEqual(self.read(kept[0]), b"OLD  text\n" + late)
        self.assertTrue(self.read("f").startswith(b"OLD text\n"))

    def test_late_bytes_reach_a_backup_by_link(self):
        """With a backup kept by a link, the old file is the backup: no link
        of its own is made."""
        self.write("f", b"OLD  text\n")
        writer = os.open(self.path("f"), os.O_WRONLY | os.O_APPEND)
        self.addCleanup(os.close, writer)
        returncode, stderr = drive(self, ["-i.bak", "f"],
                                   {"renamed": lambda child: os.write(writer, b"late  one\n")},
                                   self.dir)
        self.assertEqual((returncode, stderr), (0, b""))
        self.assertEqual(self.read("f"), b"OLD text\nlate one\n")
        self.assertEqual(self.read("f.bak"), b"OLD  text\nlate  one\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["f", "f.bak"])


class Backups(Folder):
    ORIGINAL = b"  a   b  \n"

    def test_names(self):
        """-iSUFFIX and --in-place=SUFFIX keep FILE+SUFFIX; a '*' stands
        for the file's base name, and a '/' makes a path from the file's
        folder; "*" alone names the file itself: no backup."""
        os.mkdir(self.path("dir"))
        os.mkdir(self.path("dir", "old"))
        cases = [(".bak", "dir/f.bak"), ("~", "dir/f~"), ("old_*", "dir/old_f"),
                 ("*.orig", "dir/f.orig"), ("old/*", "dir/old/f"), ("*-*", "dir/f-f"),
                 ("*", None)]
        for suffix, backup in cases:
            for args in (["-i" + suffix], ["--in-place=" + suffix]):
                with self.subTest(args=args):
                    self.write("dir/f", self.ORIGINAL)
                    self.assertEdited(self.edit(args + ["dir/f"]))
                    self.assertEqual(self.read("dir/f"), b"a b\n")
                    if backup is not None:
                        self.assertEqual(self.read(backup), self.ORIGINAL)
                        os.remove(self.path(backup))
                    self.assertEqual(sorted(os.listdir(self.path("dir"))), ["f", "old"])
                    self.assertEqual(os.listdir(self.path("dir", "old")), [])

    def test_older_backup_replaced(self):
        self.write("f", self.ORIGINAL)
        self.write("f.bak", b"older")
        self.assertEdited(self.edit(["-i.bak", "f"]))
        self.assertEqual((self.read("f"), self.read("f.bak")), (b"a b\n", self.ORIGINAL))

    @unittest.skipIf(WINDOWS, "POSIX links, permission bits and owners")
    def test_a_link_with_mode_and_owner(self):
        self.write("f", self.ORIGINAL, 0o640)
        if ROOT:
            os.chown(self.path("f"), 1234, 5678)
        before = os.stat(self.path("f"))
        self.assertEdited(self.edit(["-i.bak", "f"]))
        backup = os.stat(self.path("f.bak"))
        self.assertEqual(backup.st_ino, before.st_ino)
        self.assertEqual((backup.st_mode, backup.st_uid, backup.st_gid),
                         (before.st_mode, before.st_uid, before.st_gid))
        self.assertEqual(self.read("f.bak"), self.ORIGINAL)

    @unittest.skipIf(WINDOWS, "POSIX links")
    def test_backup_that_is_the_file_already(self):
        self.write("f", self.ORIGINAL)
        os.link(self.path("f"), self.path("f.bak"))
        self.assertEdited(self.edit(["-i.bak", "f"]))
        self.assertEqual((self.read("f"), self.read("f.bak")), (b"a b\n", self.ORIGINAL))
        self.assertEqual(sorted(os.listdir(self.dir)), ["f", "f.bak"])

    @unittest.skipIf(WINDOWS, "POSIX links")
    def test_symbolic_link_as_the_backup_name(self):
        """A link, to the FILE or elsewhere, is replaced by a real backup, as
        sed replaces it; what it named stays."""
        for target in ("f", "other"):
            with self.subTest(target=target):
                self.write("f", self.ORIGINAL)
                self.write("other", b"other  text")
                if os.path.lexists(self.path("f.bak")):
                    os.remove(self.path("f.bak"))
                os.symlink(target, self.path("f.bak"))
                self.assertEdited(self.edit(["-i.bak", "f"]))
                self.assertFalse(os.path.islink(self.path("f.bak")))
                self.assertEqual((self.read("f"), self.read("f.bak"), self.read("other")),
                                 (b"a b\n", self.ORIGINAL, b"other  text"))
                os.remove(self.path("f.bak"))

    def test_file_given_twice(self):
        """Edited once: a second pass would back up the first one's result
        over the original's backup."""
        self.write("g", self.ORIGINAL)
        self.assertEdited(self.edit(["-i.bak", "g", "g"]))
        self.assertEqual((self.read("g"), self.read("g.bak")), (b"a b\n", self.ORIGINAL))

    def test_absolute_folder_in_the_suffix(self):
        """As in sed: an absolute folder is that folder, not one under the
        FILE's."""
        os.mkdir(self.path("dir"))
        os.mkdir(self.path("keep"))
        self.write("dir/f", self.ORIGINAL)
        self.assertEdited(self.edit(["-i" + self.path("keep") + "/*.old", "dir/f"]))
        self.assertEqual(self.read("keep/f.old"), self.ORIGINAL)
        self.assertEqual(os.listdir(self.path("dir")), ["f"])

    @unittest.skipIf(WINDOWS or not ROOT, "another user's file in a sticky folder needs root")
    def test_sticky_folder_of_another_user(self):
        """As nobody in a folder of mode 1777, root's file of mode 666: no
        link that nobody could remove is made, and none is left."""
        os.mkdir(self.path("s"))
        os.chmod(self.path("s"), 0o1777)
        self.write("s/f", self.ORIGINAL, 0o666)
        done = self.edit(["-i.bak", "s/f"], preexec_fn=lambda: (
            os.setgroups([]), os.setgid(NOBODY), os.setuid(NOBODY)))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, message(f"s/f: {os.strerror(errno.EPERM)}"))
        self.assertEqual(self.read("s/f"), self.ORIGINAL)
        left = sorted(os.listdir(self.path("s")))
        self.assertEqual([name for name in left if name.startswith("collapse-spaces")], [])
        if "f.bak" in left:  # a copy, nobody's own
            self.assertEqual(self.read("s/f.bak"), self.ORIGINAL)
            self.assertEqual(os.stat(self.path("s", "f.bak")).st_uid, NOBODY)

    def test_missing_folder(self):
        self.write("f", self.ORIGINAL)
        done = self.edit(["-inone/*", "f"])
        self.assertEqual(done.stderr, message(
            f"cannot make the backup 'none/f': {os.strerror(errno.ENOENT)}"))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(os.listdir(self.dir), ["f"])
        self.assertEqual(self.read("f"), self.ORIGINAL)


@unittest.skipIf(WINDOWS, "Linux mounts")
class BackupsOnSmallFileSystems(Folder):
    """tmpfs mounts of a few hundred KiB: a backup on another one than the
    file's is a copy; where it does not fit, the file, any older backup and
    the folders stay as they were."""

    ORIGINAL = b"word  " * (100 * 1024 // 6)

    def setUp(self):
        super().setUp()
        self.mount(self.path("fs"), 512 * 1024)
        with open(self.path("fs", "f"), "wb") as f:
            f.write(self.ORIGINAL)
        os.chmod(self.path("fs", "f"), 0o640)

    def test_full_file_system_keeps_the_older_backup(self):
        with open(self.path("fs", "f.bak"), "wb") as f:
            f.write(b"older")
        self.fill(self.path("fs"))
        done = self.edit(["-i.bak", "fs/f"])
        self.assertEqual(done.stderr, message(f"fs/f: {os.strerror(errno.ENOSPC)}"))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(sorted(os.listdir(self.path("fs"))), ["f", "f.bak", "filler"])
        self.assertEqual(self.read("fs/f"), self.ORIGINAL)
        self.assertEqual(self.read("fs/f.bak"), b"older")

    def test_a_copy_on_another_file_system(self):
        self.mount(self.path("fs", "bak"), 256 * 1024)
        if ROOT:
            os.chown(self.path("fs", "f"), 1234, 5678)
        before = os.stat(self.path("fs", "f"))
        self.assertEdited(self.edit(["-ibak/*", "fs/f"]))
        self.assertEqual(self.read("fs/bak/f"), self.ORIGINAL)
        backup = os.stat(self.path("fs", "bak", "f"))
        self.assertNotEqual(backup.st_dev, before.st_dev)
        self.assertEqual((backup.st_mode, backup.st_uid, backup.st_gid),
                         (before.st_mode, before.st_uid, before.st_gid))
        self.assertEqual(self.read("fs/f"), model(self.ORIGINAL))

    def test_a_copy_that_does_not_fit(self):
        self.mount(self.path("fs", "bak"), 256 * 1024)
        with open(self.path("fs", "bak", "f"), "wb") as f:
            f.write(b"older")
        with open(self.path("fs", "bak", "filler"), "wb") as f:
            f.write(b"x" * (200 * 1024))
        done = self.edit(["-ibak/*", "fs/f"])
        self.assertEqual(done.stderr, message(
            f"cannot make the backup 'fs/bak/f': {os.strerror(errno.ENOSPC)}"))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(sorted(os.listdir(self.path("fs"))), ["bak", "f"])
        self.assertEqual(sorted(os.listdir(self.path("fs", "bak"))), ["f", "filler"])
        self.assertEqual(self.read("fs/f"), self.ORIGINAL)
        self.assertEqual(self.read("fs/bak/f"), b"older")


@unittest.skipIf(WINDOWS, "POSIX links")
class FollowingLinks(Folder):
    def test_target_edited_link_kept(self):
        """link -> sub/link2 -> ../target: each relative target is taken
        from its own link's folder; the backup goes beside the target."""
        os.mkdir(self.path("sub"))
        self.write("target", b" t  t ")
        os.symlink("sub/link2", self.path("link"))
        os.symlink("../target", self.path("sub", "link2"))
        os.symlink(self.path("target"), self.path("absolute"))
        for link in ("link", "absolute"):
            with self.subTest(link=link):
                self.write("target", b" t  t ")
                self.assertEdited(self.edit(["--follow-symlinks", "-i.bak", link]))
                self.assertEqual(self.read("target"), b"t t")
                self.assertEqual(self.read("target.bak"), b" t  t ")
                self.assertEqual(os.readlink(self.path("link")), "sub/link2")
                self.assertEqual(os.readlink(self.path("sub", "link2")), "../target")
                self.assertEqual(sorted(os.listdir(self.dir)),
                                 ["absolute", "link", "sub", "target", "target.bak"])
                os.remove(self.path("target.bak"))

    def test_broken_and_looping_links(self):
        os.symlink("missing", self.path("broken"))
        os.symlink("loop", self.path("loop"))
        for link, error in (("broken", errno.ENOENT), ("loop", errno.ELOOP)):
            with self.subTest(link=link):
                done = self.edit(["--follow-symlinks", "-i", link])
                self.assertEqual(done.stderr, message(f"{link}: {os.strerror(error)}"))
                self.assertEqual(done.returncode, 1)
                self.assertTrue(os.path.islink(self.path(link)))

    def test_without_it_the_link_becomes_a_file(self):
        self.write("target", b" t  t ")
        os.symlink("target", self.path("link"))
        self.assertEdited(self.edit(["-i", "link"]))
        self.assertFalse(os.path.islink(self.path("link")))
        self.assertEqual((self.read("link"), self.read("target")), (b"t t", b" t  t "))


@unittest.skipIf(WINDOWS, "POSIX descriptor names")
class StandardInputByName(Folder):
    """A name that reaches a descriptor's own entry is refused as "-" is, so
    that no such link is replaced by a file; a FILE that is also standard
    input, read by its name, is edited."""

    def test_names_of_standard_input(self):
        self.write("f", b"a  b\n")
        os.symlink("/dev/stdin", self.path("mine"))
        for name in ("mine", "/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"):
            with self.subTest(name=name):
                with open(self.path("f"), "rb") as stdin:
                    done = self.edit(["-i", name], stdin=stdin)
                self.assertEqual(done.stderr, message(
                    f"{name}: standard input cannot be edited in place"))
                self.assertEqual(done.returncode, 1)
                self.assertEqual(self.read("f"), b"a  b\n")
                self.assertTrue(os.path.islink(self.path("mine")))

    def test_the_file_on_standard_input_too(self):
        self.write("f", b"a  b\n")
        with open(self.path("f"), "rb") as stdin:
            self.assertEdited(self.edit(["-i", "f"], stdin=stdin))
        self.assertEqual(self.read("f"), b"a b\n")


@unittest.skipIf(WINDOWS, "POSIX permissions")
class NewFileCannotBeMade(Folder):
    """The message names the folder where the new file could not be made,
    not the file, which could be read."""

    def test_folder_not_writable(self):
        os.mkdir(self.path("ro"))
        self.write("ro/f", b"a  b", 0o666)
        os.chmod(self.path("ro"), 0o555)
        self.addCleanup(os.chmod, self.path("ro"), 0o755)
        # root may write any folder: the program runs as nobody then.
        as_user = (lambda: (os.setgroups([]), os.setgid(NOBODY), os.setuid(NOBODY))) if ROOT else None
        denied = os.strerror(errno.EACCES)
        for name, cwd, folder in (("ro/f", self.dir, "ro"), ("f", self.path("ro"), "."),
                                  (self.path("ro", "f"), self.dir, self.path("ro"))):
            with self.subTest(name=name):
                done = subprocess.run(EMULATOR + [PROGRAM, "-i", name], cwd=cwd,
                                      stderr=subprocess.PIPE, preexec_fn=as_user, timeout=120)
                self.assertEqual(done.stderr, message(
                    f"cannot create a temporary file in '{folder}': {denied}"))
                self.assertEqual(done.returncode, 1)
                self.assertEqual(self.read("ro/f"), b"a  b")
                self.assertEqual(os.listdir(self.path("ro")), ["f"])

    def test_proc_self_mem(self):
        done = self.edit(["-i", "/proc/self/mem"])
        self.assertEqual(done.stderr, message(
            f"cannot create a temporary file in '/proc/self': {os.strerror(errno.ENOENT)}"))
        self.assertEqual(done.returncode, 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)  # each skip with its reason
