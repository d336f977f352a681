// How the preview shows the sign, read back from the control's own pixels: the context menu,
// even LEDs at every sign size, dots with gaps and panel seams, the sign's colour, playback,
// rebuilds and a screen of twice the pixels.
#include "support_form.h"

#include "app/widgets/PreviewImage.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "gif/GIFImage.h"
#include "preview/SignLook.h"
#include "render/Stamp.h"
#include "surface/Bitmap.h"

#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

#include <functional>
#include <vector>

namespace app::testing {
namespace {

using preview::BoardColor;
using preview::SeamColor;
using preview::UnlitColor;

QRgb Rgb(surface::Color c)
{
    return qRgb(c.r, c.g, c.b);
}

// One still frame of the sign's size whose LEDs are lit where `lit` says.
void AppendPattern(gif::TGIFImage& image, const std::function<bool(int, int)>& lit)
{
    surface::Bitmap frame(image.ScreenWidth(), image.ScreenHeight());
    frame.SetBrushColor(surface::White);
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            if (lit(x, y))
                frame.FillRect({x, y, x + 1, y + 1});
    image.AppendFrame(frame);
}

// A lopsided pattern: every LED differs from each neighbour, so a missing or doubled row or
// column shows.
bool Checkerboard(int x, int y)
{
    return (x + y) % 2 == 0;
}

void SetPanels(TMainForm& form, int across, int down)
{
    form.WidthEdit->setText(QString::number(across));
    form.HeightEdit->setText(QString::number(down));
    ASSERT_NE(form.Image->Picture(), nullptr);
    ASSERT_EQ(form.Image->Picture()->ScreenWidth(), across * 8);
    ASSERT_EQ(form.Image->Picture()->ScreenHeight(), down * 8);
}

// The control as it paints itself, in device pixels.
QImage Shot(TMainForm& form)
{
    return form.Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Device pixels of the preview control.
QSize DeviceArea(TMainForm& form)
{
    const qreal ratio = form.Image->devicePixelRatioF();
    return {int(form.Image->width() * ratio), int(form.Image->height() * ratio)};
}

bool Bright(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) >= 128;
}

bool Dark(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) < 100;
}

struct Run {
    int start, end;  // pixels [start, end)
};

// The runs of bright pixels along a line of the shot, within `length` pixels.
std::vector<Run> BrightRuns(const QImage& shot, QPoint from, QPoint step, int length)
{
    std::vector<Run> runs;
    for (int i = 0; i < length; ++i) {
        const QPoint p = from + step * i;
        if (!shot.rect().contains(p) || !Bright(shot.pixel(p)))
            continue;
        if (!runs.empty() && runs.back().end == i)
            runs.back().end = i + 1;
        else
            runs.push_back({i, i + 1});
    }
    return runs;
}

// Reads the LED cell size off the shot (the lit top-left LED's run along the top row), checks
// that it is the largest whole number of device pixels that fits, and that every LED cell of
// the checkerboard is there, that size, one colour.
void ExpectEvenCheckerboard(TMainForm& form, int across, int down)
{
    SCOPED_TRACE(::testing::Message() << across << " x " << down << " panels, preview " << form.Image->width()
                                    << " x " << form.Image->height() << " at " << form.Image->devicePixelRatioF());
    const QImage shot = Shot(form);
    const QSize area = DeviceArea(form);
    ASSERT_EQ(shot.size(), area);
    const int columns = across * 8, rows = down * 8;
    int led = 0;
    while (led < shot.width() && shot.pixel(led, 0) == qRgb(255, 255, 255))
        ++led;
    ASSERT_GE(led, 1);
    EXPECT_LE(led * columns, area.width());
    EXPECT_LE(led * rows, area.height());
    EXPECT_TRUE((led + 1) * columns > area.width() || (led + 1) * rows > area.height()) << "LEDs of " << led
                                                                                          << " pixels could be larger";
    for (int y = 0; y < rows * led; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < columns * led; ++x) {
            const QRgb expected = Checkerboard(x / led, y / led) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            ASSERT_EQ(line[x] & 0xFFFFFF, expected & 0xFFFFFF) << "device pixel " << x << ", " << y << " of LED "
                                                                << x / led << ", " << y / led;
        }
    }
}

// Every sign size from 1 x 1 to 20 x 5 panels.
void ExpectEvenAtEverySize(TestForm& form)
{
    for (int down = 1; down <= 5; ++down)
        for (int across = 1; across <= 20; ++across) {
            SetPanels(form, across, down);
            ExpectEvenCheckerboard(form, across, down);
            if (::testing::Test::HasFatalFailure())
                return;
        }
}

std::unique_ptr<TestForm> CheckerboardForm()
{
    auto form = ShowTestForm();
    form->addMessage = [](gif::TGIFImage& image, int) { AppendPattern(image, Checkerboard); };
    form->RefreshButton->click();
    return form;
}

