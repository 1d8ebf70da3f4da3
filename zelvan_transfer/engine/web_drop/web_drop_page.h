#pragma once

#include "zelvan_transfer/core/models/transfer_settings.h"

#include <QByteArray>
#include <QString>

namespace transfer {

// The Web Drop page for one server: the fixed template with the heading for `mode` and `alias`, the product
// texts, and the mode and link token handed to the page's script.
QByteArray renderWebDropPage(WebDropMode mode, const QString &alias, const QString &token);

// Replaces & < > " and ' by their entities, so any text can stand in an element or an attribute.
QString escapeHtml(const QString &text);

} // namespace transfer
