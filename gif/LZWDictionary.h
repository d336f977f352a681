#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The LZW string table of one frame: for a string given as (prefix code, pixel) the code that
// stands for it, 0 when it has none (0 is a pixel's own code, never one the table assigns).
//
// A direct child table instead of hashing: row = prefix code, column = pixel, rows as wide as
// the colour limit rounded up to a power of two. A lookup is one indexed load that always
// ends, where probing a hash table that a full dictionary can fill need not. Only the slots
// written since the last Clear are reset, so clearing costs in proportion to the entries made,
// not to the table (2 MiB at 8 bits per pixel), and one table can serve every frame of a save.
class TLZWDictionary {
public:
    static constexpr int CodeLimit = 4096;  // GIF codes are at most 12 bits

    // Empties the table and sizes it for pixels below colorLimit (a limit above 256 acts as 256).
    void Prepare(int colorLimit);
    // Forgets every string; the next entry starts a new table.
    void Clear();

    uint32_t Slot(int prefix, unsigned pixel) const { return (uint32_t(prefix) << Shift) | pixel; }
    int CodeAt(uint32_t slot) const { return Table[slot]; }
    void Assign(uint32_t slot, int code)
    {
        Table[slot] = uint16_t(code);
        Used[UsedCount++] = slot;
    }

    // Direct access for the encoding loop.
    const uint16_t* Data() const { return Table.data(); }
    int RowShift() const { return Shift; }

private:
    std::vector<uint16_t> Table;             // CodeLimit << Shift slots
    std::array<uint32_t, CodeLimit> Used{};  // slots written since the last Clear
    int UsedCount = 0;
    int Shift = 0;                           // log2 of the row width, 0..8
};