TEST(LedLook, ContextMenuOffersTheLookWithTodaysPictureAndWhiteChecked)
{
    const auto form = ShowTestForm();
    const QImage before = Shot(*form);
    PreviewImage& preview = *form->Image;

    QWidget* window = form->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, preview.mapTo(window, QPoint(10, 10)));
    QTRY_VERIFY_WITH_TIMEOUT(preview.PreviewMenu->isVisible(), 5000);
    EXPECT_EQ(QApplication::activePopupWidget(), preview.PreviewMenu);
    QStringList captions;
    for (const QAction* item : preview.PreviewMenu->actions())
        captions.append(item->text());
    EXPECT_EQ(captions, (QStringList{"Show as LEDs", "Even LED size", "Sign colour"}));
    EXPECT_FALSE(preview.ShowAsLedsItem->isChecked());
    EXPECT_FALSE(preview.EvenLedSizeItem->isChecked());
    QStringList colors;
    QStringList checked;
    for (const QAction* item : preview.SignColorMenu->actions()) {
        colors.append(item->text());
        if (item->isChecked())
            checked.append(item->text());
    }
    EXPECT_EQ(colors, (QStringList{"White", "Red", "Amber", "Green", "Blue", "Custom…"}));
    EXPECT_EQ(checked, QStringList{"White"});
    EXPECT_EQ(preview.Look(), preview::SignLook{});
    QTest::keyClick(preview.PreviewMenu, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.PreviewMenu->isVisible(), 5000);

    // Switched on and off again, the look is today's picture to the pixel.
    ChoosePreviewItem(*form, {"Show as LEDs"});
    EXPECT_TRUE(preview.ShowAsLedsItem->isChecked());
    EXPECT_NE(Shot(*form), before);
    ChoosePreviewItem(*form, {"Show as LEDs"});
    EXPECT_EQ(Shot(*form), before);
}

TEST(LedLook, TheMenuKeyOpensTheMenuWhileThePreviewHasTheFocus)
{
    const auto form = ShowTestForm();
    PreviewImage& preview = *form->Image;
    Click(&preview);
    ASSERT_TRUE(preview.hasFocus());
    QTest::keyClick(form->windowHandle(), Qt::Key_Menu);
    QTRY_VERIFY_WITH_TIMEOUT(preview.PreviewMenu->isVisible(), 5000);
    QTest::keyClick(preview.PreviewMenu, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.PreviewMenu->isVisible(), 5000);

    // Elsewhere the key is not the preview's: the field answers it with its own menu.
    form->Edit->setFocus();
    QTest::keyClick(form->windowHandle(), Qt::Key_Menu);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, 5000);
    EXPECT_NE(QApplication::activePopupWidget(), preview.PreviewMenu);
    EXPECT_FALSE(preview.PreviewMenu->isVisible());
    QApplication::activePopupWidget()->close();
}

