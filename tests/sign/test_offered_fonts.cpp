// Every font the font box offers is the font drawn: a line keeps the name in its 12 columns and
// finds the same family again, and no family is offered a second time under another name.
#include "sign/FontSource.h"
#include "sign/Names.h"

#include "render/MessageLine.h"
#include "surface/Bitmap.h"
#include "surface/FontSubstitutes.h"

#include <gtest/gtest.h>

#include <string>

namespace sign {
namespace {

// The family a line made for it draws with.
QString FoundAgain(const QStringList& offered, const QString& family)
{
    const QString line = render::FormatMessageLine(QStringLiteral("Hold"), family, 12, QStringLiteral("Regular"),
                                                   QStringLiteral("Hi"));
    return offered.value(render::FindFont(offered, render::ReadMessageLine(line).font));
}

TEST(OfferedFonts, EachIsFoundAgainByTheNameItsLineKeeps)
{
    const QStringList offered = FontSource::Installed().Offered(PreferredFonts);
    ASSERT_TRUE(offered.contains(QStringLiteral("Fixed")) && offered.contains(QStringLiteral("Fixedsys")));
    for (const QString& family : offered) {
        // A name longer than the columns whose cut is another family's whole name needs the
        // full name kept beside the line.
        if (family.size() > 12 && offered.contains(family.left(12)))
            continue;
        EXPECT_EQ(FoundAgain(offered, family), family);
    }
}

// "Spleen 12x24" and "Spleen 6x12" are strikes of Spleen and "Unifont Sample" draws text as
// Unifont: each is offered once. The standard names stand for installed families by design and
// are left out of the comparison.
TEST(OfferedFonts, NoTwoDrawTheSameUnderTwoNames)
{
    const FontSource fonts = FontSource::Installed();
    const QStringList offered = fonts.Offered(PreferredFonts);
    ASSERT_TRUE(offered.contains(QStringLiteral("Spleen")));
    for (const QString& alias : {QStringLiteral("Spleen 12x24"), QStringLiteral("Spleen 6x12"), QStringLiteral("Spleen 8x16"),
                                QStringLiteral("Unifont Sample")})
        EXPECT_FALSE(offered.contains(alias)) << alias.toStdString();

    const QString sample = QStringLiteral("AHMWaegmow 0123 あ漢");
    auto drawing = [&](const QString& family, int points) {
        surface::FontSpec font{family, points, false, false, surface::White};
        surface::Bitmap probe;
        probe.SetFont(font);
        surface::Bitmap b(probe.TextWidth(sample), surface::GetFontMetrics(font).height);
        b.SetFont(font);
        b.SetBrushColor(surface::Black);
        b.TextOut(0, 0, sample);
        return b.Image();
    };
    QStringList own;
    for (const QString& family : offered)
        if (!surface::StandardFontNames().contains(family))
            own << family;
    for (qsizetype a = 0; a < own.size(); ++a)
        for (qsizetype b = a + 1; b < own.size(); ++b)
            for (const QString& size : fonts.Sizes(own[a]))
                if (fonts.Sizes(own[b]).contains(size))
                    EXPECT_NE(drawing(own[a], size.toInt()), drawing(own[b], size.toInt()))
                        << own[a].toStdString() << " and " << own[b].toStdString() << " at " << size.toStdString();
}

} // namespace
} // namespace sign
