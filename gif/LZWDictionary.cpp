/*
 * Empties the table by zeroing just the slots listed in Used.
 */
#include "gif/LZWDictionary.h"

void TLZWDictionary::Prepare(int colorLimit)
{
    Clear();
    Shift = 0;
    // A limit of 5 gives Shift 3, rows of 8.
    while (Shift < 8 && (1 << Shift) < colorLimit)
        ++Shift;
    const size_t slots = size_t(CodeLimit) << Shift;
    if (Table.size() < slots)
        Table.resize(slots);
}

void TLZWDictionary::Clear()
{
    for (int i = 0; i < UsedCount; ++i)
        Table[Used[i]] = 0;
    UsedCount = 0;
}
