#ifndef DELSPACE_PACK_TABLES_H
#define DELSPACE_PACK_TABLES_H

#include <array>
#include <cstdint>

namespace delspace {

// For every 8-bit keep mask: the indices of its set bits in ascending order,
// plus the offset of the 8-byte group that they index within its 16-byte
// block, one per byte, then 0x80 for the unused bytes, which a byte shuffle
// turns into zero.
constexpr std::array<std::uint64_t, 256> makeShuffleTable(unsigned offset)
{
    std::array<std::uint64_t, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t pattern = 0;
        unsigned used = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((mask >> lane & 1U) != 0) {
                pattern |= std::uint64_t{offset + lane} << (8 * used++);
            }
        }
        for (; used < 8; ++used) {
            pattern |= std::uint64_t{0x80} << (8 * used);
        }
        table[mask] = pattern;
    }
    return table;
}

alignas(64) constexpr std::array<std::uint64_t, 256> lowGroupTable = makeShuffleTable(0);
alignas(64) constexpr std::array<std::uint64_t, 256> highGroupTable = makeShuffleTable(8);

// For every count k of kept bytes in the low group of a block packed with
// the tables above: the byte shuffle that leaves those k bytes where they are
// and moves the high group's kept bytes right behind them.
using Shuffle16 = std::array<std::uint8_t, 16>;

constexpr std::array<Shuffle16, 9> makeJoinTable()
{
    std::array<Shuffle16, 9> table{};
    for (unsigned k = 0; k <= 8; ++k) {
        for (unsigned p = 0; p < 16; ++p) {
            table[k][p] = static_cast<std::uint8_t>(p < k ? p : p < k + 8 ? 8 + p - k : 0x80);
        }
    }
    return table;
}

alignas(16) constexpr std::array<Shuffle16, 9> joinTable = makeJoinTable();

// 0, 1, 2, ...: loaded at offset s, the shuffle that moves every byte down
// by s places.
alignas(32) constexpr std::array<std::uint8_t, 32> ascending = [] {
    std::array<std::uint8_t, 32> bytes{};
    for (unsigned k = 0; k < 32; ++k) {
        bytes[k] = static_cast<std::uint8_t>(k);
    }
    return bytes;
}();

}  // namespace delspace

#endif
