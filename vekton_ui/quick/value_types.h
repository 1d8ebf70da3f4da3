/*
 * Registers the theme, its tokens, colour scheme, text style, shadow and colour pair with QML
 * through empty wrapper structs, which keeps the registration apart from the types; being
 * anonymous, they cannot be created by name in QML.
 */
#pragma once

#include "vekton_ui/core/theme/theme.h"

#include <QtQml/qqmlregistration.h>

// The kit's value types, readable property by property from QML.
struct VekTokensForeign {
    Q_GADGET
    QML_FOREIGN(VekTokens)
    QML_ANONYMOUS
};

struct VekThemeForeign {
    Q_GADGET
    QML_FOREIGN(VekTheme)
    QML_ANONYMOUS
};

struct VekColorSchemeForeign {
    Q_GADGET
    QML_FOREIGN(VekColorScheme)
    QML_ANONYMOUS
};

struct VekTextStyleForeign {
    Q_GADGET
    QML_FOREIGN(VekTextStyle)
    QML_ANONYMOUS
};

struct VekShadowForeign {
    Q_GADGET
    QML_FOREIGN(VekShadow)
    QML_ANONYMOUS
};

struct VekColorPairForeign {
    Q_GADGET
    QML_FOREIGN(VekColorPair)
    QML_ANONYMOUS
};
