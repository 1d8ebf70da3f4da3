#pragma once

#include "vekton_ui/core/appearance/appearance_labels.h"
#include "vekton_ui/core/appearance/color_picker.h"
#include "vekton_ui/core/color/appearance.h"
#include "vekton_ui/core/tokens/tokens.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QtQml/qqml.h>

// An appearance as QML holds it: read field by field, and changed only by making a new value with one
// field different, as the section hands it to its host.
class VekAppearanceValue {
    Q_GADGET
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    // Invalid when there is no bubble colour.
    Q_PROPERTY(QColor bubble READ bubble CONSTANT)
    Q_PROPERTY(bool hasBubble READ hasBubble CONSTANT)
    Q_PROPERTY(bool highContrast READ highContrast CONSTANT)
    Q_PROPERTY(bool pureBlack READ pureBlack CONSTANT)
    Q_PROPERTY(int colorVision READ colorVision CONSTANT)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency CONSTANT)
    Q_PROPERTY(int ambiance READ ambiance CONSTANT)

public:
    VekAppearanceValue()
        : m_value(VekAppearance::defaults()) {}
    explicit VekAppearanceValue(VekAppearance value)
        : m_value(std::move(value)) {}

    const VekAppearance &value() const { return m_value; }
    QColor seed() const { return m_value.seed(); }
    QColor bubble() const { return m_value.bubble().value_or(QColor()); }
    bool hasBubble() const { return m_value.bubble().has_value(); }
    bool highContrast() const { return m_value.highContrast(); }
    bool pureBlack() const { return m_value.pureBlack(); }
    int colorVision() const { return static_cast<int>(m_value.colorVision()); }
    bool reduceTransparency() const { return m_value.reduceTransparency(); }
    int ambiance() const { return static_cast<int>(m_value.ambiance()); }

    Q_INVOKABLE VekAppearanceValue withSeed(const QColor &seed) const;
    Q_INVOKABLE VekAppearanceValue withBubble(const QColor &bubble) const;
    Q_INVOKABLE VekAppearanceValue withoutBubble() const;
    Q_INVOKABLE VekAppearanceValue withHighContrast(bool on) const;
    Q_INVOKABLE VekAppearanceValue withPureBlack(bool on) const;
    // Out-of-range members are clamped to the enumeration.
    Q_INVOKABLE VekAppearanceValue withColorVision(int member) const;
    Q_INVOKABLE VekAppearanceValue withReduceTransparency(bool on) const;
    // The nearest member to a slider position, clamped to the enumeration.
    Q_INVOKABLE VekAppearanceValue withAmbiance(double position) const;

    friend bool operator==(const VekAppearanceValue &a, const VekAppearanceValue &b) {
        return a.m_value == b.m_value;
    }

private:
    VekAppearanceValue changed(const VekAppearance::Changes &changes) const;

    VekAppearance m_value;
};

Q_DECLARE_METATYPE(VekAppearanceValue)

struct VekAppearanceValueForeign {
    Q_GADGET
    QML_FOREIGN(VekAppearanceValue)
    QML_ANONYMOUS
};

struct VekAppearanceLabelsForeign {
    Q_GADGET
    QML_FOREIGN(VekAppearanceLabels)
    QML_ANONYMOUS
};

struct VekColorPickerLabelsForeign {
    Q_GADGET
    QML_FOREIGN(VekColorPickerLabels)
    QML_ANONYMOUS
};

// The theme modes the section offers, in the order of its cards.
class VekThemeMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")

public:
    enum Mode { System, Light, Dark };
    Q_ENUM(Mode)
};

