#pragma once

#include <QStringList>

// `lan_bench serve --data DIR --save DIR [--port N] [--pin PIN] [--accept all|none]`: loads or creates the
// TLS identity in DIR/tls, runs the receiving server (preferred port N, default 53317) that accepts every
// request (all) or refuses every one (none), prints {"port":P,"fingerprint":"<64 hex>"} once listening and
// then one JSON line per session snapshot. Returns 0 when stopped by a signal.
int runServeCommand(const QStringList &arguments);
