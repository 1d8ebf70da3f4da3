#pragma once

#include <QStringList>

// `lan_bench header-flood --port N [--tls] [--bytes N] [--piece N] [--path PATH]`: sends one GET request to
// 127.0.0.1:N whose header holds BYTES (32 MiB) of small "X-A: b" fields, in one stream or in pieces of
// PIECE bytes that each wait until the one before has left, and prints one JSON line {"status", "sentBytes",
// "seconds"}: the answer's status (0 when none came) and how much of the header went out before it.
int runHeaderFloodCommand(const QStringList &arguments);
