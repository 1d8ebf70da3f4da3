#pragma once

#include "zelvan/feedback/feedback_config.h"
#include "zelvan/strings/ticket_strings.h"

#include <QJSValue>
#include <QObject>
#include <QtQml/qqml.h>

// What the feedback component's entry needs from C++: the install key and the texts of the settings row.
class ZelvanFeedbackEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ZelvanTicketStrings ticketStrings READ ticketStrings CONSTANT)

public:
    const ZelvanTicketStrings &ticketStrings() const { return ZelvanTicketStrings::of(); }

    // Calls done(key) once the key store has the installation's key. A store failure calls nothing, and so
    // leaves the user where the tap was.
    Q_INVOKABLE void installKey(const ZelvanFeedbackConfig &config, const QJSValue &done);
};
