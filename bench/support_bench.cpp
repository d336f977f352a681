/*
 * Runs a Google Benchmark program and boils its repetitions down to medians. Run completes the
 * command line, the reporter passes each successful repetition on to Results, and the summary and
 * the caller's ratios are then read from there, so nothing is compared before the last benchmark
 * has finished. The clock and memory readings are free functions that a benchmark calls around its
 * own work. A reading that /proc does not give throws std::runtime_error, so that no made-up
 * number enters a comparison.
 */
#include "support_bench.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <malloc.h>
#if MARQUELL_MIMALLOC
#include <mimalloc.h>
#endif
#include <stdexcept>
#include <unistd.h>

namespace bench {

QString RepeatedText(const QString& words, int length)
{
    // Grows by whole copies and then trims: three characters of `words` and a length of 8 grow to
    // 9 and are cut to 8. `words` must hold at least one character when `length` is positive, or
    // the loop makes no progress.
    QString text;
    while (text.size() < length)
        text += words;
    return text.left(length);
}

QString SignMessage(int length)
{
    return RepeatedText(QStringLiteral("Scrolling text for the sign, panels of eight by eight. "), length);
}

void StartHeadless()
{
    // An empty variable counts as unset, hence the overwrite flag of 1: with 0, setenv would keep
    // the empty value.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((platform == nullptr || *platform == '\0') && setenv("QT_QPA_PLATFORM", "offscreen", 1) != 0)
        throw std::runtime_error(std::string("Cannot set QT_QPA_PLATFORM: ") + std::strerror(errno));
}

double ThreadSeconds()
{
    // A single reading says little: take the difference of two, both on the same thread, since
    // each thread has its own clock. 2 s and 500000000 ns read as 2.5.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double MemcpySeconds(size_t bytes)
{
    // Both buffers written first, so that no page fault falls inside the copy.
    std::vector<char> from(bytes, 1), to(bytes, 2);
    // Larger than any real copy takes, so the first run replaces it.
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        // A changed source byte and the two calls after the copy keep the compiler from dropping
        // the copy as repeated or unused work. The remainder keeps the index inside small buffers
        // (3 bytes, run 4: index 1) and needs `bytes` above 0.
        from[size_t(run) % bytes] = char(run);
        const double start = ThreadSeconds();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        // The minimum, not the mean: interruptions and cold caches can only add time to a copy.
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

namespace {

// The value after `field` in /proc/self/status, in kB.
long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // `field` includes its colon. std::stol skips the blanks after it and stops at the unit, so
    // "VmRSS:   5120 kB" gives 5120.
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length));
    throw std::runtime_error(std::string("No ") + field + " in /proc/self/status");
}

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string line;
    if (!std::getline(file, line))
        throw std::runtime_error("Cannot read /proc/loadavg");
    return line;
}

bool Given(const std::vector<char*>& args, const char* option)
{
    // Skips the program's name, so `args` must hold at least that. Comparing only the option's
    // length finds it with any value, as in "--benchmark_repetitions=3".
    return std::any_of(args.begin() + 1, args.end(),
                       [&](const char* arg) { return std::strncmp(arg, option, std::strlen(option)) == 0; });
}

// The console output as usual, every repetition kept for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Coloured only on a terminal, so that a saved run reads as plain text.
    explicit CollectingReporter(Results& results)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), results_(results)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The library's aggregates (mean, median, standard deviation) also arrive as runs. They
        // are printed, but in results_ they would count as further repetitions and shift the
        // median.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                results_.Add(run);
    }

private:
    // Must outlive the reporter; Run declares its Results first.
    Results& results_;
};

void PrintSpread(const char* what, const std::vector<double>& values, double scale, const char* unit)
{
    // `values` must not be empty, as both iterators are dereferenced. Results::Add keeps this: it
    // creates an entry only together with its first value.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("  %s %.4g%s (%.4g..%.4g)", what, Median(values) * scale, unit, *low * scale, *high * scale);
}

void PrintSummary(const Results& results)
{
    std::printf("\nMedian (min..max) over the repetitions:\n");
    for (const auto& [name, samples] : results.All()) {
        std::printf("%s  [%zu]\n", name.c_str(), samples.seconds.size());
        // Samples hold seconds; the multiplier turns them into the benchmark's unit, 0.002 s into
        // 2 ms. Counters have no such unit and are printed with a scale of 1.
        const double scale = benchmark::GetTimeUnitMultiplier(samples.unit);
        const std::string unit = std::string(" ") + benchmark::GetTimeUnitString(samples.unit);
        PrintSpread("time", samples.seconds, scale, unit.c_str());
        PrintSpread("cpu", samples.cpuSeconds, scale, unit.c_str());
        for (const auto& [counter, values] : samples.counters)
            PrintSpread(counter.c_str(), values, 1, "");
        std::printf("\n");
    }
}

}  // namespace

