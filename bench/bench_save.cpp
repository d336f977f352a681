// Save: the time of writing the window's picture as a GIF file, for the largest sign the window
// allows and, for reference, the sign it starts with. Each picture is built through the window as
// Save builds it (animated), then written to memory again and again: the writer takes any stream,
// so the file system stays out of the figure. Against it, in the same run: the floor of touching
// every frame's pixels once, a memcpy of frames x W x H bytes.
#include "sign/Names.h"
#include "app/widgets/PreviewImage.h"
#include "support_form.h"
#include "gif/Stream.h"

#include <QLineEdit>

#include <cstdio>
#include <string>

namespace {

struct Case {
    const char* name;
    int panelsWide, panelsHigh;
    int length;  // characters of the message, or 0 for the text the window starts with
    int iterations;
};

// Rotate, step 1, is the window's first effect and what it starts with.
constexpr Case Cases[] = {{"4x1_panels_start_text_rotate_1", 4, 1, 0, 200},
                          {"20x5_panels_999_chars_rotate_1", 20, 5, 999, 5}};

void Save(benchmark::State& state, app::TMainForm& form, const Case& c)
{
    bench::SetSign(form, c.panelsWide, c.panelsHigh, true);
    form.Edit->setText(c.length > 0 ? bench::SignMessage(c.length) : sign::StartText);
    gif::TGIFImage& picture = *form.Image->Picture();
    const surface::Color signColor = form.Image->Look().color;
    // One stream for every save: from the second on, its buffer is as large as the file.
    gif::MemoryStream file;
    for (auto _ : state) {
        file.Seek(0);
        picture.SaveToStream(file, signColor);
    }
    bench::CountPicture(state, picture);
    state.counters["file_bytes"] = double(file.Position());
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunOnWindow(argc, argv, Cases, Save, 10, [](const bench::Results& results) {
        std::printf("one save against a memcpy of frames x W x H bytes (goal for the largest sign: at most 5 x),\n"
                    "wall clock and the saving thread's processor time:\n");
        for (const Case& c : Cases) {
            const double floor = results.Counter(c.name, "floor_ms") / 1e3;
            bench::PrintRatio(c.name, results.Seconds(c.name), floor);
            bench::PrintRatio((std::string(c.name) + " (processor time)").c_str(), results.CpuSeconds(c.name), floor);
        }
    });
}
