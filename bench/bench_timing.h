#pragma once

#include <QElapsedTimer>

// The mean wall time of one call of step(i), for i from 0 to rounds - 1, in milliseconds.
template <typename Step>
double millisecondsPer(int rounds, Step step) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        step(i);
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}
