/*
 * Passes blocks from a reading thread to the caller through two buffers used in strict turn: 0, 1,
 * 0, 1. A full flag for each buffer, guarded by the mutex, says whose it is: the thread fills a
 * buffer only while its flag is false, and the caller waits until it is true. Each call of next()
 * gives back the buffer taken before, so a block's bytes must be used up by then.
 */
#include "filter/block_reader.h"

#include "filter/ending_signals.h"
#include "filter/filter_io.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

BlockReader::BlockReader(int fd, char* const (&buffers)[2], std::size_t capacity,
                         std::size_t readSize)
    : shared_(std::make_shared<Shared>())
{
    shared_->fd = fd;
    shared_->buffers[0] = buffers[0];
    shared_->buffers[1] = buffers[1];
    shared_->capacity = capacity;
    shared_->readSize = readSize;
    const EndingSignalsBlocked blocked;  // the new thread's mask is its maker's
    try {
        thread_ = std::thread(readToEnd, shared_);
    } catch (const std::system_error&) {
        // No thread (a limit on processes): the caller reads, in turn.
    }
}

BlockReader::~BlockReader()
{
    if (thread_.joinable()) {
        if (ended_) {
            thread_.join();
        } else {
            // The thread's shared_ptr keeps Shared alive but not the buffers, bare pointers that
            // must stay valid while it may still read into them.
            thread_.detach();
        }
    }
}

Block BlockReader::fill(const Shared& shared, int turn)
{
    Block block;
    block.data = shared.buffers[turn];
    while (block.size < shared.capacity) {
        const std::size_t asked = std::min(shared.readSize, shared.capacity - block.size);
        const std::ptrdiff_t got = readSome(shared.fd, block.data + block.size, asked);
        if (got <= 0) {
            block.last = true;
            block.error = got < 0 ? errno : 0;
            break;
        }
        block.size += static_cast<std::size_t>(got);
        // A short read ends the block, not the reading: asked for 100 bytes and given 30, the
        // block goes out with last still false.
        if (static_cast<std::size_t>(got) < asked) {
            break;
        }
    }
    return block;
}

void BlockReader::readToEnd(const std::shared_ptr<Shared>& shared)
{
    for (int turn = 0;; turn ^= 1) {
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->emptied.wait(lock, [&] { return !shared->full[turn]; });
        }
        // Filled outside the lock, so that the caller can take or give back the other buffer while
        // a read waits.
        const Block block = fill(*shared, turn);
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->blocks[turn] = block;
            shared->full[turn] = true;
        }
        shared->filled.notify_one();
        if (block.last) {
            return;
        }
    }
}

Block BlockReader::next()
{
    if (ended_) {
        return Block{nullptr, 0, true, 0};
    }
    const int turn = taken_ < 0 ? 0 : taken_ ^ 1;
    Block block;
    if (!thread_.joinable()) {
        block = fill(*shared_, turn);
    } else {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        if (taken_ >= 0) {
            shared_->full[taken_] = false;
            shared_->emptied.notify_one();
        }
        shared_->filled.wait(lock, [&] { return shared_->full[turn]; });
        block = shared_->blocks[turn];
    }
    taken_ = turn;
    ended_ = block.last;
    return block;
}
