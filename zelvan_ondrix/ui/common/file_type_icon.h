#pragma once

#include <QString>
#include <optional>

namespace ondrix::ui {

enum class FileTypeIcon { picture, film, music, pdf, archive, textDocument, sourceCode, generic };

// The icon of an item by its MIME type (compared lower-cased) and its name's last extension.
FileTypeIcon fileTypeIcon(const QString &name, const std::optional<QString> &mime);
// The glyph the screens draw for an icon.
QString fileTypeGlyph(FileTypeIcon icon);

} // namespace ondrix::ui
