/*
 * Puts the fixture font into a temporary home folder and builds one-message sign settings that
 * draw with it.
 */
#include "sign/support_shipped_font.h"

#include "sign/Names.h"
#include "render/MessageLine.h"
#include "support/UserFontHome.h"

#include <QFile>

namespace sign::testing {

std::unique_ptr<QTemporaryDir> ShippedFont::home_;

void ShippedFont::SetUpTestSuite()
{
    // GoogleTest calls this for each suite built on the fixture, but the folder is static and
    // shared, so later suites keep the first one.
    if (home_)
        return;
    home_ = std::make_unique<QTemporaryDir>();
    const QString folder = MakeUserFontHome(*home_);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QFile::copy(ShippedFontFile, folder + QStringLiteral("/TessalyFive.bdf")))
        << ShippedFontFile.toStdString();
}

SignSettings ShippedFontSign(const QString& effect, int widthPanels, int heightPanels, const QString& text)
{
    SignSettings sign;
    sign.widthPanels = widthPanels;
    sign.heightPanels = heightPanels;
    sign.render.animate = true;
    // The effect is looked up by its display name.
    sign.messages = {{render::FindName(render::EffectNames, effect), ShippedFamily, StartSize, render::Regular, text}};
    return sign;
}

} // namespace sign::testing
