#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// The head of an HTTP message as it came over the wire, up to the empty line: its first line (request or
// status line) and its fields, names in lower case.
struct HttpHead {
    QByteArray firstLine;
    QHash<QByteArray, QByteArray> fields;

    static HttpHead parse(const QByteArray &head) {
        HttpHead parsed;
        QList<QByteArray> lines = head.split('\n');
        parsed.firstLine = lines.takeFirst().trimmed();
        for (const QByteArray &line : std::as_const(lines)) {
            const qsizetype colon = line.indexOf(':');
            parsed.fields.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        return parsed;
    }
};
