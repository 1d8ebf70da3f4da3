/*
 * Builds the short details line of a release, leaving out a date or size that is not known.
 */
#include "zelvan/update/release_details.h"

#include <QStringList>

QString zelvanFormatSize(qint64 bytes) {
    if (bytes <= 0)
        return u"0 B"_qs;
    static const std::array<QString, 4> units{u"B"_qs, u"KB"_qs, u"MB"_qs, u"GB"_qs};
    double value = double(bytes);
    std::size_t divisions = 0;
    // Stopping after three divisions keeps the index inside the four units, so 5 TB shows as "5120
    // GB".
    while (value >= 1024 && divisions < 3) {
        value /= 1024;
        ++divisions;
    }
    // 1536 bytes become 1.5 and show as "1.5 KB"; 153600 become 150 and show as "150 KB".
    const int decimals = divisions == 0 || value >= 100 ? 0 : 1;
    return QString::number(value, 'f', decimals) + u' ' + units[divisions];
}

QString zelvanReleaseDetails(const ZelvanRelease &release, const ZelvanUpdateStrings &strings) {
    QStringList parts;
    if (release.pubDate().size() >= 10)
        parts << release.pubDate().left(10);
    if (release.size() > 0)
        parts << strings.size + u' ' + zelvanFormatSize(release.size());
    return parts.join(u"  ·  "_qs);
}
