#pragma once

#include "zelvan/strings/update_strings.h"
#include "zelvan/update/release.h"
#include "zelvan/update/update_config.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>
#include <memory>
#include <optional>

class ZelvanUpdateApi;

struct ZelvanUpdateConfigForeign {
    Q_GADGET
    QML_FOREIGN(ZelvanUpdateConfig)
    QML_ANONYMOUS
};

struct ZelvanUpdateStringsForeign {
    Q_GADGET
    QML_FOREIGN(ZelvanUpdateStrings)
    QML_ANONYMOUS
};

// The state of the "About & Updates" page: a check starts when the page is made, and again by retry
// after a failure. A page that goes away drops the answer of its check.
class ZelvanUpdatePageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ZelvanUpdateConfig config READ config WRITE setConfig NOTIFY configChanged)
    Q_PROPERTY(ZelvanUpdateStrings strings READ strings CONSTANT)
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString currentVersionLabel READ currentVersionLabel NOTIFY configChanged)
    // "v" and the newer release's version; empty while none is known.
    Q_PROPERTY(QString releaseTag READ releaseTag NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QString details READ details NOTIFY changed)

public:
    enum class Stage { Checking, Latest, Available, Failed };
    Q_ENUM(Stage)

    explicit ZelvanUpdatePageModel(QObject *parent = nullptr);
    ~ZelvanUpdatePageModel() override;

    const ZelvanUpdateConfig &config() const { return m_config; }
    void setConfig(const ZelvanUpdateConfig &config);
    const ZelvanUpdateStrings &strings() const { return m_strings; }
    Stage stage() const { return m_stage; }
    const QString &error() const { return m_error; }
    QString currentVersionLabel() const;
    QString releaseTag() const;
    QString notes() const;
    QString details() const;

    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void configChanged();
    void changed();

private:
    void check();

    const ZelvanUpdateStrings &m_strings;
    ZelvanUpdateConfig m_config;
    std::shared_ptr<ZelvanUpdateApi> m_api;
    Stage m_stage = Stage::Checking;
    QString m_error;
    std::optional<ZelvanRelease> m_release;
};
