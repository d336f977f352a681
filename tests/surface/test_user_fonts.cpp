// Fonts a user installs in their own font folder are offered and drawn, and an installed family
// of a standard name is drawn itself rather than its substitute.
#include "surface/Bitmap.h"
#include "support/UserFontHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace surface;

namespace {

// An 8-pixel BDF face with a space and an 'A' drawn as a checkerboard of 6 columns.
QByteArray CheckerboardFont(const char* family)
{
    QByteArray bdf = "STARTFONT 2.1\n"
                     "FONT -marquell-" +
        QByteArray(family) +
        "-medium-r-normal--8-80-75-75-c-60-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 6 8 0 -1\n"
        "STARTPROPERTIES 7\nFAMILY_NAME \"" +
        QByteArray(family) +
        "\"\nWEIGHT_NAME \"Medium\"\n"
        "PIXEL_SIZE 8\nFONT_ASCENT 7\nFONT_DESCENT 1\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
        "ENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR space\nENCODING 32\nSWIDTH 750 0\nDWIDTH 6 0\nBBX 6 8 0 -1\nBITMAP\n";
    for (int row = 0; row < 8; ++row)
        bdf += "00\n";
    bdf += "ENDCHAR\nSTARTCHAR A\nENCODING 65\nSWIDTH 750 0\nDWIDTH 6 0\nBBX 6 8 0 -1\nBITMAP\n";
    for (int row = 0; row < 8; ++row)
        bdf += row % 2 ? "54\n" : "A8\n";
    bdf += "ENDCHAR\nENDFONT\n";
    return bdf;
}

// A home folder of this run with two fonts in its user font folder, in place before the
// process first looks for fonts.
class UserFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = std::make_unique<QTemporaryDir>();
        const QString folder = MakeUserFontHome(*home_);
        ASSERT_FALSE(folder.isEmpty());
        for (const char* family : {"Marquell Probe", "Terminal"}) {
            QFile file(folder + QLatin1Char('/') + QString::fromLatin1(family).remove(u' ') + QStringLiteral(".bdf"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(CheckerboardFont(family));
        }
    }
    static void TearDownTestSuite() { home_.reset(); }

    static std::unique_ptr<QTemporaryDir> home_;
};
std::unique_ptr<QTemporaryDir> UserFonts::home_;

Bitmap drawA(const char* family)
{
    FontSpec font;
    font.name = QString::fromLatin1(family);
    font.points = 6;
    font.color = White;
    Bitmap b(6, 8);
    b.SetFont(font);
    b.SetBrushColor(Black);
    b.TextOut(0, 0, u"A");
    return b;
}

} // namespace

TEST_F(UserFonts, AreOfferedAndDrawTheirOwnGlyphs)
{
    EXPECT_TRUE(InstalledFamilies().contains(QStringLiteral("Marquell Probe")));
    EXPECT_TRUE(PixelFontFamilies().contains(QStringLiteral("Marquell Probe")));
    EXPECT_EQ(EnumFontFamily(QStringLiteral("Marquell Probe")), (std::vector<FontReport>{{8, 0}}));
    for (const char* family : {"Marquell Probe", "Terminal"}) {
        const Bitmap b = drawA(family);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(b.Pixel(x, y), (x + y) % 2 ? Black : White) << family << " at " << x << "," << y;
    }
    EXPECT_EQ(EnumFontFamily(QStringLiteral("Terminal")), (std::vector<FontReport>{{8, 0}})) << "no substitute strikes";
}