// Runs the same test again in a program of its own on a screen of twice the pixels; the child
// finds QT_SCALE_FACTOR set and does the work.
void ExpectPassesAtScaleTwo(const char* test)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LedLook.%1").arg(QLatin1String(test))});
    ASSERT_TRUE(child.waitForFinished(240000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

bool AtScaleTwo()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2");
}

TEST(LedLook, EvenLedsAtEverySignSizeAtThreeWindowWidths)
{
    if (!AtScaleTwo())
        ExpectPassesAtScaleTwo("EvenLedsAtEverySignSizeAtThreeWindowWidths");
    else
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    const auto form = CheckerboardForm();
    ChoosePreviewItem(*form, {"Even LED size"});
    ASSERT_TRUE(form->Image->Look().evenLedSize);
    for (const int windowWidth : {770, 1400, 400}) {
        form->resize(windowWidth, form->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(form->Image->width(), windowWidth - 2);
        ExpectEvenAtEverySize(*form);
        if (HasFatalFailure())
            return;
    }
}

struct DotCase {
    const char* name;
    int across, down;
    bool even;
};

void PrintTo(const DotCase& c, std::ostream* os)
{
    *os << c.name;
}

class LedDots : public ::testing::TestWithParam<DotCase> {};

// Where the lit dots of a line of LEDs start and end, and the seams across that line.
struct Line {
    std::vector<Run> dots;
    std::vector<int> seams;  // positions of lines of seam colour across the whole picture
};

// The middle of the top-left LED's dot: found from the first bright pixel, row by row.
QPoint FirstDotMiddle(const QImage& shot, QSize picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (Bright(shot.pixel(x, y))) {
                const Run across = BrightRuns(shot, {x, y}, {1, 0}, picture.width() - x).front();
                const int middleX = x + (across.start + across.end) / 2;
                const Run down = BrightRuns(shot, {middleX, y}, {0, 1}, picture.height() - y).front();
                return {middleX, y + (down.start + down.end) / 2};
            }
    return {-1, -1};
}

// With every LED lit: the dots along the first LED row (or down the first column), and the
// seams that cross it.
Line ReadLine(const QImage& shot, QSize picture, bool alongX)
{
    const int length = alongX ? picture.width() : picture.height();
    const int across = alongX ? picture.height() : picture.width();
    const QPoint middle = FirstDotMiddle(shot, picture);
    Line line;
    line.dots = BrightRuns(shot, alongX ? QPoint(0, middle.y()) : QPoint(middle.x(), 0),
                           alongX ? QPoint(1, 0) : QPoint(0, 1), length);
    for (int i = 0; i < length; ++i) {
        bool seam = true;
        for (int j = 0; j < across && seam; ++j)
            seam = (shot.pixel(alongX ? QPoint(i, j) : QPoint(j, i)) & 0xFFFFFF) == (Rgb(SeamColor) & 0xFFFFFF);
        if (seam)
            line.seams.push_back(i);
    }
    return line;
}

TEST_P(LedDots, HaveDarkGapsAndASeamWhereEveryEighthLedEnds)
{
    const DotCase c = GetParam();
    const auto form = ShowTestForm();
    form->addMessage = [](gif::TGIFImage& image, int) { AppendPattern(image, [](int, int) { return true; }); };
    form->RefreshButton->click();
    SetPanels(*form, c.across, c.down);
    ChoosePreviewItem(*form, {"Show as LEDs"});
    if (c.even)
        ChoosePreviewItem(*form, {"Even LED size"});
    const QImage shot = Shot(*form);
    QDir().mkpath(QStringLiteral(MARQUELL_TEST_OUTPUT));
    EXPECT_TRUE(shot.save(QStringLiteral(MARQUELL_TEST_OUTPUT "/led-look-%1.png").arg(QLatin1String(c.name))));

    const QRect picture = form->Image->PictureRect();
    const qreal ratio = form->Image->devicePixelRatioF();
    const QSize pictureSize(int(picture.width() * ratio), int(picture.height() * ratio));
    for (const bool alongX : {true, false}) {
        SCOPED_TRACE(alongX ? "along the first LED row" : "down the first LED column");
        const int leds = alongX ? c.across * 8 : c.down * 8;
        const Line line = ReadLine(shot, pictureSize, alongX);
        ASSERT_EQ(int(line.dots.size()), leds) << "one lit dot per LED";
        for (size_t i = 1; i < line.dots.size(); ++i) {
            const int gap = line.dots[i - 1].end;  // the first pixel after a dot
            ASSERT_LT(gap, line.dots[i].start);
            const QPoint at = alongX ? QPoint(gap, (line.dots[0].start + line.dots[0].end) / 2)
                                     : QPoint((line.dots[0].start + line.dots[0].end) / 2, gap);
            EXPECT_TRUE(Dark(shot.pixel(at))) << "between LEDs " << i - 1 << " and " << i;
        }
        // One seam between each pair of panels, in the gap after every 8th LED, none elsewhere.
        ASSERT_EQ(line.seams.size(), size_t(leds / 8 - 1));
        for (size_t s = 0; s < line.seams.size(); ++s) {
            const size_t p = (s + 1) * 8;
            EXPECT_GE(line.seams[s], line.dots[p - 1].end);
            EXPECT_LT(line.seams[s], line.dots[p].start);
            if (c.even) {
                // Even cells: the seam is the last pixel of the 8th LED's cell.
                const int pitch = line.dots[1].start - line.dots[0].start;
                EXPECT_EQ(line.seams[s] + 1, int(p) * pitch);
            }
        }
    }
    // The lit dots are the sign's white, on the dark board.
    EXPECT_EQ(shot.pixel(FirstDotMiddle(shot, pictureSize)) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(pictureSize.width() - 1, pictureSize.height() - 1) & 0xFFFFFF, Rgb(BoardColor) & 0xFFFFFF);

    // And a message, in amber, to look at.
    form->addMessage = nullptr;
    form->Edit->setText(QStringLiteral("Marquell 8x8"));
    ChoosePreviewItem(*form, {"Sign colour", "Amber"});
    EXPECT_TRUE(
        Shot(*form).save(QStringLiteral(MARQUELL_TEST_OUTPUT "/led-look-%1-message.png").arg(QLatin1String(c.name))));
}

INSTANTIATE_TEST_SUITE_P(Table, LedDots,
                         ::testing::Values(DotCase{"Panels4x1Even", 4, 1, true},
                                           DotCase{"Panels4x1Stretched", 4, 1, false},
                                           DotCase{"Panels20x5Even", 20, 5, true},
                                           DotCase{"Panels20x5Stretched", 20, 5, false}),
                         [](const ::testing::TestParamInfo<DotCase>& info) { return std::string(info.param.name); });

// The colour of the top-left LED's dot middle, waited for until it is `color` (the player
// draws on its own time).
void ExpectFirstDotTurns(TMainForm& form, QPoint middle, QRgb color)
{
    const QDeadlineTimer deadline(10000);
    QRgb seen = 0;
    while (!deadline.hasExpired()) {
        seen = Shot(form).pixel(middle) & 0xFFFFFF;
        if (seen == (color & 0xFFFFFF))
            return;
        QTest::qWait(10);
    }
    ADD_FAILURE() << "the first dot stays " << std::hex << seen << ", never " << (color & 0xFFFFFF);
}

TEST(LedLook, PlaysAndKeepsTheLookAcrossRebuilds)
{
    const auto form = ShowTestForm();
    // Two frames: every LED lit, then none.
    form->addMessage = [](gif::TGIFImage& image, int) {
        AppendPattern(image, [](int, int) { return true; });
        render::StampFrame(image, 5);
        AppendPattern(image, [](int, int) { return false; });
        render::StampFrame(image, 5);
    };
    form->RefreshButton->click();
    ChoosePreviewItem(*form, {"Show as LEDs"});
    for (const QSize panels : {QSize(4, 1), QSize(20, 5)}) {
        SCOPED_TRACE(::testing::Message() << panels.width() << " x " << panels.height() << " panels");
        SetPanels(*form, panels.width(), panels.height());
        ASSERT_EQ(form->Image->Picture()->FrameCount(), 2);
        EXPECT_TRUE(form->Image->ShowAsLedsItem->isChecked());
        QPoint middle(-1, -1);
        const QDeadlineTimer deadline(10000);
        while (middle.x() < 0 && !deadline.hasExpired()) {
            middle = FirstDotMiddle(Shot(*form), form->Image->PictureRect().size());
            QTest::qWait(10);
        }
        ASSERT_GE(middle.x(), 0) << "no lit frame shown";
        ExpectFirstDotTurns(*form, middle, Rgb(UnlitColor));
        ExpectFirstDotTurns(*form, middle, qRgb(255, 255, 255));
        EXPECT_THAT(form->StatusBar->Text().toStdString(), ::testing::EndsWith(" of 2"));
    }
}

TEST(LedLook, TheSignColorLightsThePreview)
{
    const auto form = ShowTestForm();
    form->addMessage = [](gif::TGIFImage& image, int) { AppendPattern(image, [](int, int) { return true; }); };
    form->RefreshButton->click();
    const QPoint inside(4, 4);

    ChoosePreviewItem(*form, {"Sign colour", "Amber"});
    EXPECT_EQ(Shot(*form).pixel(inside) & 0xFFFFFF, qRgb(0xFF, 0xBF, 0x00) & 0xFFFFFF) << "as a plain picture";
    ChoosePreviewItem(*form, {"Show as LEDs"});
    const QPoint middle = FirstDotMiddle(Shot(*form), form->Image->PictureRect().size());
    EXPECT_EQ(Shot(*form).pixel(middle) & 0xFFFFFF, qRgb(0xFF, 0xBF, 0x00) & 0xFFFFFF) << "as LEDs";

    // Custom: the colour dialog starts at the colour in effect and gives the new one.
    QColor offered;
    auto watcher = OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x12, 0xC8, 0x5A));
        dialog->accept();
    });
    ChoosePreviewItem(*form, {"Sign colour", "Custom…"});
    EXPECT_EQ(offered, QColor(0xFF, 0xBF, 0x00));
    EXPECT_EQ(form->Image->Look().color, (surface::Color{0x12, 0xC8, 0x5A}));
    EXPECT_TRUE(form->Image->CustomColorItem->isChecked());
    EXPECT_EQ(Shot(*form).pixel(middle) & 0xFFFFFF, qRgb(0x12, 0xC8, 0x5A) & 0xFFFFFF);

    // Red, then a cancelled dialog: red stays, and stays checked.
    ChoosePreviewItem(*form, {"Sign colour", "Red"});
    watcher = OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    ChoosePreviewItem(*form, {"Sign colour", "Custom…"});
    EXPECT_EQ(form->Image->Look().color, (surface::Color{0xFF, 0, 0}));
    EXPECT_TRUE(Find<QAction>(*form, "RedItem")->isChecked());
    EXPECT_FALSE(form->Image->CustomColorItem->isChecked());
    EXPECT_EQ(Shot(*form).pixel(middle) & 0xFFFFFF, qRgb(0xFF, 0, 0) & 0xFFFFFF);
}

} // namespace
} // namespace app::testing
