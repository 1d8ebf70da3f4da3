/*
 * Sorts an item into one icon kind by trying rules from top to bottom and stopping at the first
 * match, and maps a kind to its glyph. Picture, film and music share a table whose rules accept
 * either a MIME prefix or a listed extension; the later kinds have checks of their own. Because
 * several rules can fit one item, the order of the checks decides the result.
 */
#include "zelvan_ondrix/ui/common/file_type_icon.h"

#include <QStringList>
#include <array>

namespace ondrix::ui {

namespace {

struct Rule {
    QStringView mimePrefix;
    std::initializer_list<QStringView> extensions;
    FileTypeIcon icon;
};

} // namespace

FileTypeIcon fileTypeIcon(const QString &name, const std::optional<QString> &mime) {
    const QString type = mime ? mime->toLower() : QString();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The last dot counts, so "backup.tar.gz" gives "gz"; a name without a dot gives an empty
    // extension, which is in none of the lists.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    // The MIME rule of a kind wins over its extensions, and the kinds are tried in this order.
    static const std::array rules{
        Rule{u"image/",
             {u"png", u"jpg", u"jpeg", u"gif", u"webp", u"heic", u"bmp", u"svg"},
             FileTypeIcon::picture},
        Rule{u"video/", {u"mp4", u"mov", u"mkv", u"avi", u"webm", u"m4v"}, FileTypeIcon::film},
        Rule{u"audio/", {u"mp3", u"flac", u"aac", u"wav", u"ogg", u"m4a"}, FileTypeIcon::music},
    };
    for (const Rule &rule : rules) {
        // A rule tests both halves before the next one is tried: "clip.webm" typed audio/webm
        // matches the film extensions and does not reach the music rule.
        if (type.startsWith(rule.mimePrefix) ||
            std::find(rule.extensions.begin(), rule.extensions.end(), extension) != rule.extensions.end())
            return rule.icon;
    }
    if (type == u"application/pdf" || extension == u"pdf")
        return FileTypeIcon::pdf;
    static const QStringList archives{u"zip"_qs, u"rar"_qs, u"7z"_qs, u"tar"_qs,
                                      u"gz"_qs,  u"xz"_qs,  u"bz2"_qs};
    // Archives go by extension alone: application/zip on a name without a dot ends as generic.
    if (archives.contains(extension))
        return FileTypeIcon::archive;
    static const QStringList texts{u"txt"_qs,  u"md"_qs,  u"log"_qs, u"json"_qs,
                                   u"yaml"_qs, u"yml"_qs, u"xml"_qs, u"csv"_qs};
    // "page.html" typed text/html stops here as a text document; without a MIME type it goes on to
    // source code.
    if (type.startsWith(u"text/") || texts.contains(extension))
        return FileTypeIcon::textDocument;
    // Kotlin, Java, Swift, C, C++, JavaScript, TypeScript, Python, Rust, Go, shell, web pages, and Dart.
    static const QStringList sources{u"kt"_qs, u"java"_qs, u"swift"_qs, u"c"_qs,   u"cc"_qs,  u"cpp"_qs,
                                     u"h"_qs,  u"hpp"_qs,  u"js"_qs,    u"ts"_qs,  u"py"_qs,  u"rs"_qs,
                                     u"go"_qs, u"sh"_qs,   u"html"_qs,  u"css"_qs, u"dart"_qs};
    if (sources.contains(extension))
        return FileTypeIcon::sourceCode;
    return FileTypeIcon::generic;
}

QString fileTypeGlyph(FileTypeIcon icon) {
    switch (icon) {
    case FileTypeIcon::picture:
        return u"\u25A8"_qs;
    case FileTypeIcon::film:
        return u"\u25B6"_qs;
    case FileTypeIcon::music:
        return u"\u266B"_qs;
    case FileTypeIcon::pdf:
        return u"\u25A4"_qs;
    case FileTypeIcon::archive:
        return u"\u25A6"_qs;
    case FileTypeIcon::textDocument:
        return u"\u2261"_qs;
    case FileTypeIcon::sourceCode:
        return u"\u2328"_qs;
    case FileTypeIcon::generic:
        break;
    }
    return u"\u2750"_qs;
}

} // namespace ondrix::ui
