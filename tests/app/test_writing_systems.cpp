// Text beyond Latin through the real window: the message field's length limit never keeps half
// a character, and a right-to-left message is saved in reading order.
#include "support_form.h"

#include "app/widgets/ComboBox.h"
#include "app/widgets/SizeComboBox.h"
#include "app/widgets/SpinEdit.h"
#include "surface/Bitmap.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gif_lib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace app::testing {
namespace {

const QString Face = QString::fromUcs4(U"\U0001F600");

enum class Entry { Paste, Type, Load };

struct LimitCase {
    const char* name;
    int letters;       // in the field before the emoji comes
    Entry entry;
    int expectedSize;  // code units in the field afterwards
};

TEST(EditLimitTest, KeepsNoHalfOfACharacterAtTheLimit)
{
    const LimitCase cases[] = {
        {"pasted at the limit", 999, Entry::Paste, 999},
        {"typed at the limit", 999, Entry::Type, 999},
        {"loaded from a line at the limit", 999, Entry::Load, 999},
        {"pasted with room for it", 998, Entry::Paste, 1000},
        {"typed with room for it", 998, Entry::Type, 1000},
    };
    const auto form = ShowForm();
    for (const LimitCase& c : cases) {
        const QString letters(c.letters, QLatin1Char('a'));
        form->Edit->setFocus();
        switch (c.entry) {
        case Entry::Paste:
            // Replaces the whole field, as a user selecting all and pasting does.
            QGuiApplication::clipboard()->setText(letters + Face);
            QTest::keyClick(form->Edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(form->Edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case Entry::Type:
            form->Edit->setText(letters);
            QTest::sendKeyEvent(QTest::Click, form->Edit, Qt::Key_unknown, Face, Qt::NoModifier);
            break;
        case Entry::Load:
            form->Edit->setText(letters + Face);
            break;
        }
        const QString text = form->Edit->text();
        EXPECT_EQ(text.size(), c.expectedSize) << c.name;
        EXPECT_TRUE(text.startsWith(letters)) << c.name;
        EXPECT_FALSE(text.back().isHighSurrogate()) << c.name;
        // The build that followed wrote the same text into the selected line.
        EXPECT_EQ(Lines(*form)[0].mid(45), text) << c.name;
    }
}

using Rows = std::vector<std::string>;

// The lit pixels' bounding box, '#' for white and '.' for anything else; empty when none is lit.
template <class IsLit>
Rows LitBox(int width, int height, IsLit isLit)
{
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isLit(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Rows rows;
    for (int y = top; y <= bottom; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x)
            row += isLit(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The glyphs drawn straight onto a bitmap, in the order given, without any layout.
Rows DrawnGlyphs(const QString& glyphs, const surface::FontSpec& font)
{
    surface::Bitmap bitmap(200, 40);
    bitmap.SetBrushColor(surface::Black);
    bitmap.FillRect({0, 0, 200, 40});
    bitmap.SetFont(font);
    bitmap.TextOut(4, 4, glyphs);
    return LitBox(200, 40, [&](int x, int y) { return bitmap.Pixel(x, y) == surface::White; });
}

// The frames of a GIF file as giflib decodes them, each cut to its lit pixels.
std::vector<Rows> DecodedFrames(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    std::vector<Rows> frames;
    if (!gif)
        return frames;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            const GifImageDesc& d = image.ImageDesc;
            frames.push_back(LitBox(d.Width, d.Height, [&](int x, int y) {
                const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
                return c.Red == 255 && c.Green == 255 && c.Blue == 255;
            }));
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

TEST(RightToLeftSaveTest, HoldFrameShowsTheLettersInReadingOrder)
{
    // "System" draws with a face that has Hebrew letters.
    FakeFonts fonts;
    fonts.families = {QStringLiteral("System")};
    fonts.reports[QStringLiteral("System")] = {PointsAt96(24)};
    const auto form = ShowForm(fonts);
    form->HeightEdit->setText(QStringLiteral("2"));
    form->SizeComboBox->SetText(QStringLiteral("12"));
    form->SizeComboBoxExit();
    form->EffectComboBox->SetItemIndex(1);  // "Hold"
    form->Edit->setFocus();
    QTest::keyClick(form->Edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString::fromUcs4(U"שלום"));
    QTest::keyClick(form->Edit, Qt::Key_V, Qt::ControlModifier);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hebrew.gif"));
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            answer.stop();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    answer.start();
    form->SaveButton->click();

    surface::FontSpec font;
    font.name = QStringLiteral("System");
    font.points = 12;
    font.color = surface::White;
    const Rows readingOrder = DrawnGlyphs(QString::fromUcs4(U"םולש"), font);  // first letter rightmost
    ASSERT_FALSE(readingOrder.empty());
    ASSERT_NE(readingOrder, DrawnGlyphs(QString::fromUcs4(U"שלום"), font));
    const std::vector<Rows> frames = DecodedFrames(path);
    ASSERT_EQ(frames.size(), 1u);  // one piece, held
    EXPECT_EQ(frames[0], readingOrder);
}

} // namespace
} // namespace app::testing
