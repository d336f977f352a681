/*
 * Builds the FontSource whose four entries are functions from surface.
 */
#include "app/FontSource.h"

namespace app {

FontSource FontSource::Installed()
{
    return {surface::InstalledFamilies, surface::EnumFontFamily, surface::ScreenPixelsPerInch, surface::PixelFontFamilies};
}

} // namespace app
