#pragma once

#include <QStringList>

// `lan_bench send --to HOST:PORT --fingerprint FP [--pin PIN] PATH...`: sends the files (a folder with
// its contents) to a receiver and prints one JSON line {"status", "bytes", "seconds", "error"}; exits 0
// only when the send completed.
int runSendCommand(const QStringList &arguments);

// `lan_bench loop [--size BYTES] [--files N] [--targets K]`: starts K receivers in this process, each on a
// thread of its own as if on its own machine, sends N fresh files of BYTES each to all of them over
// 127.0.0.1, checks every received byte and prints one JSON line of figures.
int runLoopCommand(const QStringList &arguments);
