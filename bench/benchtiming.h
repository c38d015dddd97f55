#pragma once

// The timing of the benchmarks: the best of a few runs, the median of a series, and how a cost
// grows with the data.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace Bench {

// Best of a few runs, in milliseconds, with `prepare` run untimed before each run: for work that
// keeps its answer, so that freeing the last run's answer is not counted in the next run.
inline double bestOf(const std::function<void()> &prepare, const std::function<void()> &work, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Best of a few runs, in milliseconds.
inline double bestOf(const std::function<void()> &work, int runs)
{
    return bestOf([] {}, work, runs);
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The medians of two pieces of work timed in turns, so that a machine busy with something else
// slows both alike: (median of work, median of baseline), in milliseconds. `prepare` runs untimed
// before each piece of work and each baseline, for work whose state (a cache, an open popup) must
// not carry over from one run to the next.
inline QPair<double, double> medianInTurns(int runs, const std::function<void()> &prepare,
                                           const std::function<void()> &work, const std::function<void()> &baseline)
{
    QList<double> a, b;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        a << timer.nsecsElapsed() / 1e6;
        prepare();
        timer.restart();
        baseline();
        b << timer.nsecsElapsed() / 1e6;
    }
    return qMakePair(median(a), median(b));
}

inline QPair<double, double> medianInTurns(int runs, const std::function<void()> &work, const std::function<void()> &baseline)
{
    return medianInTurns(runs, [] {}, work, baseline);
}

// Whether the benchmark runs its paths also at ten times their size (`--growth`): a clinic's data
// grows year by year, and no cost may grow faster than the data. The 10x runs are slow and stay
// out of a plain run.
inline bool growthAsked(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--growth") == 0)
            return true;
    }
    return false;
}

// The line printed under a figure's ratio: its time at ten times the size (`size` names it) over
// its time at the size itself, and the same for its baseline.
inline void printGrowth(const char *size, double ms, double msAtSize, double bareMs, double bareMsAtSize, double goal = 12)
{
    std::printf("  at 10x (%s): %.1f ms, bare %.1f ms; growth %.2f (goal <= %g); the baseline x%.2f\n", size, ms, bareMs,
                ms / msAtSize, goal, bareMs / bareMsAtSize);
}

// The growth at ten times the size that a cost of n log n has over `items` at the size and
// `itemsAtTen` there: a stage that sorts what it handles grows so, a stage that reads it once a
// little less.
inline double nLogNGrowth(double items, double itemsAtTen)
{
    return itemsAtTen * std::log(itemsAtTen) / (items * std::log(items));
}

// The goal of a stage's growth over `items` rows at the size and `itemsAtTen` at ten times it:
// n log n's. A stage that reads its rows once grows about as they do, ten times, and stays a fifth
// or so under it; a quadratic part of a tenth of the stage at the size grows a hundredfold and adds
// about nine, and one of a fiftieth of it adds about two and fails too.
inline double stageGrowthGoal(double items, double itemsAtTen)
{
    return nLogNGrowth(items, itemsAtTen);
}

// The growth of one stage of a figure, printed so that `scripts/bench-growth` holds it to its goal
// as it holds the whole: a quadratic loop in one stage can hide in a whole that another stage
// fills. Below a millisecond a stage's time is mostly the timer's and the scheduler's, so both
// sides count as at least one millisecond.
inline void printStageGrowth(const char *stage, double ms, double msAtSize, double goal)
{
    std::printf("    stage %s: %.1f ms at 10x, %.1f ms; growth %.2f (goal <= %.1f)\n", stage, ms, msAtSize,
                std::max(ms, 1.0) / std::max(msAtSize, 1.0), goal);
}

// Waits for `condition`, looking after each batch of events (a timed wait that slept in steps
// would add up to a step to every figure). A timer wakes the loop so that the time-out holds when
// no event comes.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(20);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace Bench
