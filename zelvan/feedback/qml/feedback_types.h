/*
 * Registers the component's types with QML through empty wrapper structs, so that
 * ZelvanFeedbackConfig and ZelvanPendingImages need no QML macros in their own headers. Being
 * anonymous, they can be read through properties but not created by name.
 */
#pragma once

#include "zelvan/feedback/feedback_config.h"
#include "zelvan/feedback/pending_images.h"
#include "zelvan/strings/feedback_strings.h"
#include "zelvan/strings/ticket_strings.h"

#include <QtQml/qqml.h>

// The feedback component's value types and models, readable from QML.
struct ZelvanFeedbackConfigForeign {
    Q_GADGET
    QML_FOREIGN(ZelvanFeedbackConfig)
    QML_ANONYMOUS
};

struct ZelvanFeedbackStringsForeign {
    Q_GADGET
    QML_FOREIGN(ZelvanFeedbackStrings)
    QML_ANONYMOUS
};

struct ZelvanTicketStringsForeign {
    Q_GADGET
    QML_FOREIGN(ZelvanTicketStrings)
    QML_ANONYMOUS
};

struct ZelvanPendingImagesForeign {
    Q_GADGET
    QML_FOREIGN(ZelvanPendingImages)
    QML_ANONYMOUS
};
