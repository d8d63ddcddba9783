#ifndef DELSPACE_BLOCK_READER_H
#define DELSPACE_BLOCK_READER_H

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

// What one turn of reading gave: size bytes at data, and whether reading
// stopped after them, at the end (error 0) or on a failure (error an errno).
struct Block {
    char* data = nullptr;
    std::size_t size = 0;
    bool last = false;
    int error = 0;
};

// Reads a descriptor to its end on a thread of its own, into two buffers by
// turns, so that one is read while the caller collapses and writes the
// other; memory stays the two buffers'. A block is reads of readSize bytes
// until it holds capacity bytes, a read comes back short (a pipe or a
// terminal gives what it has, and it goes on at once) or reading stops. The
// thread starts with the ending signals blocked, so that they reach the
// thread whose blocking makes its steps whole. Where no thread can be
// started, next() reads in its stead.
class BlockReader {
  public:
    BlockReader(int fd, char* const (&buffers)[2], std::size_t capacity, std::size_t readSize);
    // Once the last block is taken the thread has ended, and is joined.
    // Before it, the thread is let go: it may wait in a read that never
    // returns (a pipe, a terminal), and only the program's end, which
    // follows, stops it.
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // The next block, once read; the block taken before goes back to be
    // read into. After the last block, none.
    Block next();

  private:
    // What the two threads share, kept alive by either of them: the caller
    // may leave with the reader still in a read.
    struct Shared {
        int fd;
        char* buffers[2];
        std::size_t capacity;
        std::size_t readSize;
        std::mutex mutex;
        std::condition_variable filled;   // a block handed over
        std::condition_variable emptied;  // a buffer given back
        Block blocks[2];
        bool full[2] = {false, false};
    };

    static Block fill(const Shared& shared, int turn);
    static void readToEnd(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    int taken_ = -1;  // the buffer whose block the caller holds
    bool ended_ = false;
};

#endif
