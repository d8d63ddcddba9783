#ifndef DELSPACE_TEMPORARY_FILE_H
#define DELSPACE_TEMPORARY_FILE_H

#include <string>

// A file that an edit makes beside another under a name of its own,
// DIR/collapse-spaces.PID.N, and then either renames over its real name or
// removes: the new file, a backup's link or copy, the old file's link kept
// until the last check. From its making on, a signal that ends the program
// removes it first (POSIX), and so does the destructor, unless replace or
// keep took it: every way out of an edit leaves nothing behind.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // A new, empty file in the directory of beside, readable and writable
    // by its owner alone, open for writing. Returns 0, or -1 with errno set.
    int create(const char* beside);

    // A hard link to the file open as fd, whose name is name (where a
    // symbolic link, the file it names), in the directory of beside.
    // Returns 0, or -1 with errno set.
    int link(int fd, const char* name, const char* beside);

    // Renames it over to, replacing it in one step, then flushes the
    // directory's entry where the platform allows. Returns 0, or -1 with
    // errno set and the file still there for the destructor.
    int replace(const char* to);

    // Closes it, and removes it where it was not renamed: a removal that
    // fails leaves a message that names what stays.
    void remove();

    // Leaves it where it is, for a message to name.
    void keep();

    // Closes its descriptor; returns 0, or -1 with errno set for a deferred
    // write error.
    int close();

    bool made() const
    {
        return !path_.empty();
    }
    int fd() const
    {
        return fd_;
    }
    const std::string& path() const
    {
        return path_;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

#endif
