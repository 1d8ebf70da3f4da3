/*
 * Keeps one failure count for the whole process and turns it into the exit code. CHECK and
 * CHECK_EQUAL hand their outcome to report, which prints and counts only failures and then
 * returns, so a test runs on after a failed check. checkSummary reads the count, so it has to be
 * called after the last check.
 */
#pragma once

// The checks of the Windows test programs, which run under Wine without a test framework: each failed
// check prints where and what, and the program's exit code says whether any failed.

#include <cstdio>
#include <string>
#include <string_view>

inline int failedChecks = 0;

inline std::string printable(std::string_view bytes) {
    constexpr size_t shown = 120;
    std::string text;
    for (const char c : bytes.substr(0, shown)) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first comparison, so
        // they are escaped like control bytes.
        if (c >= 0x20 && c < 0x7f) {
            text += c;
        } else {
            char escaped[8];
            // Without the cast a negative char would be sign-extended and 0xff would print as
            // ffffffff; with it the text is \xff, five bytes with the terminator.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            text += escaped;
        }
    }
    if (bytes.size() > shown)
        text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return '"' + text + '"';
}
inline std::string printable(long long value) {
    return std::to_string(value);
}

inline void report(bool passed, const char *file, int line, const std::string &what) {
    if (passed)
        return;
    ++failedChecks;
    std::fprintf(stderr, "%s:%d: FAILED: %s\n", file, line, what.c_str());
    std::fflush(stderr);
}

#define CHECK(condition) report((condition), __FILE__, __LINE__, #condition)
// Each operand is bound once, so an expression with side effects runs a single time. Both types
// need a printable overload; wide strings have none and are compared through CHECK.
#define CHECK_EQUAL(actual, expected)                                                                        \
    do {                                                                                                     \
        const auto &actualValue = (actual);                                                                  \
        const auto &expectedValue = (expected);                                                              \
        report(actualValue == expectedValue, __FILE__, __LINE__,                                             \
               std::string(#actual) + " is " + printable(actualValue) + ", expected " +                      \
                   printable(expectedValue));                                                                \
    } while (false)

// The program's exit code, after a summary line.
inline int checkSummary(const char *program) {
    if (failedChecks == 0)
        std::printf("%s: all checks passed\n", program);
    else
        std::fprintf(stderr, "%s: %d checks failed\n", program, failedChecks);
    return failedChecks == 0 ? 0 : 1;
}
