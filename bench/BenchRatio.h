#pragma once

// What every benchmark shares: a path and its bare floor measured in turn (path, floor, path,
// floor...) so that a busy machine slows both alike, the best of five runs of each, and the ratio
// of CPU time (user + system of the whole process and of the programs it waited for) printed
// beside the ratio of wall-clock time. The CPU ratio is the one that holds on a busy machine.

#include <sys/resource.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace benchratio {

constexpr int kRuns = 5;

// Seconds of one measure: CPU time and wall-clock time, and the user-space part of the CPU time
// (the rest is the kernel's).
struct Cost {
    double Cpu = 0;
    double Wall = 0;
    double User = 0;
    double System() const { return Cpu - User; }
};

// Whose CPU time a measure counts: the whole process (all its threads) and the programs it waited
// for, the process alone, or only the programs it waited for. A side that runs another program
// counts that program alone, so that what the process's own threads do meanwhile (a database
// engine's background work left by the other side) is not charged to it.
enum class Counted { ProcessAndChildren, Process, Children };

// CPU seconds so far: all of them (user + system) and the user-space part.
struct CpuTime {
    double All = 0;
    double User = 0;
};

inline CpuTime CpuSecondsApart(Counted counted = Counted::ProcessAndChildren)
{
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    CpuTime cpu;
    rusage usage{};
    if (counted != Counted::Children) {
        // The process's user + system time read to the nanosecond: getrusage rounds it to the
        // microsecond, a step as large as a tenth of the shortest measures.
        getrusage(RUSAGE_SELF, &usage);
        cpu.User += seconds(usage.ru_utime);
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        cpu.All += static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
    }
    if (counted != Counted::Process) {
        getrusage(RUSAGE_CHILDREN, &usage);
        cpu.User += seconds(usage.ru_utime);
        cpu.All += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return cpu;
}

inline double CpuSeconds(Counted counted = Counted::ProcessAndChildren)
{
    return CpuSecondsApart(counted).All;
}

// One measure of `work`.
inline Cost Once(const std::function<void()>& work, Counted counted = Counted::ProcessAndChildren)
{
    const CpuTime cpu = CpuSecondsApart(counted);
    const auto wall = std::chrono::steady_clock::now();
    work();
    const CpuTime after = CpuSecondsApart(counted);
    return {after.All - cpu.All, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            after.User - cpu.User};
}

// A measured piece of work; `Prepare`, when set, runs before each measure and is not timed (a
// fresh folder, a new object to fill).
struct Work {
    std::function<void()> Run;
    std::function<void()> Prepare = {};
    Counted Cpu = Counted::ProcessAndChildren;
};

struct Pair {
    Cost Path{1e300, 1e300};
    Cost Floor{1e300, 1e300};
    double CpuRatio() const { return Path.Cpu / std::max(Floor.Cpu, 1e-9); }
    double WallRatio() const { return Path.Wall / std::max(Floor.Wall, 1e-9); }
};

// The best CPU time and the best wall time; the user part is the one of the run of the best CPU time.
inline void KeepBest(Cost& best, const Cost& measured)
{
    if (measured.Cpu < best.Cpu) {
        best.Cpu = measured.Cpu;
        best.User = measured.User;
    }
    best.Wall = std::min(best.Wall, measured.Wall);
}

// The path and the floor measured in turn, `runs` times each; the best CPU and the best wall time
// of each are kept.
inline Pair Compare(const Work& path, const Work& floor, int runs = kRuns)
{
    Pair pair;
    for (int run = 0; run < runs; ++run) {
        for (const Work* work : {&path, &floor}) {
            if (work->Prepare)
                work->Prepare();
            KeepBest(work == &path ? pair.Path : pair.Floor, Once(work->Run, work->Cpu));
        }
    }
    return pair;
}

// The path and the floor each cut into `slices` parts, measured in turn part by part (path part 0,
// floor part 0, path part 1...), for work whose cost swings within a run, such as making and
// syncing files on a shared disk: both meet the same load. A run's cost is the sum of its parts;
// `prepare`, when set, runs before each run of the two and is not timed.
inline Pair CompareInSlices(const std::function<void(int)>& pathSlice, const std::function<void(int)>& floorSlice,
                            int slices, const std::function<void()>& prepare = {}, int runs = kRuns)
{
    Pair pair;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        Cost path;
        Cost floor;
        for (int slice = 0; slice < slices; ++slice) {
            for (Cost* cost : {&path, &floor}) {
                const Cost part = Once([&] { (cost == &path ? pathSlice : floorSlice)(slice); });
                cost->Cpu += part.Cpu;
                cost->Wall += part.Wall;
                cost->User += part.User;
            }
        }
        KeepBest(pair.Path, path);
        KeepBest(pair.Floor, floor);
    }
    return pair;
}

// The best of `runs` measures of one piece of work.
inline Cost Best(const Work& work, int runs = kRuns)
{
    Cost best{1e300, 1e300};
    for (int run = 0; run < runs; ++run) {
        if (work.Prepare)
            work.Prepare();
        KeepBest(best, Once(work.Run, work.Cpu));
    }
    return best;
}

// One line: the path's and the floor's CPU and wall times (scaled by `scale` into `unit`, per item
// when `scale` divides by the items), the two ratios and the aim.
inline void Report(const char* what, const Pair& pair, const char* aim = "-", double scale = 1, const char* unit = "s")
{
    std::printf("%-36s cpu %9.3f / %9.3f %-2s ratio %6.2f   wall %9.3f / %9.3f ratio %6.2f   (aim %s)\n", what,
                pair.Path.Cpu * scale, pair.Floor.Cpu * scale, unit, pair.CpuRatio(), pair.Path.Wall * scale,
                pair.Floor.Wall * scale, pair.WallRatio(), aim);
}

// The CPU time of `Report`'s line split into its user and system parts, each with its ratio.
inline void ReportApart(const char* what, const Pair& pair)
{
    const auto ratio = [](double path, double floor) { return path / std::max(floor, 1e-9); };
    std::printf("%-36s user %8.3f / %8.3f s ratio %6.2f   system %8.3f / %8.3f s ratio %6.2f\n", what, pair.Path.User,
                pair.Floor.User, ratio(pair.Path.User, pair.Floor.User), pair.Path.System(), pair.Floor.System(),
                ratio(pair.Path.System(), pair.Floor.System()));
}

}  // namespace benchratio
