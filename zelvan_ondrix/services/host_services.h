#pragma once

#include "zelvan/storage/atomic_json_file.h"
#include "zelvan/storage/serial_queue.h"
#include "zelvan_ondrix/services/appearance_storage.h"
#include "zelvan_ondrix/services/file_secure_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace ondrix {

// "HOME", else "USERPROFILE", else ".".
QString homeDir();

// Everything the application keeps on disk: the data folder, the default save folder, the settings and
// history files with their serial queues, the appearance file and the key store. Made once before any view
// and kept for the whole run. Paths are joined with "/" and never normalised.
class HostServices {
public:
    // Touches no disk: folders come into being with the first file written below them.
    static QCoro::Task<std::unique_ptr<HostServices>> load();

    // The maker's service address for the feedback and update calls: the environment variable
    // ZELVAN_SERVICE_URL when set, else the build's ZELVAN_SERVICE_URL option (empty unless configured, and
    // an empty address makes every call fail as "network" without any traffic).
    static QString serviceBaseUrl();

    HostServices(const HostServices &) = delete;
    HostServices &operator=(const HostServices &) = delete;

    const QString &dataDir() const { return m_dataDir; }
    // The receive folder while the save-folder setting is empty.
    const QString &defaultSaveDir() const { return m_defaultSaveDir; }
    ZelvanAtomicJsonFile &settingsFile() { return m_settingsFile; }
    ZelvanAtomicJsonFile &historyFile() { return m_historyFile; }
    // The coordinator runs every settings write, and every history write, as a job of these queues.
    ZelvanSerialQueue &settingsQueue() { return m_settingsQueue; }
    ZelvanSerialQueue &historyQueue() { return m_historyQueue; }
    const AppearanceStorage &appearanceStorage() const { return m_appearanceStorage; }
    FileSecureStore &secureStore() { return m_secureStore; }

private:
    HostServices(const QString &dataDir, const QString &defaultSaveDir);

    QString m_dataDir;
    QString m_defaultSaveDir;
    ZelvanAtomicJsonFile m_settingsFile;
    ZelvanAtomicJsonFile m_historyFile;
    ZelvanSerialQueue m_settingsQueue;
    ZelvanSerialQueue m_historyQueue;
    AppearanceStorage m_appearanceStorage;
    FileSecureStore m_secureStore;
};

} // namespace ondrix
