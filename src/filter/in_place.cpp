#include "filter/in_place.h"

#include "del_space/del_space.h"
#include "filter/backup.h"
#include "filter/collapse_input.h"
#include "filter/content_hash.h"
#include "filter/file_metadata.h"
#include "filter/filter_files.h"
#include "filter/filter_io.h"
#include "filter/messages.h"
#include "filter/temporary_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

void (*inPlaceStepHook)(const char* step) = nullptr;

namespace {

// Reads of what was appended meanwhile before the rename, and looks at the
// old file after it: a steady appender neither keeps an edit waiting nor
// gets it refused, as what comes after the rounds takes the next path.
constexpr int readRounds = 3;
constexpr int lateRounds = 3;

void reached(const char* step)
{
    if (inPlaceStepHook != nullptr) {
        inPlaceStepHook(step);
    }
}

// errno's value, never 0: a failure must not pass for success.
int failure()
{
    return errno != 0 ? errno : EIO;
}

// How an edit failed, for its one message.
enum class Told {
    file,       // NAME: reason
    refused,    // NAME: what
    directory,  // cannot create a temporary file in 'DIR': reason
    backup,     // cannot make the backup 'BACKUP': reason
    late,       // after the rename: NAME: reason, and what was kept
};

struct Failure {
    Told told = Told::file;
    int error = 0;
    const char* what = nullptr;
    std::string about;
};

const char* const changed = "changed while being edited; left as it was";

enum class Change { unchanged, grown, rewritten };

// The original, open for reading, closed on every way out.
struct Input {
    int fd = -1;
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input()
    {
        close();
    }
    void close()
    {
        if (fd >= 0) {
            closeInput(fd);
            fd = -1;
        }
    }
};

struct Edit {
    Edit(const char* given, const FilterOptions& asked, char* room, std::size_t size)
        : name(given), file(given), options(asked), buffer(room), capacity(size)
    {
    }

    const char* name;  // as given, for the messages
    std::string file;  // what is edited: name, or with --follow-symlinks its target
    const FilterOptions& options;
    char* buffer;
    std::size_t capacity;

    Input input;
    FileId id = {};       // of the original
    FileId named = {};    // what its name itself was then: the original, or a symbolic link to it
    FileState seen = {};  // the original as last found
    ContentHash hash;     // of the original's bytes read so far, [0, hash.size())
    delSpaceStream stream = {};              // as those bytes leave it, not ended
    char ending[DELSPACE_STREAM_HOLD] = {};  // what the last end of the text wrote
    std::size_t endingSize = 0;
    std::string lateTail;  // collapsed late bytes after their last LF, not yet written
    TemporaryFile output;  // the new file
    TemporaryFile backup;  // its backup, made but not yet named
    std::string backupPath;
    TemporaryFile oldLink;  // the old file after the rename, where no backup is it
    std::string keptAs;     // where the old file stays after the rename
    Failure failed;

