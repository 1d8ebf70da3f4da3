#pragma once

#include "zelvan/core/app_context.h"
#include "zelvan/core/secure_store.h"
#include "zelvan/feedback/images_dialog.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>

// What the application hands the feedback component.
struct ZelvanFeedbackConfig {
    Q_GADGET

public:
    QString baseUrl;
    // Yields the application's identity for a new ticket; asked once by each feedback form.
    std::function<QCoro::Task<ZelvanAppContext>()> appContext;
    // Holds the install key; not owned, and must outlive every page of the component.
    ZelvanSecureStore *store = nullptr;
    // Optional: where pictures are picked; the desktop's dialog when none is given.
    std::shared_ptr<ZelvanImagesDialog> imagesDialog;
};
Q_DECLARE_METATYPE(ZelvanFeedbackConfig)
