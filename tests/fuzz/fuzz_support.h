#pragma once

// What the fuzz targets share: the application object some of the code needs, the input as text, and a
// check that stops the run with a message when an invariant does not hold.

#include "zelvan_transfer/core/protocol/json_value.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

inline QByteArrayView bytes(const std::uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), qsizetype(size)};
}

inline QString text(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView view = bytes(data, size);
    return transfer::textFromUtf8(std::string_view(view.data(), std::size_t(view.size())));
}

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #condition);         \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

} // namespace fuzz
