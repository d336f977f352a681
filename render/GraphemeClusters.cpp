/*
 * Steps ICU's character break iterator through UTF-16 text and collects every boundary after the
 * start.
 */
#include "render/GraphemeClusters.h"

#include <unicode/ubrk.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace render {

std::vector<qsizetype> ClusterEnds(QStringView text)
{
    std::vector<qsizetype> ends;
    if (text.isEmpty())
        return ends;
    UErrorCode status = U_ZERO_ERROR;
    // The iterator reads the text in place; the deleter closes it on the throw below too.
    const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> clusters(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status),
        &ubrk_close);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU could not open a grapheme cluster iterator: ") + u_errorName(status));
    // The start, 0, is not reported: e, U+0301, x give 2 and 3.
    for (int32_t end = ubrk_next(clusters.get()); end != UBRK_DONE; end = ubrk_next(clusters.get()))
        ends.push_back(end);
    return ends;
}

} // namespace render
