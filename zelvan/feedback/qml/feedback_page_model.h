#pragma once

#include "zelvan/feedback/feedback_api.h"
#include "zelvan/feedback/feedback_config.h"
#include "zelvan/feedback/pending_images.h"
#include "zelvan/strings/feedback_strings.h"
#include "zelvan/strings/ticket_strings.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <memory>

// What every page of the feedback component holds: its configuration, the install key, the ticket client
// (made on first use), the texts of its language, and the pictures it is about to send.
class ZelvanFeedbackPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ZelvanFeedbackConfig config READ config WRITE setConfig NOTIFY configChanged)
    Q_PROPERTY(QString installKey READ installKey WRITE setInstallKey NOTIFY configChanged)
    Q_PROPERTY(ZelvanFeedbackStrings strings READ strings CONSTANT)
    Q_PROPERTY(ZelvanTicketStrings ticketStrings READ ticketStrings CONSTANT)
    Q_PROPERTY(ZelvanPendingImages *images READ images CONSTANT)

public:
    explicit ZelvanFeedbackPageModel(QObject *parent = nullptr);

    const ZelvanFeedbackConfig &config() const { return m_config; }
    void setConfig(const ZelvanFeedbackConfig &config);
    const QString &installKey() const { return m_installKey; }
    void setInstallKey(const QString &installKey);
    const ZelvanFeedbackStrings &strings() const { return m_strings; }
    const ZelvanTicketStrings &ticketStrings() const { return m_ticketStrings; }
    ZelvanPendingImages *images() { return &m_images; }

    Q_INVOKABLE void removeImage(int row);

Q_SIGNALS:
    void configChanged();
    // A toast for the page to show.
    void toast(const QString &message);

protected:
    std::shared_ptr<ZelvanFeedbackApi> api();
    // Opens the picture dialog and adds what was chosen; `refused` runs when a file was refused. Nothing
    // happens when the page has gone meanwhile.
    void pickImages(std::function<void(ZelvanFeedbackPageModel &)> onRefused);

private:
    const ZelvanFeedbackStrings &m_strings;
    const ZelvanTicketStrings &m_ticketStrings;
    ZelvanFeedbackConfig m_config;
    QString m_installKey;
    std::shared_ptr<ZelvanFeedbackApi> m_api;
    ZelvanPendingImages m_images;
};
