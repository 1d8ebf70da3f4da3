/*
 * Assembles the theme for one brightness in a fixed order: tokens first, then a scheme generated
 * from the seed, then token colours written over part of that scheme, and last the translucent
 * interaction colours read from the patched result. Blending and text scaling never rebuild
 * anything; they work on copies of finished themes.
 */
#include "vekton_ui/core/theme/theme.h"

#include "vekton_ui/core/color/colors.h"

namespace {

// Replaces the alpha instead of multiplying it, so any translucency the colour had is lost.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

VekTextStyle style(double size, int weight, double letterSpacing, double lineHeight = 0) {
    VekTextStyle s;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = letterSpacing;
    s.lineHeight = lineHeight;
    return s;
}

} // namespace

VekTheme VekTheme::build(const VekAppearance &appearance, VekBrightness brightness) {
    const bool dark = brightness == VekBrightness::dark;
    VekTheme theme;
    theme.tokens = VekTokens::resolve(brightness, appearance);
    const VekTokens &t = theme.tokens;

    // The scheme follows the seed, never the bubble colour.
    VekColorScheme scheme =
        VekColorScheme::tonalSpot(appearance.seed(), dark, appearance.highContrast() ? 1.0 : 0.0);
    // These overrides must come before the interaction colours below: focus and selection read
    // scheme.primary and would otherwise show the generated primary instead of the token accent.
    // Roles not listed, such as onSurface, outlineVariant and onError, stay as generated.
    scheme.primary = t.accentColor();
    scheme.onPrimary = t.onAccent();
    scheme.surface = t.surface();
    scheme.surfaceContainerLowest = t.canvas();
    scheme.surfaceContainerLow = t.containerLow();
    scheme.surfaceContainerHigh = t.containerHigh();
    scheme.error = t.danger();
    theme.scheme = scheme;

    theme.displayLarge = style(34, 700, -0.8);
    theme.displayMedium = style(28, 700, -0.5);
    theme.displaySmall = style(24, 700, -0.3);
    theme.headlineLarge = style(34, 700, -0.8);
    theme.headlineMedium = style(28, 700, -0.5);
    theme.headlineSmall = style(24, 700, -0.3);
    theme.titleLarge = style(20, 600, -0.2);
    theme.titleMedium = style(17, 600, -0.2);
    theme.titleSmall = style(15, 600, 0);
    theme.bodyLarge = style(17, 400, 0, 1.4);
    theme.bodyMedium = style(15, 400, 0, 1.45);
    theme.bodySmall = style(13, 400, 0, 1.45);
    theme.labelLarge = style(14, 600, 0);
    theme.labelMedium = style(12, 600, 0);
    theme.labelSmall = style(11, 600, 0);

    theme.highlight = withAlpha(scheme.onSurface, dark ? 0.07 : 0.045);
    theme.hover = withAlpha(scheme.onSurface, dark ? 0.05 : 0.03);
    theme.focus = withAlpha(scheme.primary, dark ? 0.2 : 0.12);
    theme.divider = withAlpha(scheme.outlineVariant, dark ? 0.36 : 0.44);
    theme.selection = withAlpha(scheme.primary, 0.24);
    return theme;
}

VekTheme VekTheme::lerp(const VekTheme &other, double t) const {
    // Starting from a copy of the other theme makes every field not blended below jump to its
    // final value at once, even at t 0. A new colour field has to join the list to fade.
    VekTheme result = other;
    result.tokens = tokens.lerp(other.tokens, t);
    result.scheme = scheme.lerp(other.scheme, t);
    for (QColor VekTheme::*color :
         {&VekTheme::highlight, &VekTheme::hover, &VekTheme::focus, &VekTheme::divider, &VekTheme::selection})
        result.*color = VekColors::lerp(this->*color, other.*color, t);
    return result;
}

// Sizes are multiplied on the copy, so repeated calls compound: bodyLarge at 17 becomes 20.4 after
// a factor of 1.2 and 24.48 after a second one. Letter spacing and line height stay as they are.
VekTheme VekTheme::withText(double scale, bool bold) const {
    VekTheme result = *this;
    for (VekTextStyle VekTheme::*role :
         {&VekTheme::displayLarge, &VekTheme::displayMedium, &VekTheme::displaySmall,
          &VekTheme::headlineLarge, &VekTheme::headlineMedium, &VekTheme::headlineSmall,
          &VekTheme::titleLarge, &VekTheme::titleMedium, &VekTheme::titleSmall, &VekTheme::bodyLarge,
          &VekTheme::bodyMedium, &VekTheme::bodySmall, &VekTheme::labelLarge, &VekTheme::labelMedium,
          &VekTheme::labelSmall}) {
        (result.*role).size *= scale;
        // False leaves the weights alone; it does not undo an earlier bold call.
        if (bold)
            (result.*role).weight = 700;
    }
    return result;
}
