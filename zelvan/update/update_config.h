#pragma once

#include <QMetaType>
#include <QString>

// What the application tells the update component: where the service is, which release to look for, and
// what the about card shows.
struct ZelvanUpdateConfig {
    Q_GADGET
    Q_PROPERTY(QString currentVersion MEMBER currentVersion CONSTANT)
    Q_PROPERTY(QString appName MEMBER appName CONSTANT)
    Q_PROPERTY(QString tagline MEMBER tagline CONSTANT)

public:
    QString baseUrl;
    QString app;            // the application id in release paths
    QString platform;       // the package key looked up in a release manifest
    QString currentVersion; // this build's version, "major.minor.patch"
    int currentVersionCode = 0;
    QString appName;
    QString tagline;
};
Q_DECLARE_METATYPE(ZelvanUpdateConfig)
