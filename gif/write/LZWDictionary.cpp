/*
 * Sizes the string table to the colour limit and resets only the slots in use.
 */
#include "gif/write/LZWDictionary.h"

namespace gif {

void LZWDictionary::Prepare(int colorLimit)
{
    Clear();
    shift_ = 0;
    // A limit of 5 gives shift_ 3, hence 32768 slots.
    while (shift_ < 8 && (1 << shift_) < colorLimit)
        ++shift_;
    const size_t slots = size_t(CodeLimit) << shift_;
    if (table_.size() < slots) {
        table_.resize(slots);
        runs_.resize(slots);
    }
}

void LZWDictionary::Clear()
{
    for (int i = 0; i < usedCount_; ++i)
        table_[used_[i]] = 0;
    usedCount_ = 0;
    runLength_.fill(0);
}

} // namespace gif