    int fail(Told told, int error, std::string about = std::string())
    {
        failed = {told, error, nullptr, std::move(about)};
        return -1;
    }
    int refuse(const char* what)
    {
        failed = {Told::refused, 0, what, std::string()};
        return -1;
    }
};

// Whether the original's first bytes, those read so far, are still the
// ones that were read: their hash, read again from the page cache.
int sameStart(Edit& edit, bool* same)
{
    ContentHash again;
    while (again.size() < edit.hash.size()) {
        const auto left = static_cast<std::uint64_t>(edit.hash.size() - again.size());
        const std::ptrdiff_t got = readAt(
            edit.input.fd, edit.buffer, left < edit.capacity ? left : edit.capacity, again.size());
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        again.add(edit.buffer, static_cast<std::size_t>(got));
    }
    *same = again.size() == edit.hash.size() && again.digest() == edit.hash.digest();
    return 0;
}

// How the original changed since it was last found. A file that kept the
// bytes read and has more was appended to; any other change is a rewrite.
// The bytes are compared always, or where the size or the modification
// time moved: a writer's time may move before its size.
int look(Edit& edit, bool always, Change* change)
{
    FileState now = {};
    if (fileState(edit.input.fd, &now) != 0) {
        return -1;
    }
    const std::int64_t read = edit.hash.size();
    bool same = now.size >= read;
    const bool moved = now.size != edit.seen.size || now.seconds != edit.seen.seconds ||
                       now.nanoseconds != edit.seen.nanoseconds;
    if (same && (always || moved) && sameStart(edit, &same) != 0) {
        return -1;
    }
    edit.seen = now;
    *change = !same ? Change::rewritten : now.size > read ? Change::grown : Change::unchanged;
    return 0;
}

int open(Edit& edit)
{
    if (edit.options.followSymlinks && resolveLinks(edit.name, &edit.file) != 0) {
        return edit.fail(Told::file, failure());
    }
    edit.input.fd = openToEdit(edit.file.c_str());
    if (edit.input.fd < 0) {
        return edit.fail(Told::file, failure());
    }
    if (!isRegularFile(edit.input.fd)) {
        return edit.refuse("not a regular file");
    }
    if (fileIdOf(edit.input.fd, &edit.id) != 0 || fileState(edit.input.fd, &edit.seen) != 0 ||
        nameIdOf(edit.file.c_str(), &edit.named) != 0) {
        return edit.fail(Told::file, failure());
    }
    FileId followed = {};
    if (!(edit.named == edit.id) &&
        (nameIdOf(edit.file.c_str(), &followed, true) != 0 || !(followed == edit.id))) {
        return edit.refuse(changed);  // the name was taken by another file as it was opened
    }
    if (delSpaceStreamInitWith(&edit.stream, streamFlags(edit.options)) != 0) {
        return edit.fail(Told::file, EINVAL);
    }
    if (edit.output.create(edit.file.c_str()) != 0) {
        return edit.fail(Told::directory, failure(), directoryName(edit.file.c_str()));
    }
    return 0;
}

// Reads and collapses the original to its end, and again while it grows
// meanwhile, for some rounds.
int readAll(Edit& edit)
{
    for (int round = 1;; ++round) {
        if (collapseInput(&edit.stream, edit.input.fd, edit.buffer, edit.capacity, edit.output.fd(),
                          &edit.hash) != collapseDone) {
            return edit.fail(Told::file, failure());
        }
        reached("read");
        Change change = Change::unchanged;
        if (look(edit, false, &change) != 0) {
            return edit.fail(Told::file, failure());
        }
        if (change == Change::rewritten) {
            return edit.refuse(changed);
        }
        if (change == Change::unchanged || round == readRounds) {
            return 0;
        }
    }
}

// Ends the text with a copy of the stream, which so can take more.
int endText(Edit& edit)
{
    delSpaceStream ending = edit.stream;
    edit.endingSize = delSpaceStreamEnd(&ending, edit.ending);
    return writeAll(edit.output.fd(), edit.ending, edit.endingSize);
}

// Gives the new file the original's metadata, as a write may drop some,
// and flushes it.
int finish(Edit& edit)
{
    return copyMetadata(edit.input.fd, edit.output.fd()) != 0 || flushToDisk(edit.output.fd()) != 0
               ? -1
               : 0;
}

// A link that names the original and no other file: a name replaced
// meanwhile is a save by rename.
int linkedRight(Edit& edit, TemporaryFile* link)
{
    FileId linked = {};
    if (nameIdOf(link->path().c_str(), &linked) != 0) {
        return edit.fail(Told::file, failure());
    }
    if (!(linked == edit.id)) {
        link->remove();
        return edit.refuse(changed);
    }
    return 0;
}

// The backup, made under a temporary name; an existing hard link to the
// original is its backup already, anything else of the name (a symbolic
// link too) is replaced.
int makeTheBackup(Edit& edit)
{
    if (edit.options.backupSuffix == nullptr) {
        return 0;
    }
    edit.backupPath = backupName(edit.file.c_str(), edit.options.backupSuffix);
    FileId there = {};
    if (edit.backupPath == edit.file ||
        (nameIdOf(edit.backupPath.c_str(), &there) == 0 && there == edit.id)) {
        edit.keptAs = edit.backupPath == edit.file ? "" : edit.backupPath;
        edit.backupPath.clear();
        return 0;
    }
    bool linked = false;
    if (makeBackup(&edit.backup, edit.input.fd, edit.file.c_str(), edit.backupPath, edit.buffer,
                   edit.capacity, &linked) != 0) {
        return edit.fail(Told::backup, failure(), edit.backupPath);
    }
    if (linked) {
        if (linkedRight(edit, &edit.backup) != 0) {
            return -1;
        }
        edit.keptAs = edit.backupPath;
    }
    reached("backing-up");
    return 0;
}

// Keeps the old file, still open, under a link until the last check after
// the rename, where no backup is that file: a failure then loses none of its
// bytes. Where no link can be made, or none that could be removed, none is.
int keepOld(Edit& edit)
{
    if (edit.input.fd < 0 || !edit.keptAs.empty() ||
        !linkRemovable(edit.file.c_str(), edit.input.fd) ||
        edit.oldLink.link(edit.input.fd, edit.file.c_str(), edit.file.c_str()) != 0) {
        return 0;
    }
    return linkedRight(edit, &edit.oldLink);
}

// Whether the bytes read end inside a line: after a byte that is no LF.
int endsInsideALine(Edit& edit, bool* inside)
{
    *inside = false;
    char last = '\n';
    if (edit.hash.size() > 0 && readAt(edit.input.fd, &last, 1, edit.hash.size() - 1) != 1) {
        return -1;
    }
    *inside = last != '\n';
    return 0;
}

// Reads on to the original's end before the rename, in place of the text's
// end written already, and flushes the new file again.
int readTheRest(Edit& edit)
{
    if (takeBack(edit.output.fd(), edit.endingSize) != 0 ||
        collapseInput(&edit.stream, edit.input.fd, edit.buffer, edit.capacity, edit.output.fd(),
                      &edit.hash) != collapseDone ||
        endText(edit) != 0) {
        return -1;
    }
    return finish(edit);
}

// The last look before the rename: the original still has the bytes read,
// and its name still names it. What was appended since goes to the late
// path, but for the rest of a line that the bytes read end inside: a
// writer's line can be read halfway (a write that spans two pages lands in
// two steps), and its rest, taken after the rename, would fall behind lines
// appended through the name meanwhile. So that rest is read first, for some
// rounds, while the original grows.
int lastLook(Edit& edit)
{
    reached("looking");
    Change change = Change::unchanged;
    for (int round = 1;; ++round) {
        if (look(edit, true, &change) != 0) {
            return edit.fail(Told::file, failure());
        }
        if (change != Change::grown || round > readRounds) {
            break;
        }
        bool inside = false;
        if (endsInsideALine(edit, &inside) != 0) {
            return edit.fail(Told::file, failure());
        }
        if (!inside) {
            break;
        }
        if (readTheRest(edit) != 0) {
            return edit.fail(Told::file, failure());
        }
    }
    if (!replacesOpenFiles) {  // Windows renames no open file: nothing is taken after this
        edit.input.close();
        if (edit.output.close() != 0) {
            return edit.fail(Told::file, failure());
        }
    }
    FileId named = {};
    if (change == Change::rewritten || nameIdOf(edit.file.c_str(), &named) != 0 ||
        !(named == edit.named)) {
        return edit.refuse(changed);
    }
    return 0;
}

int rename(Edit& edit)
{
    if (!edit.backupPath.empty() && edit.backup.replace(edit.backupPath.c_str()) != 0) {
        return edit.fail(Told::backup, failure(), edit.backupPath);
    }
    if (edit.output.fd() >= 0 && appendOnly(edit.output.fd()) != 0) {
        return edit.fail(Told::file, failure());
    }
    if (edit.output.replace(edit.file.c_str()) != 0) {
        return edit.fail(Told::file, failure());
    }
    reached("renamed");
    return 0;
}

// Whether what reached the old file late continues its text exactly: the
// stream, taking it on, first gives the bytes that the text's end already
// wrote. Where it does not (a space held before a CR that a late LF makes
// trailing), the late bytes are a text of their own.
int continuesExactly(Edit& edit, bool* exactly)
{
    delSpaceStream trial = edit.stream;
    std::string given;
    char piece[16];
    char out[sizeof piece + DELSPACE_STREAM_HOLD];
    for (std::int64_t at = edit.hash.size(); given.size() < edit.endingSize;) {
        const std::ptrdiff_t got = readAt(edit.input.fd, piece, sizeof piece, at);
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            given.append(out, delSpaceStreamEnd(&trial, out));
            break;
        }
        given.append(out, delSpaceStreamChunkTo(&trial, piece, static_cast<std::size_t>(got), out));
        at += got;
    }
    *exactly = given.compare(0, edit.endingSize, edit.ending, edit.endingSize) == 0;
    return 0;
}