long ResidentKilobytes()
{
    return StatusKilobytes("VmRSS:");
}

long PeakResidentKilobytes()
{
    return StatusKilobytes("VmHWM:");
}

void ResetPeakResident()
{
    // Freed heap pages go back to the system first: otherwise work that reuses what the work
    // before it freed shows no growth at all. Under mimalloc, whose malloc and free replace the C
    // library's, that is its own collection; glibc's trim would find nothing to return.
#if MARQUELL_MIMALLOC
    mi_collect(true);
#else
    malloc_trim(0);
#endif
    // Writing 5 to clear_refs resets the peak resident size to the present one.
    std::ofstream file("/proc/self/clear_refs");
    file << "5";
    // Sends the byte to the kernel now, so that a refusal shows in the check below; left in the
    // buffer, it would go out only when the stream closes.
    file.flush();
    if (!file)
        throw std::runtime_error("Cannot reset the peak resident size through /proc/self/clear_refs");
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    // Reorders the values, which is why they are taken by copy. Nothing before `middle` is larger
    // than it afterwards, so an even count finds its lower middle as the maximum of the front
    // part: {4, 1, 3, 2} has 3 at `middle` and 2 as that maximum, giving 2.5.
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    // The rank counts from 1: 0.5 of 4 values is rank 2, index 1, and 0.95 of 10 rounds 9.5 up to
    // rank 10, index 9. The clamp lifts rank 0 to 1 before 1 is subtracted, which would otherwise
    // wrap around.
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    const auto at = values.begin() + std::ptrdiff_t(std::clamp<size_t>(rank, 1, values.size()) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void Results::Add(const benchmark::BenchmarkReporter::Run& run)
{
    // The name without the run's settings (iterations, repetitions, manual time).
    const benchmark::BenchmarkName& name = run.run_name;
    Samples& samples = samples_[name.args.empty() ? name.function_name : name.function_name + "/" + name.args];
    samples.unit = run.time_unit;
    // The library gives the total over all iterations: 0.5 s in 100 iterations is stored as 0.005
    // s.
    samples.seconds.push_back(run.real_accumulated_time / double(run.iterations));
    samples.cpuSeconds.push_back(run.cpu_accumulated_time / double(run.iterations));
    for (const auto& [name, counter] : run.counters)
        samples.counters[name].push_back(counter.value);
}

double Results::Seconds(const std::string& name) const
{
    // Uses find, so asking for a benchmark that did not run adds no empty entry for it.
    const auto it = samples_.find(name);
    return it == samples_.end() ? 0 : Median(it->second.seconds);
}

double Results::CpuSeconds(const std::string& name) const
{
    const auto it = samples_.find(name);
    return it == samples_.end() ? 0 : Median(it->second.cpuSeconds);
}

double Results::Counter(const std::string& name, const std::string& counter) const
{
    const auto it = samples_.find(name);
    if (it == samples_.end())
        return 0;
    const auto values = it->second.counters.find(counter);
    return values == it->second.counters.end() ? 0 : Median(values->second);
}

void PrintRatio(const char* label, double ours, double peer)
{
    // 0 is what the Results getters return for a benchmark that did not run, so such a pair prints
    // no line and nothing is divided by 0. Medians of 3 ms and 2 ms print 1.50 x.
    if (ours > 0 && peer > 0)
        std::printf("  %-56s %8.2f x\n", label, ours / peer);
}

int Run(int argc, char** argv, int repetitions, const std::function<void(const Results&)>& ratios)
{
    // Repetitions in random order, so that load from elsewhere falls on every benchmark alike.
    std::vector<char*> args(argv, argv + argc);
    // `args` points into these two strings, so they must stay alive and unchanged while the
    // arguments are in use.
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!Given(args, "--benchmark_repetitions"))
        args.insert(args.begin() + 1, repeat.data());
    if (!Given(args, "--benchmark_enable_random_interleaving"))
        args.insert(args.begin() + 1, interleave.data());
    // Initialize takes out the flags it knows and lowers `count`; whatever remains is unknown and
    // ends the program before anything is measured.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    const std::string loadBefore = LoadAverage();
    Results results;
    CollectingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Read before the summary and ratios, so that it describes the load during the runs.
    const std::string loadAfter = LoadAverage();

    PrintSummary(results);
    std::printf("\nRatios of the medians:\n");
    ratios(results);
    std::printf("\nLoad average (/proc/loadavg) at the start: %s\n", loadBefore.c_str());
    std::printf("Load average (/proc/loadavg) at the end:   %s\n", loadAfter.c_str());
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
