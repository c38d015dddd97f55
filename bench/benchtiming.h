#pragma once

// The timing of the benchmarks: the best of a few runs, and the median of a series.

#include <QElapsedTimer>
#include <QList>
#include <QPair>

#include <algorithm>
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

} // namespace Bench
