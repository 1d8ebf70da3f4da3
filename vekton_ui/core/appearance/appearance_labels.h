/*
 * Holds the texts of the appearance settings as plain value types whose fields QML can read as
 * properties. One object carries a whole language: english() and chinese() each give a complete
 * set, and of() chooses between them by locale name. The picker's texts form a type of their own,
 * nested in the larger set.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The texts of the colour picker sheet.
class VekColorPickerLabels {
    // A gadget has a meta-object but is no QObject: it can be copied as a value and has no
    // signals. CONSTANT fits that, as it tells bindings to expect no change notification, and it
    // keeps QML from writing the MEMBER properties.
    Q_GADGET
    Q_PROPERTY(QString hue MEMBER hue CONSTANT)
    Q_PROPERTY(QString saturation MEMBER saturation CONSTANT)
    Q_PROPERTY(QString tone MEMBER tone CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    Q_PROPERTY(QString apply MEMBER apply CONSTANT)
    Q_PROPERTY(QString sample MEMBER sample CONSTANT)

public:
    // Each name must match the MEMBER of a property above. A field left unset is an empty string,
    // so a forgotten text shows up as a blank and not as a build error.
    QString hue, saturation, tone, cancel, apply, sample;
};

// Every text of the appearance section and of the picker and font-size sheet it opens.
class VekAppearanceLabels {
    // A new text needs a field, a property here and a value in both languages; without the
    // property QML reads undefined.
    Q_GADGET
    Q_PROPERTY(QString modeTitle MEMBER modeTitle CONSTANT)
    Q_PROPERTY(QString modeSystem MEMBER modeSystem CONSTANT)
    Q_PROPERTY(QString modeLight MEMBER modeLight CONSTANT)
    Q_PROPERTY(QString modeDark MEMBER modeDark CONSTANT)
    Q_PROPERTY(QString themeColorTitle MEMBER themeColorTitle CONSTANT)
    Q_PROPERTY(QString themeColorNote MEMBER themeColorNote CONSTANT)
    Q_PROPERTY(QString custom MEMBER custom CONSTANT)
    Q_PROPERTY(QString bubbleTitle MEMBER bubbleTitle CONSTANT)
    Q_PROPERTY(QString bubbleFollowsTheme MEMBER bubbleFollowsTheme CONSTANT)
    Q_PROPERTY(QVariantMap paletteNames MEMBER paletteNames CONSTANT)
    Q_PROPERTY(VekColorPickerLabels picker MEMBER picker CONSTANT)
    Q_PROPERTY(QString previewIncoming MEMBER previewIncoming CONSTANT)
    Q_PROPERTY(QString previewOutgoing MEMBER previewOutgoing CONSTANT)
    Q_PROPERTY(QString previewButton MEMBER previewButton CONSTANT)
    Q_PROPERTY(QString previewDone MEMBER previewDone CONSTANT)
    Q_PROPERTY(QString previewFailed MEMBER previewFailed CONSTANT)
    Q_PROPERTY(QString accessibilityTitle MEMBER accessibilityTitle CONSTANT)
    Q_PROPERTY(QString colorVisionTitle MEMBER colorVisionTitle CONSTANT)
    Q_PROPERTY(QString standard MEMBER standard CONSTANT)
    Q_PROPERTY(QString redGreen MEMBER redGreen CONSTANT)
    Q_PROPERTY(QString blueYellow MEMBER blueYellow CONSTANT)
    Q_PROPERTY(QString highContrastTitle MEMBER highContrastTitle CONSTANT)
    Q_PROPERTY(QString highContrastSubtitle MEMBER highContrastSubtitle CONSTANT)
    Q_PROPERTY(QString fontSizeTitle MEMBER fontSizeTitle CONSTANT)
    Q_PROPERTY(QString boldTextTitle MEMBER boldTextTitle CONSTANT)
    Q_PROPERTY(QString boldTextSubtitle MEMBER boldTextSubtitle CONSTANT)
    Q_PROPERTY(QString reduceMotionTitle MEMBER reduceMotionTitle CONSTANT)
    Q_PROPERTY(QString reduceMotionSubtitle MEMBER reduceMotionSubtitle CONSTANT)
    Q_PROPERTY(QString fontSizeSample MEMBER fontSizeSample CONSTANT)
    Q_PROPERTY(QString reduceTransparencyTitle MEMBER reduceTransparencyTitle CONSTANT)
    Q_PROPERTY(QString reduceTransparencySubtitle MEMBER reduceTransparencySubtitle CONSTANT)
    Q_PROPERTY(QString pureBlackTitle MEMBER pureBlackTitle CONSTANT)
    Q_PROPERTY(QString pureBlackSubtitle MEMBER pureBlackSubtitle CONSTANT)
    Q_PROPERTY(QString ambianceTitle MEMBER ambianceTitle CONSTANT)
    Q_PROPERTY(QStringList ambianceNames MEMBER ambianceNames CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    // Empty: the set has no note.
    Q_PROPERTY(QString colorVisionNote MEMBER colorVisionNote CONSTANT)

public:
    // Returned by const reference, so callers share one set and have to copy it before changing a
    // text.
    static const VekAppearanceLabels &english();
    static const VekAppearanceLabels &chinese();
    // Chinese for any locale whose language is Chinese (any script or region), English for every other.
    static const VekAppearanceLabels &of(const QString &localeName);

    QString modeTitle, modeSystem, modeLight, modeDark, themeColorTitle, themeColorNote, custom, bubbleTitle;
    QString bubbleFollowsTheme;
    // Names are looked up by key; in QML a missing key reads as undefined, not as an empty text.
    QVariantMap paletteNames;
    // Held by value, so the picker type must be defined above this class. It has a cancel text of
    // its own, separate from the one below.
    VekColorPickerLabels picker;
    QString previewIncoming, previewOutgoing, previewButton, previewDone, previewFailed, accessibilityTitle;
    QString colorVisionTitle, standard, redGreen, blueYellow, highContrastTitle, highContrastSubtitle;
    QString fontSizeTitle, boldTextTitle, boldTextSubtitle, reduceMotionTitle, reduceMotionSubtitle;
    QString fontSizeSample, reduceTransparencyTitle, reduceTransparencySubtitle, pureBlackTitle;
    QString pureBlackSubtitle, ambianceTitle;
    // The names carry no keys, so their order is part of their meaning and has to agree between
    // the languages.
    QStringList ambianceNames;
    QString cancel, colorVisionNote;
};
