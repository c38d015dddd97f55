#pragma once

// The timing of the benchmarks: the best of a few runs, and the median of a series.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>

namespace Bench {

// Best of a few runs, in milliseconds.
inline double bestOf(const std::function<void()> &work, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace Bench
