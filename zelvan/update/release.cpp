/*
 * Turns a release manifest into a ZelvanRelease and compares version numbers. parse() checks the
 * version, the platform entry and the file name before it builds an address from them, and gives
 * no release as soon as one of these is wrong. Sizes and notes are optional: bad values there
 * become 0 or an empty text instead of rejecting the release. Notes stay a list in manifest order
 * because notesFor() takes the first match.
 */
#include "zelvan/update/release.h"

#include "zelvan/core/json_fields.h"

#include <QRegularExpression>
#include <array>

namespace {

using Json = nlohmann::ordered_json;

std::optional<std::array<int, 3>> versionParts(const QString &version) {
    // Five digits at most per part keep toInt() within range. "1.10.0" matches, while "1.02.0",
    // "1.2" and "v1.2.0" do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        uR"((0|[1-9][0-9]{0,4})\.(0|[1-9][0-9]{0,4})\.(0|[1-9][0-9]{0,4}))"_qs));
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    return std::array{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

// A number cut to an integer, else a text that parses as one, else 0.
qint64 sizeMember(const Json &entry, const char *key) {
    const auto it = entry.find(key);
    if (it == entry.end())
        return 0;
    if (const auto number = zelvanJsonInteger(*it))
        return *number;
    return it->is_string() ? zelvanParseInteger(zelvanJsonText(*it).value_or(QString())).value_or(0) : 0;
}

// A bare file name: no folder separator and not one of the folder names "." and "..".
bool isFileName(const QString &file) {
    return !file.contains(u'/') && !file.contains(u'\\') && file != u"." && file != u"..";
}

QList<QPair<QString, QString>> localeNotes(const Json &manifest) {
    QList<QPair<QString, QString>> notes;
    const auto it = manifest.find("notes_locales");
    if (it == manifest.end() || !it->is_object())
        return notes;
    // A value that yields no text is kept as an empty entry, which makes notesFor() fall back to
    // the default notes for that key.
    for (const auto &[code, text] : it->items())
        notes.append({QString::fromStdString(code), zelvanJsonText(text).value_or(QString())});
    return notes;
}

// "pt-BR" gives "pt", and a code without a hyphen comes back whole.
QString languagePart(const QString &code) {
    return code.section(u'-', 0, 0);
}

} // namespace

bool zelvanValidVersion(const QString &version) {
    return versionParts(version).has_value();
}

bool zelvanIsNewer(const QString &version, const QString &currentVersion) {
    const auto offered = versionParts(version);
    const auto current = versionParts(currentVersion);
    // Arrays compare from the first part on, as numbers: 1.10.0 is newer than 1.9.9 because 10 > 9
    // decides before the last part is looked at. Equal versions are not newer.
    return offered && current && *offered > *current;
}

std::optional<ZelvanRelease> ZelvanRelease::parse(const Json &json, const QString &baseUrl,
                                                  const QString &app, const QString &platform) {
    if (!json.is_object())
        return std::nullopt;
    Fields fields;
    fields.app = app;
    fields.version = zelvanJsonTextMember(json, "version");
    if (!zelvanValidVersion(fields.version))
        return std::nullopt;
    const auto platforms = json.find("platforms");
    if (platforms == json.end() || !platforms->is_object())
        return std::nullopt;
    const auto entry = platforms->find(platform.toStdString());
    if (entry == platforms->end() || !entry->is_object())
        return std::nullopt;
    fields.file = zelvanJsonTextMember(*entry, "file");
    // A missing file name passes this test as an empty text; the check after the address decides
    // whether that is acceptable.
    if (!isFileName(fields.file))
        return std::nullopt;
    fields.url = zelvanJsonTextMember(*entry, "url");
    const bool absolute = fields.url.startsWith(u"https://") || fields.url.startsWith(u"http://");
    if (fields.file.isEmpty() && !absolute)
        return std::nullopt;
    fields.notesLocales = localeNotes(json);
    fields.notes = zelvanJsonTextMember(json, "notes");
    fields.pubDate = zelvanJsonTextMember(json, "pub_date");
    // Any address that is not absolute is replaced, not completed. Slashes at the end of the base
    // are cut first, so that app "demo", version "1.2.3" and file "a.zip" add exactly
    // "/releases/demo/1.2.3/a.zip".
    if (!absolute) {
        fields.url = QString(baseUrl).remove(QRegularExpression(u"/+$"_qs)) + u"/releases/"_qs + app + u'/' +
                     fields.version + u'/' + fields.file;
    }
    fields.size = sizeMember(*entry, "size");
    fields.sha256 = zelvanJsonTextMember(*entry, "sha256").toLower();
    fields.versionCode = sizeMember(*entry, "version_code");
    return ZelvanRelease(std::move(fields));
}

QString ZelvanRelease::notesFor(const QString &code) const {
    std::optional<QString> found;
    for (const auto &[key, text] : m_fields.notesLocales) {
        if (key == code) {
            found = text;
            break;
        }
    }
    // With keys "en" and "pt-BR", the code "pt" has no exact match and takes the "pt-BR" text
    // here. An exact match with an empty text skips this search and ends at the default notes.
    if (!found) {
        const QString language = languagePart(code);
        for (const auto &[key, text] : m_fields.notesLocales) {
            if (languagePart(key) == language) {
                found = text;
                break;
            }
        }
    }
    return found && !found->isEmpty() ? *found : m_fields.notes;
}
