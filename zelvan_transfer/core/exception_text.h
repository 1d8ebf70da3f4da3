#pragma once

#include <QString>
#include <exception>

namespace transfer {

// What the exception being handled says, for a debug log or an error text; call it inside a catch block.
inline QString currentExceptionText() {
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"an exception of unknown type"_qs;
    }
}

} // namespace transfer
