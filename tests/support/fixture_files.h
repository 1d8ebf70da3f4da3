#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Files the tests read as they are: each suite keeps its own in "fixtures" beside its sources, and those that
// several suites share lie in tests/support/fixtures.
namespace fixture_files {

// Where `name` lies in the fixtures of the suite folder `suite` below tests/ (such as "zelvan_update").
inline QString path(const QString &suite, const QString &name) {
    return QDir::cleanPath(QStringLiteral(ZELVAN_TESTS_DIR) + u'/' + suite + u"/fixtures/"_qs + name);
}

// The fixture's bytes. A missing fixture ends the run: no test means anything without it.
inline QByteArray read(const QString &suite, const QString &name) {
    QFile file(path(suite, name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace fixture_files
