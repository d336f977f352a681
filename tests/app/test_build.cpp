// The build, the preview and Save, driven through the real window: what each control change
// builds, the frame counter, the depth warning, and what a save writes and restores.
#include "support_file_size_limit.h"
#include "support_form.h"

#include "app/AtomicFileStream.h"
#include "app/CheckBox.h"
#include "app/ListBox.h"
#include "app/PreviewImage.h"
#include "app/SpinEdit.h"
#include "app/StatusBar.h"
#include "gif/GIFImage.h"
#include "render/Stamp.h"
#include "surface/Bitmap.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gif_lib.h>

#include <functional>

namespace app::testing {
namespace {

// Appends frames of one colour, each stamped with a delay, as the effects engine does.
void AppendFrames(TGIFImage& image, int count, surface::Color color)
{
    surface::Bitmap frame(image.ScreenWidth(), image.ScreenHeight());
    frame.setBrushColor(color);
    frame.fillRect({0, 0, frame.width(), frame.height()});
    for (int i = 0; i < count; ++i) {
        image.AppendFrame(frame);
        render::StampFrame(image, 1);
    }
}

QString MessageBoxText(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box ? box->text() : QString();
}

struct Decoded {
    int frames = -1;
    std::vector<int> delays;
    bool loopsForever = false;
    QList<QRgb> globalTable;  // as stored, padding included
};

Decoded DecodeFile(const QString& path)
{
    Decoded result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return result;
    if (DGifSlurp(gif) == GIF_OK) {
        result.frames = gif->ImageCount;
        for (int i = 0; gif->SColorMap && i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            result.globalTable.append(qRgb(c.Red, c.Green, c.Blue));
        }
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            result.delays.push_back(gcb.DelayTime);
            for (int e = 0; e < gif->SavedImages[i].ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = gif->SavedImages[i].ExtensionBlocks[e];
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                    std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < gif->SavedImages[i].ExtensionBlockCount) {
                    const ExtensionBlock& data = gif->SavedImages[i].ExtensionBlocks[e + 1];
                    result.loopsForever = data.ByteCount >= 3 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
                }
            }
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

TEST(BuildTest, DefaultsShowOneStillFrameOfTheSignsSize)
{
    const auto form = ShowTestForm();
    TGIFImage* picture = form->Image->Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ScreenWidth(), 32);
    EXPECT_EQ(picture->ScreenHeight(), 8);
    EXPECT_EQ(picture->FrameCount(), 1);
    EXPECT_EQ(picture->PixelDepth(), 1);
    QTest::qWait(100);
    EXPECT_EQ(form->StatusBar->Text(), QString());
}

TEST(BuildTest, AllMessagesCountOnlyTogetherWithAnimate)
{
    const auto form = ShowTestForm();
    form->InsertButton->click();
    form->InsertButton->click();
    form->ListBox->setFocus();
    ClickLine(*form, 1);
    form->rendered.clear();

    form->AllMessagesCheckBox->setChecked(true);
    EXPECT_EQ(form->rendered, (QList<int>{1}));
    form->rendered.clear();
    form->AnimateCheckBox->setChecked(true);
    EXPECT_EQ(form->rendered, (QList<int>{0, 1, 2}));
}

TEST(BuildTest, PanelCountsAreHeldToTheirRangeWhileTyping)
{
    const auto form = ShowTestForm();
    struct Case {
        QString width, height;
        int pixelsWide, pixelsHigh;
    };
    for (const Case& c : {Case{"", "1", 8, 8}, Case{"-", "2", 8, 16}, Case{"0", "9", 8, 40}, Case{"25", "3", 160, 24}}) {
        form->HeightEdit->setText(c.height);
        form->WidthEdit->setText(c.width);
        const TGIFImage* picture = form->Image->Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->ScreenWidth(), c.pixelsWide) << c.width.toStdString();
        EXPECT_EQ(picture->ScreenHeight(), c.pixelsHigh) << c.height.toStdString();
    }
}

TEST(BuildTest, FrameCounterNamesEachFrameAndStartsAgainWhenTheAnimationLoops)
{
    const auto form = ShowTestForm();
    form->addMessage = [](TGIFImage& image, int) { AppendFrames(image, 12, surface::Black); };
    QStringList seen;
    QObject::connect(form->StatusBar, &QStatusBar::messageChanged, [&](const QString& text) { seen.append(text); });
    form->AnimateCheckBox->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 13, 10000);

    QStringList expected;
    for (int i = 0; i < 12; ++i)
        expected.append(QStringLiteral("%1 of 12").arg(i));
    expected.append(QStringLiteral("0 of 12"));
    EXPECT_EQ(seen.mid(0, 13), expected);

    form->addMessage = nullptr;
    form->AnimateCheckBox->setChecked(false);
    EXPECT_EQ(form->StatusBar->Text(), QString());
    QTest::qWait(150);
    EXPECT_EQ(form->StatusBar->Text(), QString()) << "no counter of the old animation may follow";
}

