// --optimize: the size of the GIF whose later frames hold only what changed, against the whole
// frames and against gifsicle -O3 run on the whole frames' file (the same frames, optimised by
// a peer), and the time of its save against the plain save. Each sign is built once, in the
// first offered font, then written to memory again and again; gifsicle runs once per sign.
#include "sign/FontSource.h"
#include "sign/Names.h"
#include "sign/SignBuild.h"
#include "sign/SignOutput.h"
#include "support_bench.h"
#include "gif/GIFImage.h"
#include "gif/Stream.h"
#include "render/MessageLine.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// One sign to measure. The name is also the key of the image and gifsicle maps in main and the
// tail of both benchmark names, so it must be unique among the cases.
struct Case {
    const char* name;
    const char* effect;
    int panelsWide, panelsHigh;
    int length;  // characters of the message, or 0 for the text the window starts with
    // A fixed count of timed saves, used for the plain and the optimised run alike.
    int iterations;
};

// Two small signs with the start text, saved 100 times per run, and two of 20 x 5 panels with 200
// characters, saved 10 times because each save handles far more pixels.
constexpr Case Cases[] = {{"4x1_start_text_rotate", "Rotate", 4, 1, 0, 100},
                          {"4x1_start_text_wipe_up", "Wipe up", 4, 1, 0, 100},
                          {"20x5_200_chars_rotate", "Rotate", 20, 5, 200, 10},
                          {"20x5_200_chars_roll_left", "Roll left", 20, 5, 200, 10}};

// Called once per case, before anything is timed, so building the sign is no part of a save's
// time.
std::unique_ptr<gif::TGIFImage> Build(const Case& c)
{
    sign::SignSettings settings;
    settings.widthPanels = c.panelsWide;
    settings.heightPanels = c.panelsHigh;
    settings.render.animate = true;
    const QString text = c.length > 0 ? bench::SignMessage(c.length) : sign::StartText;
    const QString font = sign::FontSource::Installed().Offered(sign::PreferredFonts).value(0);
    settings.messages = {{render::FindName(render::EffectNames, QLatin1String(c.effect)), font, sign::StartSize,
                          render::Regular, text}};
    return sign::BuildSign(settings);
}

// Bytes of gifsicle -O3's output for the file.
double GifsicleBytes(const std::vector<uint8_t>& file)
{
    // The GIF goes in through standard input and the result comes back on standard output, so no
    // temporary file is needed.
    QProcess gifsicle;
    gifsicle.start(QStringLiteral("gifsicle"), {QStringLiteral("-O3")});
    if (!gifsicle.waitForStarted())
        throw std::runtime_error("cannot start gifsicle: install it with tools/install-deps.sh");
    gifsicle.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
    // Ends gifsicle's input once the pending bytes are written; without it gifsicle would go on
    // waiting for more and the wait below would run into its limit of two minutes.
    gifsicle.closeWriteChannel();
    if (!gifsicle.waitForFinished(120000) || gifsicle.exitCode() != 0)
        throw std::runtime_error("gifsicle failed: " + gifsicle.readAllStandardError().toStdString());
    return double(gifsicle.readAllStandardOutput().size());
}

// The timed body of both runs of a case; only the optimize flag differs between them.
void Save(benchmark::State& state, gif::TGIFImage& image, bool optimize)
{
    sign::OutputOptions options;
    options.optimize = optimize;
    gif::MemoryStream file;
    for (auto _ : state) {
        // Each pass starts from an empty stream, so the size read after the loop is that of one
        // save, not the sum of all passes.
        file.Clear();
        sign::WriteSign(image, file, options);
    }
    state.counters["frames"] = image.FrameCount();
    // The report in main looks this counter up by its name.
    state.counters["file_bytes"] = double(file.Size());
}

}  // namespace

int main(int argc, char** argv)
{
    bench::StartHeadless();
    QCoreApplication application(argc, argv);
    std::map<std::string, std::unique_ptr<gif::TGIFImage>> images;
    std::map<std::string, double> gifsicleBytes;
    for (const Case& c : Cases) {
        images[c.name] = Build(c);
        // gifsicle gets the whole frames' file, saved here outside the timed loops.
        gif::MemoryStream plain;
        images[c.name]->SaveToStream(plain);
        gifsicleBytes[c.name] = GifsicleBytes(plain.Bytes());
        for (const bool optimize : {false, true}) {
            // The benchmarks run only later, inside bench::Run, so the lambda copies this pointer
            // and the flag; the map keeps ownership and must outlive that call.
            gif::TGIFImage* image = images[c.name].get();
            benchmark::RegisterBenchmark((std::string(optimize ? "optimized/" : "plain/") + c.name).c_str(),
                                         [image, optimize](benchmark::State& state) { Save(state, *image, optimize); })
                ->Iterations(c.iterations)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return bench::Run(argc, argv, 10, [&gifsicleBytes](const bench::Results& results) {
        std::printf("optimised file size against the whole frames' file and against gifsicle -O3 on it:\n");
        for (const Case& c : Cases) {
            // The prefixes must match the names registered above: the first case is found as
            // optimized/4x1_start_text_rotate.
            const double optimized = results.Counter(std::string("optimized/") + c.name, "file_bytes");
            const double plain = results.Counter(std::string("plain/") + c.name, "file_bytes");
            std::printf("  %-30s %8.0f bytes, whole frames %8.0f, gifsicle -O3 %8.0f\n", c.name, optimized, plain,
                        gifsicleBytes[c.name]);
            bench::PrintRatio((std::string(c.name) + " size / whole frames").c_str(), optimized, plain);
            // Below 1 means a smaller file than gifsicle's.
            bench::PrintRatio((std::string(c.name) + " size / gifsicle -O3").c_str(), optimized, gifsicleBytes[c.name]);
        }
        std::printf("optimised save time against the plain save, wall clock and the saving thread's processor "
                    "time:\n");
        for (const Case& c : Cases) {
            const std::string optimized = std::string("optimized/") + c.name, plain = std::string("plain/") + c.name;
            bench::PrintRatio(c.name, results.Seconds(optimized), results.Seconds(plain));
            // Work done on other threads during a save shows in the wall clock ratio but not in
            // this one.
            bench::PrintRatio((std::string(c.name) + " (processor time)").c_str(), results.CpuSeconds(optimized),
                              results.CpuSeconds(plain));
        }
    });
}
