// Path sanitising and unique names: a safe name stays below the save folder and sanitising it again changes
// nothing; the unique name is never one of the taken ones, stays in the same folder, and its file name still
// fits a file system (its " (n)" may take it past the sanitiser's own length limit, which leaves room for
// it).

#include "fuzz_support.h"
#include "zelvan_transfer/core/transfer/path_sanitizer.h"

#include <QSet>

using namespace transfer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const int taken = data[0] % 8;
    QString safe;
    try {
        safe = sanitizeRelativePath(fuzz::text(data + 1, size - 1));
    } catch (const UnsafePathException &) {
        return 0;
    }
    FUZZ_CHECK(!safe.isEmpty() && !safe.startsWith(u'/') && !safe.contains(u'\\'));
    for (const QString &segment : safe.split(u'/'))
        FUZZ_CHECK(!segment.isEmpty() && segment != u"."_qs && segment != u".."_qs);
    FUZZ_CHECK(sanitizeRelativePath(safe) == safe);

    // The name itself and the first candidates after it are taken.
    QSet<QString> seen;
    const QString unique = resolveUniqueFileName(safe, [&](const QString &candidate) {
        if (seen.size() > taken)
            return false;
        seen.insert(candidate);
        return true;
    });
    FUZZ_CHECK(!seen.contains(unique));
    const qsizetype folderEnd = safe.lastIndexOf(u'/') + 1;
    FUZZ_CHECK(unique.left(folderEnd) == safe.left(folderEnd));
    FUZZ_CHECK(unique.mid(folderEnd).toUtf8().size() <= 255 && unique.mid(folderEnd).size() <= 255);
    return 0;
}
