#include "zelvan_ondrix/l10n/peer_text.h"

#include <algorithm>
#include <string>

namespace ondrix {

namespace {

constexpr char32_t firstStrongIsolate = 0x2068;
constexpr char32_t popDirectionalIsolate = 0x2069;

bool movesDirection(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool opensIsolate(char32_t c) {
    const QChar::Direction direction = QChar::direction(c);
    return direction == QChar::DirLRI || direction == QChar::DirRLI || direction == QChar::DirFSI;
}

} // namespace

QString peerText(const QString &text) {
    const std::u32string characters = text.toStdU32String();
    if (std::none_of(characters.cbegin(), characters.cend(), movesDirection))
        return text;
    // A closing mark of the text's own that closes nothing would close the wrapper early, and one the text
    // leaves open would take the wrapper's: the first is left out, the second is closed here.
    std::u32string isolated(1, firstStrongIsolate);
    int open = 0;
    for (const char32_t c : characters) {
        if (opensIsolate(c))
            ++open;
        if (c == popDirectionalIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        isolated += c;
    }
    isolated.append(std::size_t(open) + 1, popDirectionalIsolate);
    return QString::fromStdU32String(isolated);
}

} // namespace ondrix
