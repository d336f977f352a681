// --optimize: for every effect on signs of 4x1 and 20x5 panels, the GIF whose later frames hold
// only their changes shows the same pictures with the same delays as the whole frames, composed
// by giflib and by Pillow; it is smaller, and its cropped frames say "leave in place".
#include "sign/formats/FrameBits.h"
#include "sign/Names.h"
#include "sign/SignOutput.h"
#include "sign/support_shipped_font.h"

#include "gif/FrameCropping.h"
#include "gif/GIFImage.h"
#include "gif/support_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sign::testing {
namespace {

// Builds one sign per effect and size, writes the same image plain and optimized, and compares the
// two files after decoding. The raw frames may differ in size, so the comparison is made on
// composed pictures, once through giflib and once through Pillow, together with the delays. A Case
// names the sign, and EveryEffect supplies the cases from the program's own effect list, so an
// effect added there is tested without a change here.
struct Case {
    QString effect;
    int width;   // panels
    int height;  // panels
};

// A googletest name may hold only letters, digits and underscores, so the blanks go: "Wipe left"
// on 4 by 1 panels becomes "Wipeleft_4x1". The effect is copied first because remove changes the
// string it is called on.
std::string NameOf(const Case& c)
{
    return QString(c.effect).remove(u' ').toStdString() + "_" + std::to_string(c.width) + "x" +
           std::to_string(c.height);
}

// Googletest finds this by its name and signature and uses it to print the parameter in failure
// messages.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << NameOf(c);
}

std::vector<uint8_t> Written(gif::TGIFImage& image, bool optimize)
{
    OutputOptions options;
    options.optimize = optimize;
    gif::MemoryStream stream;
    WriteSign(image, stream, options);
    return stream.Bytes();
}

// ShippedFont is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class OptimizedGifTest : public ShippedFont, public ::testing::WithParamInterface<Case> {};

TEST_P(OptimizedGifTest, ShowsWhatTheWholeFramesShowInGiflibAndPillow)
{
    const Case& c = GetParam();
    const std::unique_ptr<gif::TGIFImage> image =
        BuildSign(ShippedFontSign(c.effect, c.width, c.height, QStringLiteral("Open 9-17, Sat 10-14")));
    // Both files come from one image, which is read again at the end, so the test relies on
    // writing to leave it unchanged.
    const std::vector<uint8_t> plain = Written(*image, false);
    const std::vector<uint8_t> optimized = Written(*image, true);
    if (image->FrameCount() == 1) {
        EXPECT_EQ(optimized, plain) << "a single frame has nothing to leave out";
        return;
    }
    EXPECT_LT(optimized.size(), plain.size());

    const GiflibFile plainRead = DecodeWithGiflib(plain);
    const GiflibFile optimizedRead = DecodeWithGiflib(optimized);
    ASSERT_EQ(optimizedRead.frames.size(), plainRead.frames.size());
    EXPECT_EQ(optimizedRead.loopCount, plainRead.loopCount);
    int cropped = 0;
    for (size_t i = 0; i < plainRead.frames.size(); ++i) {
        EXPECT_EQ(optimizedRead.frames[i].delay, plainRead.frames[i].delay) << "frame " << i;
        // Disposal 1 leaves the frame's pixels on the screen. A cropped frame depends on that, as
        // everything outside its rectangle is what earlier frames drew.
        EXPECT_EQ(optimizedRead.frames[i].disposal, 1) << "frame " << i;
        const GiflibFrame& f = optimizedRead.frames[i];
        // The comparison adds 1 for a frame that covers less than the screen and 0 otherwise.
        cropped += f.width * f.height < plainRead.screenWidth * plainRead.screenHeight;
    }
    EXPECT_GT(cropped, 0) << "no frame holds less than the screen";
    EXPECT_EQ(ComposeGiflibFrames(optimizedRead), ComposeGiflibFrames(plainRead));

    const PillowFile plainShown = DecodeWithPillow(plain);
    const PillowFile optimizedShown = DecodeWithPillow(optimized);
    ASSERT_EQ(optimizedShown.frames.size(), plainShown.frames.size());
    for (size_t i = 0; i < plainShown.frames.size(); ++i) {
        EXPECT_EQ(optimizedShown.frames[i].rgb, plainShown.frames[i].rgb) << "frame " << i;
        EXPECT_EQ(optimizedShown.frames[i].delayMs, plainShown.frames[i].delayMs) << "frame " << i;
    }

    // The bits a sign without a decoder is given are the same either way.
    const FrameBits plainBits = ReadFrameBits(*image);
    const FrameBits optimizedBits = ReadFrameBits(*gif::CroppedToChanges(*image));
    EXPECT_EQ(optimizedBits.bits, plainBits.bits);
    EXPECT_EQ(optimizedBits.delays, plainBits.delays);
}

std::vector<Case> EveryEffect()
{
    std::vector<Case> cases;
    for (const auto& [width, height] : {std::pair{4, 1}, std::pair{20, 5}})
        for (const QString& effect : render::EffectNames)
            cases.push_back({effect, width, height});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryEffect, OptimizedGifTest, ::testing::ValuesIn(EveryEffect()),
                         [](const ::testing::TestParamInfo<Case>& info) { return NameOf(info.param); });

} // namespace
} // namespace sign::testing
