#pragma once

#include "zelvan_ondrix/l10n/app_localizations.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// The interface language of every screen: chosen once at start by the program, English until then.
// View-models read it through `texts()`; QML reads fixed labels through `UiText.t(key)`.
class UiLanguage {
public:
    static const AppLocalizations &texts();
    static void set(const AppLocalizations &texts);
};

// The fixed labels of the screens, by key, in the interface language. Texts that hold a value are
// built by the view-models.
class UiText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool chinese READ chinese CONSTANT)

public:
    bool chinese() const { return UiLanguage::texts().isChinese(); }
    // An unknown key is a programming error: it is logged and shown as the key itself.
    Q_INVOKABLE QString t(const QString &key) const;
    static QString text(QStringView key);
};

} // namespace ondrix::ui