// Collapses what reached the old file since and appends it to the new one,
// through its O_APPEND descriptor: after whatever others appended through
// the name, truncating and overwriting nothing. It is written in whole
// lines where it can be, so that a line that another writer appends through
// the name meanwhile falls between two lines of it, not inside one: what
// follows the last LF waits for the next look, which may find the rest of
// its line (a write read halfway), in lateTail. A line longer than the
// buffer goes as it is, so that memory stays bounded.
int appendLate(Edit& edit)
{
    bool exactly = true;
    if (continuesExactly(edit, &exactly) != 0) {
        return -1;
    }
    std::size_t skip = edit.endingSize;
    if (!exactly) {
        (void)delSpaceStreamInitWith(&edit.stream, streamFlags(edit.options));
        skip = 0;
    }
    std::string lines = std::move(edit.lateTail);
    edit.lateTail.clear();
    for (;;) {
        const std::ptrdiff_t got = readSome(edit.input.fd, edit.buffer, edit.capacity);
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        auto size = static_cast<std::size_t>(got);
        edit.hash.add(edit.buffer, size);
        const char* final = delSpaceStreamChunk(&edit.stream, edit.buffer, &size);
        const std::size_t skipped = skip < size ? skip : size;
        skip -= skipped;
        lines.append(final + skipped, size - skipped);
        if (lines.size() >= edit.capacity) {
            const std::size_t end = lines.rfind('\n');
            const std::size_t whole = end != std::string::npos ? end + 1 : lines.size();
            if (writeAll(edit.output.fd(), lines.data(), whole) != 0) {
                return -1;
            }
            lines.erase(0, whole);
        }
    }
    delSpaceStream ending = edit.stream;
    edit.endingSize = delSpaceStreamEnd(&ending, edit.ending);
    lines.append(edit.ending, edit.endingSize);
    const std::size_t end = lines.rfind('\n');
    const std::size_t whole = end != std::string::npos ? end + 1 : 0;
    edit.lateTail = lines.substr(whole);
    return writeAll(edit.output.fd(), lines.data(), whole);
}

