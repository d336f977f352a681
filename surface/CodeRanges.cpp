/*
 * Gathers a face's character map into runs and finds characters in them by binary search, which
 * relies on the ascending order in which Of appends.
 */
#include "surface/CodeRanges.h"

#include <algorithm>

namespace surface {

bool CodeRanges::Contains(char32_t codePoint) const
{
    // With runs 32-126 and 160-255, code 130 steps back from the second run to the first and
    // fails, being above 126.
    const auto after = std::upper_bound(runs.begin(), runs.end(), codePoint,
                                        [](char32_t c, const std::pair<char32_t, char32_t>& run) { return c < run.first; });
    return after != runs.begin() && codePoint <= std::prev(after)->second;
}

CodeRanges CodeRanges::Of(FT_Face face)
{
    CodeRanges ranges;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        const auto code = char32_t(c);
        if (!ranges.runs.empty() && ranges.runs.back().second + 1 == code)
            ranges.runs.back().second = code;
        else
            ranges.runs.emplace_back(code, code);
    }
    return ranges;
}

} // namespace surface
