#pragma once

#include "vekton_ui/core/theme/tonal_scheme.h"
#include "vekton_ui/core/tokens/tokens.h"

#include <QList>

class VekTextStyle {
    Q_GADGET
    Q_PROPERTY(double size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing CONSTANT)
    // 0 keeps the font's own line height.
    Q_PROPERTY(double lineHeight MEMBER lineHeight CONSTANT)

public:
    double size = 14;
    int weight = 400;
    double letterSpacing = 0;
    double lineHeight = 0;
};

// The kit's theme for one brightness: the seed-generated scheme with seven roles taken from the
// tokens, the type scale and the interaction colours.
class VekTheme {
    Q_GADGET
    Q_PROPERTY(VekTokens tokens MEMBER tokens CONSTANT)
    Q_PROPERTY(VekColorScheme scheme MEMBER scheme CONSTANT)
    Q_PROPERTY(VekTextStyle displayLarge MEMBER displayLarge CONSTANT)
    Q_PROPERTY(VekTextStyle displayMedium MEMBER displayMedium CONSTANT)
    Q_PROPERTY(VekTextStyle displaySmall MEMBER displaySmall CONSTANT)
    Q_PROPERTY(VekTextStyle headlineLarge MEMBER headlineLarge CONSTANT)
    Q_PROPERTY(VekTextStyle headlineMedium MEMBER headlineMedium CONSTANT)
    Q_PROPERTY(VekTextStyle headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(VekTextStyle titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(VekTextStyle titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(VekTextStyle titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(VekTextStyle bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(VekTextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(VekTextStyle bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(VekTextStyle labelLarge MEMBER labelLarge CONSTANT)
    Q_PROPERTY(VekTextStyle labelMedium MEMBER labelMedium CONSTANT)
    Q_PROPERTY(VekTextStyle labelSmall MEMBER labelSmall CONSTANT)
    Q_PROPERTY(QColor highlight MEMBER highlight CONSTANT)
    Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
    Q_PROPERTY(QColor focus MEMBER focus CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor selection MEMBER selection CONSTANT)

public:
    static VekTheme build(const VekAppearance &appearance, VekBrightness brightness);
    // The theme while it changes from this one to the other: tokens, scheme and interaction colours
    // interpolated at t. The type scale does not depend on the appearance, so it is the other's.
    VekTheme lerp(const VekTheme &other, double t) const;
    // The same theme with every text role scaled by the factor and, for bold text, set in weight 700.
    VekTheme withText(double scale, bool bold) const;

    VekTokens tokens;
    VekColorScheme scheme;
    VekTextStyle displayLarge, displayMedium, displaySmall, headlineLarge, headlineMedium, headlineSmall;
    VekTextStyle titleLarge, titleMedium, titleSmall, bodyLarge, bodyMedium, bodySmall;
    VekTextStyle labelLarge, labelMedium, labelSmall;
    QColor highlight, hover, focus, divider, selection;
};

// The kit's one outline: a rectangle with continuous-curvature corners.
class VekShapes {
public:
    // The corner extent that gives the look of a rounded rectangle of the nominal radius.
    static double squircleCorner(double radius) { return 2.15 * radius; }
    // Bottom sheets round their top corners only, at nominal radius 24.
    static double squircleTopCorner() { return squircleCorner(24); }
};