// After the rename: what still reached the old file (a writer that opened
// it before) goes to the end of the FILE, and the old file's link goes.
int takeLate(Edit& edit)
{
    if (edit.input.fd < 0) {
        return 0;
    }
    bool appended = false;
    for (int round = 0; round < lateRounds; ++round) {
        reached("late");
        Change change = Change::unchanged;
        if (look(edit, false, &change) != 0) {
            return edit.fail(Told::late, failure());
        }
        if (change == Change::rewritten) {
            return edit.fail(Told::late, 0, "the old file changed after the rename");
        }
        if (change == Change::unchanged) {
            break;
        }
        if (appendLate(edit) != 0) {
            return edit.fail(Told::late, failure());
        }
        appended = true;
    }
    if (writeAll(edit.output.fd(), edit.lateTail.data(), edit.lateTail.size()) != 0 ||
        (appended && finish(edit) != 0) || edit.output.close() != 0) {
        return edit.fail(Told::late, failure());
    }
    edit.oldLink.remove();
    return 0;
}

int run(Edit& edit)
{
    if (open(edit) != 0 || readAll(edit) != 0) {
        return -1;
    }
    reached("checked");
    if (endText(edit) != 0 || finish(edit) != 0) {
        return edit.fail(Told::file, failure());
    }
    if (makeTheBackup(edit) != 0 || lastLook(edit) != 0 || keepOld(edit) != 0 ||
        rename(edit) != 0) {
        return -1;
    }
    return takeLate(edit);
}

// The one message of a failed edit. After the rename it says that the FILE
// was rewritten already, and where its old file, with every byte that
// reached it, is kept.
void report(Edit& edit)
{
    const Failure& failed = edit.failed;
    if (failed.told == Told::directory) {
        reportInName("cannot create a temporary file in", failed.about.c_str(), failed.error);
    } else if (failed.told == Told::backup) {
        reportInName("cannot make the backup", failed.about.c_str(), failed.error);
    } else if (failed.told == Told::refused) {
        reportFile(edit.name, failed.what);
    } else if (failed.told == Told::file) {
        reportFileError(edit.name, failed.error);
    } else {
        std::string what = failed.about.empty() ? std::strerror(failed.error) : failed.about;
        what += "; rewritten already, ";
        if (edit.oldLink.made()) {
            edit.keptAs = edit.oldLink.path();
            edit.oldLink.keep();
        }
        if (edit.keptAs.empty()) {
            what += "and the old file, where late bytes went, could not be kept";
            reportFile(edit.name, what.c_str());
        } else {
            what += "the old file with every late byte is kept as";
            reportFileAndName(edit.name, what.c_str(), edit.keptAs.c_str());
        }
    }
}

}  // namespace

int collapseInPlace(const char* name, const FilterOptions& options, char* buffer,
                    std::size_t capacity)
{
    Edit edit(name, options, buffer, capacity);
    if (run(edit) == 0) {
        return 0;
    }
    report(edit);
    return 1;
}
