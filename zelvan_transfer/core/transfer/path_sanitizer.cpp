/*
 * Checks proposed relative paths and finds unused names for them. A path is first checked as a
 * whole, then split, and each segment is trimmed and tested before the pieces are joined again;
 * the first broken rule throws. The search for a unique name leaves the folder part alone and
 * numbers the last segment, asking a callback whether a candidate exists. The Windows naming rules
 * apply on all platforms, while the byte limit is left out on Windows.
 */
#include "zelvan_transfer/core/transfer/path_sanitizer.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>

namespace transfer {

namespace {

constexpr qsizetype kMaxPathLength = 4096;
constexpr qsizetype kMaxSegments = 16;
// Counted in UTF-16 units, like the path length; the byte limit below is a separate test.
constexpr qsizetype kMaxSegmentLength = 200;
#ifndef Q_OS_WIN
// Linux limits a file name to 255 bytes; the margin leaves room for the " (n)" that a unique name adds.
constexpr qsizetype kMaxSegmentUtf8Bytes = 240;
#endif
constexpr int kMaxUniqueSuffix = 9999;

[[noreturn]] void refuse(const QString &message) {
    throw UnsafePathException(message);
}

bool isControl(QChar c) {
    return c.unicode() < 32 || c.unicode() == 127;
}

// Unicode White_Space and U+FEFF, less the control characters that are refused before trimming.
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    switch (u) {
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool holdsWindowsForbidden(const QString &segment) {
    for (const QChar c : segment) {
        switch (c.unicode()) {
        case u'<':
        case u'>':
        case u':':
        case u'"':
        case u'|':
        case u'?':
        case u'*':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isReservedDeviceName(const QString &segment) {
    static const std::array<QString, 4> plain{u"CON"_qs, u"PRN"_qs, u"AUX"_qs, u"NUL"_qs};
    // The part before the first dot decides, in any case: "nul.txt" and "con.tar.gz" are refused,
    // "console.txt" is not.
    const QString name = segment.section(u'.', 0, 0).toUpper();
    if (std::find(plain.begin(), plain.end(), name) != plain.end())
        return true;
    // Digits 1 to 9 only, so "COM1.log" is refused while "COM0" and "COM10" pass.
    return name.size() == 4 && (name.startsWith(u"COM"_qs) || name.startsWith(u"LPT"_qs)) &&
           name.at(3) >= u'1' && name.at(3) <= u'9';
}

QString trimTrailingDotsAndBlanks(const QString &segment) {
    qsizetype end = segment.size();
    while (end > 0 && (segment.at(end - 1) == u'.' || isBlank(segment.at(end - 1))))
        --end;
    return segment.left(end);
}

QString sanitizeSegment(const QString &proposed) {
    // Trimming comes first so that the later tests see the name that will be used. It also empties
    // "." and "..", which the next test then refuses together with the empty segments of "a//b" or
    // "a/".
    const QString segment = trimTrailingDotsAndBlanks(proposed);
    if (segment.isEmpty())
        refuse(u"unsafe or empty path segment"_qs);
    if (segment.size() > kMaxSegmentLength)
        refuse(u"path segment exceeds limit"_qs);
#ifndef Q_OS_WIN
    // A hundred characters of three bytes each pass the length test above but make 300 bytes and
    // fail here.
    if (segment.toUtf8().size() > kMaxSegmentUtf8Bytes)
        refuse(u"path segment exceeds limit"_qs);
#endif
    if (holdsWindowsForbidden(segment))
        refuse(u"windows-forbidden character"_qs);
    if (isReservedDeviceName(segment))
        refuse(u"reserved device name"_qs);
    return segment;
}

} // namespace

// The second initialiser calls toString(), which reads m_message, so m_message must stay declared
// before m_what. Keeping the bytes as a member keeps the pointer from what() valid while the
// exception lives.
UnsafePathException::UnsafePathException(QString message)
    : m_message(std::move(message))
    , m_what(toString().toUtf8()) {}

QString UnsafePathException::toString() const {
    return u"UnsafePathException: "_qs + m_message;
}

QString sanitizeRelativePath(const QString &path) {
    if (path.isEmpty() || path.size() > kMaxPathLength)
        refuse(u"empty or overlong path"_qs);
    if (std::any_of(path.begin(), path.end(), isControl))
        refuse(u"control characters are not allowed"_qs);
    QString normalised = path;
    // Done before the tests for absolute paths and the split, so "..\x" falls into two segments on
    // Linux too and a leading backslash counts as absolute.
    normalised.replace(u'\\', u'/');
    if (normalised.startsWith(u'/'))
        refuse(u"absolute paths are not allowed"_qs);
    if (normalised.size() >= 2 && isAsciiLetter(normalised.at(0)) && normalised.at(1) == u':')
        refuse(u"drive prefixes are not allowed"_qs);
    const QStringList segments = normalised.split(u'/');
    if (segments.size() > kMaxSegments)
        refuse(u"path depth exceeds limit"_qs);
    QStringList kept;
    kept.reserve(segments.size());
    for (const QString &segment : segments)
        kept << sanitizeSegment(segment);
    return kept.join(u'/');
}

QString resolveUniqueFileName(const QString &name, const std::function<bool(const QString &)> &exists) {
    if (!exists(name))
        return name;
    const qsizetype slash = name.lastIndexOf(u'/');
    // Without a slash the index is -1, which makes the prefix empty and the base the whole name.
    const QString prefix = name.left(slash + 1);
    const QString base = name.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    // A dot at position 0 (".profile") starts no extension; ".settings.json" still has ".json".
    const QString stem = dot > 0 ? base.left(dot) : base;
    // Only the last extension is kept apart: "docs/a.tar.gz" becomes "docs/a.tar (1).gz".
    const QString extension = dot > 0 ? base.mid(dot) : QString();
    // The longest suffix, " (9999)", adds 7 bytes and fits the 15 left between the 240-byte
    // segment limit and Linux's 255.
    for (int n = 1; n <= kMaxUniqueSuffix; ++n) {
        const QString candidate = prefix + stem + u" ("_qs + QString::number(n) + u')' + extension;
        if (!exists(candidate))
            return candidate;
    }
    refuse(u"unable to resolve unique file name"_qs);
}

bool isEntryTaken(const QString &folder, const QString &relativePath) {
    const QFileInfo entry(QDir(folder).filePath(relativePath));
    // exists() follows a link and is false when its target is missing, so the link itself needs
    // the second test.
    return entry.exists() || entry.isSymLink();
}

} // namespace transfer