TEST(BuildTest, DepthAboveOneRaisesTheWarningAndTheNewPreviewFollows)
{
    const auto form = ShowTestForm();
    form->addMessage = [](TGIFImage& image, int) {
        AppendFrames(image, 1, surface::Black);
        AppendFrames(image, 1, surface::White);
        AppendFrames(image, 1, surface::Color{102, 102, 102});
    };
    QString warning;
    const auto watcher = OnNextModal([&](QWidget* modal) {
        warning = MessageBoxText(modal);
        modal->close();
    });
    form->RefreshButton->click();
    EXPECT_EQ(warning, QStringLiteral("BitsPerPixel = 2"));
    ASSERT_NE(form->Image->Picture(), nullptr);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 3);

    // Black and white only: no box at all.
    form->addMessage = [](TGIFImage& image, int) {
        AppendFrames(image, 1, surface::Black);
        AppendFrames(image, 1, surface::White);
    };
    bool boxShown = false;
    const auto noBox = OnNextModal([&](QWidget* modal) {
        boxShown = true;
        modal->close();
    });
    form->RefreshButton->click();
    QTest::qWait(100);
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 2);
}

TEST(BuildTest, FailedBuildShowsTheErrorKeepsThePreviewAndRestoresTheCursor)
{
    const auto form = ShowTestForm();
    const TGIFImage* before = form->Image->Picture();
    form->addMessage = [](TGIFImage&, int) { throw GIFException("Color not in color table"); };
    EXPECT_THROW(form->RefreshButton->click(), GIFException);
    EXPECT_EQ(form->Image->Picture(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ShowTestForm();
        form->Edit->setText(QStringLiteral("Hi"));
    }

    // Answers the save dialog with a file name, or cancels it when the name is empty.
    void AnswerDialog(const QString& name)
    {
        watcher = std::make_unique<QTimer>();
        watcher->setInterval(10);
        QObject::connect(watcher.get(), &QTimer::timeout, [this, name] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || answered.contains(modal))
                return;
            answered.append(modal);
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialogWasAnimated = form->AnimateCheckBox->isChecked();
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed as a user would: the dialog reads its file name field when it accepts.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(name);
            static_cast<QDialog*>(dialog)->accept();
        });
        watcher->start();
    }

    std::unique_ptr<TestForm> form;
    std::unique_ptr<QTimer> watcher;
    QList<QPointer<QWidget>> answered;
    QTemporaryDir dir;
    bool dialogWasAnimated = false;
};

TEST_F(SaveTest, WritesTheAnimationAndRestoresTheStillPreview)
{
    const QString path = dir.filePath("sign.gif");
    BuildCounter builds(*form);
    AnswerDialog(path);
    form->SaveButton->click();

    EXPECT_TRUE(dialogWasAnimated);
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    EXPECT_EQ(builds.Count(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - ") + path);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 1);

    const Decoded decoded = DecodeFile(path);
    EXPECT_GT(decoded.frames, 1);
    EXPECT_TRUE(decoded.loopsForever);
    ASSERT_EQ(int(decoded.delays.size()), decoded.frames);
    for (int delay : decoded.delays)
        EXPECT_EQ(delay, 5);  // Rotate, step 1, the default delay
}

TEST_F(SaveTest, TheSignColourIsTheLitEntryOfTheTableAndChangesNoOtherByte)
{
    const QString white = dir.filePath("white.gif");
    AnswerDialog(white);
    form->SaveButton->click();
    ChoosePreviewItem(*form, {QStringLiteral("Sign colour"), QStringLiteral("Amber")});
    const QString amber = dir.filePath("amber.gif");
    answered.clear();
    AnswerDialog(amber);
    form->SaveButton->click();

    QFile whiteFile(white), amberFile(amber);
    ASSERT_TRUE(whiteFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(amberFile.open(QIODevice::ReadOnly));
    QByteArray expected = whiteFile.readAll();
    ASSERT_GT(expected.size(), 19);
    ASSERT_EQ(expected.mid(13, 6), QByteArray::fromHex("000000FFFFFF"));
    expected.replace(16, 3, QByteArray::fromHex("FFBF00"));
    EXPECT_EQ(amberFile.readAll().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(DecodeFile(amber).globalTable, (QList<QRgb>{qRgb(0, 0, 0), qRgb(0xFF, 0xBF, 0)}));
}

TEST_F(SaveTest, CancelWritesNothingButStillBuildsTwice)
{
    BuildCounter builds(*form);
    AnswerDialog(QString());
    form->SaveButton->click();
    EXPECT_EQ(builds.Count(), 2);
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - "));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SaveTest, WithAnimateOnNothingIsRebuilt)
{
    form->AnimateCheckBox->setChecked(true);
    BuildCounter builds(*form);
    AnswerDialog(dir.filePath("sign.gif"));
    form->SaveButton->click();
    EXPECT_EQ(builds.Count(), 0);
    EXPECT_TRUE(form->AnimateCheckBox->isChecked());
}

TEST_F(SaveTest, FailedWriteRaisesRestoresAnimateAndKeepsTheTitle)
{
    AnswerDialog(dir.filePath("sign.gif"));
    {
        // The disk takes no more than a few bytes, as a full one would.
        FileSizeLimit limit(16);
        EXPECT_THROW(form->SaveButton->click(), EWriteError);
    }
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - "));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no stray temporary file";
}

} // namespace
} // namespace app::testing
