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
//
// Beside it, for each pixel value c, the entries of the strings c, cc, ccc, ... that the table
// holds: a string is only entered after its prefix, so they are those of c repeated 1..n times,
// and the encoder takes a run of c along them in one step instead of one load per pixel.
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
    uint32_t SlotOf(uint32_t entry, unsigned pixel) const
    {
        return (StoresRows() ? entry : entry << shift_) | pixel;
    }
    // Records the string at slot, whose code is given as its entry.
    void Assign(uint32_t slot, uint32_t entry)
    {
        table_[slot] = uint16_t(entry);
        used_[usedCount_++] = slot;
    }

    // The entries of pixel repeated 1, 2, ... times: n of them, n the result of the last
    // KnownRun(pixel) since the table changed.
    const uint16_t* Run(unsigned pixel) const { return runs_.data() + size_t(pixel) * CodeLimit; }
    // How many repetitions of pixel the table holds, at least 1 (the pixel itself). Catches up
    // with the strings entered since the last call: one load for each, and one more.
    int KnownRun(unsigned pixel)
    {
        uint16_t* run = runs_.data() + size_t(pixel) * CodeLimit;
        int n = runLength_[pixel];
        if (n == 0)
            run[n++] = uint16_t(EntryOf(int(pixel)));
        while (const uint16_t child = table_[SlotOf(run[n - 1], pixel)])
            run[n++] = child;
        runLength_[pixel] = uint16_t(n);
        return n;
    }

private:
    std::vector<uint16_t> table_;             // CodeLimit << shift_ slots
    std::array<uint32_t, CodeLimit> used_{};  // slots written since the last Clear
    int usedCount_ = 0;
    int shift_ = 0;
    std::vector<uint16_t> runs_;             // CodeLimit entries for each pixel value, as table_
    std::array<uint16_t, 256> runLength_{};  // entries of runs_ known for each pixel value, 0 after Clear
};

} // namespace gif
