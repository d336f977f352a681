/*
 * Joins Qt's format category with ICU's default-ignorable property, as neither covers the other.
 */
#include "surface/CodePoints.h"

#include <unicode/uchar.h>

namespace surface {

bool DrawsNothing(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

} // namespace surface
