#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gif {

// The LZW string table: for a string given as (prefix, pixel) the entry of the string one pixel
// longer, 0 when there is none.
//
// A direct child table instead of hashing: row = prefix code, column = pixel, rows as wide as
// the colour limit rounded up to a power of two. A lookup is one indexed load and always ends,
// where probing a hash table that a full dictionary can fill need not. Only the slots written
// since the last Clear are reset, so clearing costs in proportion to the entries made rather
// than to the table (2 MiB at 8 bits per pixel), and one table can serve every frame of a save.
//
// An entry is the code itself, or for rows of at most 16 columns the code's row offset
// (code << RowShift), which fits 16 bits there: the next slot is then entry | pixel, one
// operation less on the compression loop's chain of dependent loads.
class LZWDictionary {
public:
    static constexpr int CodeLimit = 4096;  // GIF codes are at most 12 bits

    // Empties the table and sizes it for pixels below colorLimit (a limit above 256 acts as 256).
    void Prepare(int colorLimit);
    // Forgets every string.
    void Clear();

    bool StoresRows() const { return shift_ <= 4; }
    int RowShift() const { return shift_; }  // log2 of the row width, 0..8
    uint16_t* Data() { return table_.data(); }

    uint32_t EntryOf(int code) const { return StoresRows() ? uint32_t(code) << shift_ : uint32_t(code); }
    int CodeOf(uint32_t entry) const { return StoresRows() ? int(entry >> shift_) : int(entry); }
    // Records the string at slot, whose code is given as its entry.
    void Assign(uint32_t slot, uint32_t entry)
    {
        table_[slot] = uint16_t(entry);
        used_[usedCount_++] = slot;
    }

private:
    std::vector<uint16_t> table_;             // CodeLimit << shift_ slots
    std::array<uint32_t, CodeLimit> used_{};  // slots written since the last Clear
    int usedCount_ = 0;
    int shift_ = 0;
};

} // namespace gif
