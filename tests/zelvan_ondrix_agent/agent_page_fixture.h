#pragma once

#include "tests/support/test_files.h"
#include "tests/vekton_ui/qml_harness.h"
#include "zelvan_ondrix/agent/agent_settings_loader.h"

#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zelvan_AgentPlugin)
Q_IMPORT_QML_PLUGIN(ZelvanOndrix_AgentPlugin)

// A documents folder of its own holding "agent_settings.json", from which every loader made while the
// fixture lives loads its control.
class AgentPageFixture {
public:
    explicit AgentPageFixture(const QByteArray &settings) {
        test_files::write(path(), settings);
        ondrix::AgentSettingsLoader::setLoad(
            [folder = m_documents.path()] { return ondrix::ZelvanOndrixAgentControl::load(folder); });
    }
    ~AgentPageFixture() {
        ondrix::AgentSettingsLoader::setLoad([] { return ondrix::ZelvanOndrixAgentControl::load(); });
    }

    QString path() const { return m_documents.filePath(u"agent_settings.json"_qs); }
    QByteArray content() const { return test_files::read(path()); }

    // The loader page in a window of `size`.
    static bool show(QmlHarness &harness, const QString &language, QSize size = QSize(480, 1400)) {
        return harness.load(
            u"AgentSettingsLoaderPage { anchors.fill: parent; language: \"%1\" }"_qs.arg(language), size,
            u"import ZelvanOndrix.Agent\n"_qs);
    }

private:
    QTemporaryDir m_documents;
};
