#pragma once
// What every benchmark program shares: a start without a display, the floors and memory readings
// they compare against, and a run that reports each benchmark's median and spread over
// repetitions, the machine's load, and the program's ratios once, at the end.
#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// `words` repeated and cut to `length` characters: the long messages the benchmarks render.
QString RepeatedText(const QString& words, int length);
// The message the keystroke benchmarks type, so that the in-process build and the window time
// the same text.
QString SignMessage(int length);

// Sets QT_QPA_PLATFORM to offscreen unless the caller chose a platform: benchmarks run on build
// machines without a display. Call before the Qt application is made.
void StartHeadless();

// Seconds of this thread's processor time: on a shared machine, time spent waiting for the
// processor would be counted against whichever side happened to wait.
double ThreadSeconds();
// Seconds of processor time of every thread of this process: work handed to other threads counts.
double ProcessSeconds();

// Seconds of one memcpy of `bytes`, the fastest of a few: the floor of touching that much memory
// once.
double MemcpySeconds(size_t bytes);

// Resident memory of this process now, and its peak since the last ResetPeakResident, in kB.
// The reset hands the heap's free pages back to the system, so that the peak after it counts
// what the work in between needed.
long ResidentKilobytes();
long PeakResidentKilobytes();
void ResetPeakResident();

// Serves the user-interface thread's pending work with `serve` (true when it did some) until
// `arrived` holds, yielding the processor in between. Returns the seconds spent serving, the
// waits left out.
template <class Serve, class Arrived>
double BusySecondsUntil(Serve&& serve, Arrived&& arrived)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration busy{};
    while (!arrived()) {
        const auto start = Clock::now();
        if (serve())
            busy += Clock::now() - start;
        else
            std::this_thread::yield();
    }
    return std::chrono::duration<double>(busy).count();
}

// Runs `step(i)` for frames 0..frames-1 in every iteration and reports the time of one frame.
template <class Step>
void PerFrame(benchmark::State& state, int frames, Step&& step)
{
    for (auto _ : state)
        for (int i = 0; i < frames; ++i)
            step(i);
    state.counters["per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every repetition of one benchmark: seconds per iteration (wall clock, or the benchmark's own
// time where it sets one), this thread's processor seconds per iteration, each counter's values.
struct Samples {
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    std::map<std::string, std::vector<double>> counters;
    benchmark::TimeUnit unit = benchmark::kNanosecond;
};

double Median(std::vector<double> values);
// The nearest-rank percentile: the smallest value that `fraction` (0..1] of the values do not
// exceed; 0 for none.
double Percentile(std::vector<double> values, double fraction);

class Results {
public:
    void Add(const benchmark::BenchmarkReporter::Run& run);
    // Median seconds per iteration of the benchmark of that name (its function and arguments, as
    // "BM_Ours/0"), 0 when it did not run.
    double Seconds(const std::string& name) const;
    // The same in processor seconds of the benchmark's thread: on a shared machine, the measure
    // of single-threaded work that waiting for the processor does not inflate.
    double CpuSeconds(const std::string& name) const;
    // Median of one of its counters, 0 when it did not run.
    double Counter(const std::string& name, const std::string& counter) const;
    const std::map<std::string, Samples>& All() const { return samples_; }

private:
    std::map<std::string, Samples> samples_;
};

// Prints "  label  ratio x" for two medians, when both benchmarks ran.
void PrintRatio(const char* label, double ours, double peer);

// Runs the benchmarks the command line selects, `repetitions` times each in random order unless
// the command line says otherwise. Prints the load average before and after, each benchmark's
// median and spread (min..max) of its time and counters, then calls `ratios` once. Returns the
// program's exit status. The Qt application, where one is needed, must exist before.
int Run(int argc, char** argv, int repetitions, const std::function<void(const Results&)>& ratios);

}  // namespace bench