// The appearance section's rules for QML.
class VekAppearanceRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The Chinese texts for a Chinese locale name, else the English ones; an empty name stands for the
    // default locale.
    Q_INVOKABLE VekAppearanceLabels labels(const QString &localeName) const;
    Q_INVOKABLE VekAppearanceValue defaultAppearance() const { return {}; }
    // The appearance arguments are variants: QML hands an unset value over as garbage when the parameter is
    // the gadget itself. Anything that is no appearance counts as the default one.
    // Resolved for one brightness whatever the theme on screen is (the mode cards show both).
    Q_INVOKABLE VekTokens tokens(const QVariant &appearance, bool dark) const;
    // The readable bubble colour, invalid without one.
    Q_INVOKABLE QColor bubbleAccent(const QVariant &appearance, bool dark) const;
    Q_INVOKABLE QString fontRowValue(int step, const QString &standard) const;
    // {value, increased, decreased} as the font-size control announces them.
    Q_INVOKABLE QVariantMap fontStepTexts(int step, const QString &standard) const;
};

// The palette swatches and the custom swatch, in display order. Rows stay put when the appearance changes;
// only their data changes, so a swatch keeps its keyboard focus.
class VekSwatchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VekAppearanceValue appearance READ appearance WRITE setAppearance NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap names READ names WRITE setNames NOTIFY inputsChanged)
    Q_PROPERTY(QString customLabel READ customLabel WRITE setCustomLabel NOTIFY inputsChanged)

public:
    // key: "indigo" ... or "custom"; color: transparent shows the hue wheel; paletteColor: what a tap
    // hands on (transparent for the custom swatch, which opens the picker).
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, ColorRole, SelectedRole, PaletteColorRole };

    explicit VekSwatchModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const VekAppearanceValue &appearance() const { return m_appearance; }
    void setAppearance(const VekAppearanceValue &appearance);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    const QVariantMap &names() const { return m_names; }
    void setNames(const QVariantMap &names);
    const QString &customLabel() const { return m_customLabel; }
    void setCustomLabel(const QString &label);

Q_SIGNALS:
    void inputsChanged();

private:
    struct Swatch {
        QString key;
        QString label;
        QColor color;
        bool selected = false;
        QColor paletteColor;
        friend bool operator==(const Swatch &, const Swatch &) = default;
    };
    QList<Swatch> compute() const;
    void refresh();

    VekAppearanceValue m_appearance;
    bool m_dark = false;
    QVariantMap m_names;
    QString m_customLabel;
    QList<Swatch> m_swatches;
};

// The colour picker sheet's state: three slider values set once from the start colour, the colour they
// make, the tracks that follow them, and the tokens of the preview.
class VekPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor initial READ initial WRITE setInitial NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY changed)
    Q_PROPERTY(double tone READ tone WRITE setTone NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QString hueText READ hueText NOTIFY changed)
    Q_PROPERTY(QString saturationText READ saturationText NOTIFY changed)
    Q_PROPERTY(QString toneText READ toneText NOTIFY changed)
    Q_PROPERTY(QList<QColor> hueTrack READ hueTrack CONSTANT)
    Q_PROPERTY(QList<QColor> saturationTrack READ saturationTrack NOTIFY changed)
    Q_PROPERTY(QList<QColor> toneTrack READ toneTrack NOTIFY changed)
    Q_PROPERTY(VekTokens preview READ preview NOTIFY changed)

public:
    explicit VekPickerState(QObject *parent = nullptr);

    const QColor &initial() const { return m_initial; }
    void setInitial(const QColor &initial);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double hue() const { return m_values.hue; }
    void setHue(double hue);
    double saturation() const { return m_values.saturation; }
    void setSaturation(double saturation);
    double tone() const { return m_values.tone; }
    void setTone(double tone);
    QColor color() const { return m_values.color(); }
    QString hueText() const;
    QString saturationText() const;
    QString toneText() const;
    QList<QColor> hueTrack() const;
    QList<QColor> saturationTrack() const { return m_values.saturationTrack(); }
    QList<QColor> toneTrack() const { return m_values.toneTrack(); }
    VekTokens preview() const;

Q_SIGNALS:
    void changed();

private:
    void set(double VekPickerValues::*field, double value, double low, double high);

    QColor m_initial;
    bool m_dark = false;
    VekPickerValues m_values;
};
