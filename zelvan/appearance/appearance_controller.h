#pragma once

#include "vekton_ui/core/color/appearance.h"
#include "zelvan/storage/serial_queue.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

enum class ZelvanThemeMode { system, light, dark };

// The user's look and feel for the whole application, loaded once from "appearance.json" through a read
// callback and written back whole through a write callback after every accepted change. Listeners hear of a
// change (the `changed` signal) before its write starts; writes run one after another in the order of the
// changes, each with the text of its own change.
class ZelvanAppearanceController : public QObject {
    Q_OBJECT
    Q_PROPERTY(double fontScale READ fontScale NOTIFY changed)
    Q_PROPERTY(bool boldText READ boldText NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)

public:
    // Yields the stored text, or none when there is no file.
    using Read = std::function<QCoro::Task<std::optional<QString>>()>;
    using Write = std::function<QCoro::Task<>(QString)>;

    static constexpr int maxFontStep = 7;

    // Never fails on account of the stored content: a missing, unreadable or malformed file, and each value
    // of the wrong kind, give the defaults. Writes nothing and notifies nobody.
    static QCoro::Task<std::unique_ptr<ZelvanAppearanceController>> load(QColor seed, Read read, Write write);

    const VekAppearance &appearance() const { return m_appearance; }
    ZelvanThemeMode themeMode() const { return m_themeMode; }
    // "system", "zh" or "en", as read at load; no screen changes it.
    const QString &localeCode() const { return m_localeCode; }
    // None for "system".
    std::optional<QLocale> locale() const;
    // The language of the screens, "zh" or "en": the stored one, else the first of the system's preferred
    // locales that is Chinese (any script or region) or English, else English.
    QString language(const QStringList &preferredLocales = QLocale::system().uiLanguages()) const;
    int fontStep() const { return m_fontStep; }
    // 0.875 + 0.125 × step; the system's own text scale is not applied on top.
    double fontScale() const { return 0.875 + 0.125 * m_fontStep; }
    bool boldText() const { return m_boldText; }
    bool reduceMotion() const { return m_reduceMotion; }

    // The compact JSON text that a write stores.
    QString toJsonText() const;

    // Each completes once its own write has finished, at once when nothing changed; a failed write fails the
    // result and leaves the new value in place.
    QCoro::Task<> apply(VekAppearance value);
    QCoro::Task<> setMode(ZelvanThemeMode mode);
    QCoro::Task<> setFontStep(int step);
    QCoro::Task<> setBoldText(bool value);
    QCoro::Task<> setReduceMotion(bool value);

Q_SIGNALS:
    void changed();

private:
    ZelvanAppearanceController(const QColor &seed, Write write);

    template <typename T>
    QCoro::Task<> change(T &field, T value);

    Write m_write;
    VekAppearance m_appearance;
    ZelvanThemeMode m_themeMode = ZelvanThemeMode::system;
    QString m_localeCode = u"system"_qs;
    int m_fontStep = 1;
    bool m_boldText = false;
    bool m_reduceMotion = false;
    ZelvanSerialQueue m_writes;
};
