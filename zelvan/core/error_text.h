#pragma once

#include <QString>
#include <exception>

// What a caught error says, for a debug log: its what(), or that it was no std::exception.
inline QString zelvanErrorText(const std::exception_ptr &error) {
    if (!error)
        return u"no error"_qs;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_qs;
    }
}
