// Text drawn on several threads at once: no thread waits for another's drawing, and each draws
// the pixels one thread alone draws, through fallbacks, synthesized styles and shaping.
#include "surface/Bitmap.h"
#include "surface/FontLibrary.h"
#include "support_fonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace surface;

namespace {

struct TextCase {
    FontSpec font;
    QString text;
};

// Latin, a character the family lacks (a fallback font draws it), a synthesized bold and italic,
// a script that needs shaping, and a family that is not installed.
std::vector<TextCase> Cases()
{
    return {
        {request("Terminal", 6), QStringLiteral("Hello, LED 42!")},
        {request("Terminal", 6), QStringLiteral("Gr\u00fc\u00dfe \u20ac \u0416\u0437")},
        {request("Fixedsys", 9, true, true), QStringLiteral("Bold italic")},
        {request("Unifont", 12), QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0928\u092e\u0938\u094d\u0924\u0947")},
        {request("No Such Family", 10), QStringLiteral("fallback family")},
    };
}

QImage Drawn(const TextCase& c)
{
    Bitmap b(160, 24);
    b.SetFont(c.font);
    b.SetBrushColor({0, 0, 128});
    b.FillRect({0, 0, b.Width(), b.Height()});
    b.TextOut(1, 2, c.text);
    return b.Image().copy();
}

TEST(ParallelTextTest, ThreadsDrawTheSamePixelsAsOneThreadAlone)
{
    const std::vector<TextCase> cases = Cases();
    // The threads start on fonts nothing has drawn yet, so they open faces and make glyphs at once.
    constexpr int Threads = 4, Rounds = 3;
    std::vector<std::vector<QImage>> drawn(Threads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                // Each thread starts at another case, so different faces are opened at once.
                for (size_t i = 0; i < cases.size() * Rounds; ++i)
                    drawn[t].push_back(Drawn(cases[(i + t) % cases.size()]));
            });
    }
    std::vector<QImage> alone;
    for (const TextCase& c : cases)
        alone.push_back(Drawn(c));
    for (int t = 0; t < Threads; ++t)
        for (size_t i = 0; i < drawn[t].size(); ++i) {
            const size_t c = (i + t) % cases.size();
            EXPECT_EQ(drawn[t][i], alone[c]) << "thread " << t << ", " << cases[c].text.toStdString();
        }
}

// A thread in the middle of drawing holds nothing another thread needs to draw.
TEST(ParallelTextTest, AThreadDrawingLeavesOthersFreeToDraw)
{
    const TextCase c = Cases().front();
    const QImage alone = Drawn(c);
    std::promise<void> holding, otherDrew;
    std::future<void> drewFuture = otherDrew.get_future();
    bool sawOtherDraw = false;
    std::jthread holder([&] {
        FontLibrary::Instance().WithFace(c.font, [&](TextFace* face) {
            EXPECT_NE(face, nullptr);
            holding.set_value();
            sawOtherDraw = drewFuture.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
            return 0;
        });
    });
    holding.get_future().wait();
    EXPECT_EQ(Drawn(c), alone);
    otherDrew.set_value();
    holder.join();
    EXPECT_TRUE(sawOtherDraw);
}

} // namespace
