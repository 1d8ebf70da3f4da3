/*
 * Carries the kit's colours, shadows and sheen values as read-only gadgets, which C++ reads
 * through const getters and QML through constant properties. VekTokens wraps one Data aggregate,
 * filled by resolve from a brightness and an appearance, while light and dark hand out shared
 * instances. The hero colours and isDark have no field in Data and are worked out when asked for.
 * With no setters, a theme change means replacing the whole VekTokens value.
 */
#pragma once

#include "vekton_ui/core/color/appearance.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <optional>

// The Quick layer takes a plain bool instead and maps true to dark before it calls resolve.
enum class VekBrightness { light, dark };

// Picks a tinted tile colour pair; the icon badge chooses a member by its icon.
enum class VekAccent { blue, green, orange, red, purple, teal };

// How a message or banner is coloured.
enum class VekTone { neutral, info, success, warning, danger };

// A gadget rather than a QObject, so shadows can be copied and kept in the QList fields of
// VekTokens; it has no signals, which fits properties that are all CONSTANT.
class VekShadow {
    Q_GADGET
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(double dx READ dx CONSTANT)
    Q_PROPERTY(double dy READ dy CONSTANT)
    Q_PROPERTY(double blur READ blur CONSTANT)

public:
    // Leaves the colour an invalid QColor, with offsets and blur at zero from the member
    // initialisers.
    VekShadow() = default;
    VekShadow(const QColor &color, double dx, double dy, double blur)
        : m_color(color)
        , m_dx(dx)
        , m_dy(dy)
        , m_blur(blur) {}

    // The reference points into this shadow, so copy the colour if it has to outlive it.
    const QColor &color() const { return m_color; }
    double dx() const { return m_dx; }
    double dy() const { return m_dy; }
    double blur() const { return m_blur; }

private:
    QColor m_color;
    // Without these initialisers a default-built shadow would hold indeterminate doubles, as
    // QColor sets itself up but a plain double does not.
    double m_dx = 0;
    double m_dy = 0;
    double m_blur = 0;
};

// Keeps a fill and the colour drawn on it together, so that both are chosen in one step and cannot
// come from different accents.
class VekColorPair {
    Q_GADGET
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor foreground READ foreground CONSTANT)

public:
    // Both colours start as invalid QColors, which isValid can tell from a real black.
    VekColorPair() = default;
    VekColorPair(const QColor &background, const QColor &foreground)
        : m_background(background)
        , m_foreground(foreground) {}

    const QColor &background() const { return m_background; }
    const QColor &foreground() const { return m_foreground; }

private:
    QColor m_background;
    QColor m_foreground;
};

// The kit's resolved colours and effects for one brightness and appearance. A value: made by resolve,
// copyWith or lerp, never changed afterwards.
class VekTokens {
    // Every property is CONSTANT because an instance never changes in place. A QML binding sees
    // new colours only when the property holding the whole token value is reassigned and notifies.
    Q_GADGET
    Q_PROPERTY(QColor canvas READ canvas CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor surfaceRaised READ surfaceRaised CONSTANT)
    Q_PROPERTY(QColor glass READ glass CONSTANT)
    Q_PROPERTY(QColor glassBorder READ glassBorder CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor bubbleSurface READ bubbleSurface CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor dangerOnWhite READ dangerOnWhite CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor accentSoft READ accentSoft CONSTANT)
    Q_PROPERTY(QList<QColor> barChrome READ barChrome CONSTANT)
    Q_PROPERTY(QList<QColor> tabChrome READ tabChrome CONSTANT)
    Q_PROPERTY(QColor tabBorder READ tabBorder CONSTANT)
    Q_PROPERTY(QList<QColor> pageGradient READ pageGradient CONSTANT)
    Q_PROPERTY(QColor sheetSurface READ sheetSurface CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor toastBackground READ toastBackground CONSTANT)
    Q_PROPERTY(QColor toastText READ toastText CONSTANT)
    Q_PROPERTY(QColor toastBorder READ toastBorder CONSTANT)
    Q_PROPERTY(QColor paper READ paper CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor fillSoft READ fillSoft CONSTANT)
    Q_PROPERTY(QColor fillStrong READ fillStrong CONSTANT)
    Q_PROPERTY(QColor inputFill READ inputFill CONSTANT)
    Q_PROPERTY(QColor containerLow READ containerLow CONSTANT)
    Q_PROPERTY(QColor containerHigh READ containerHigh CONSTANT)
    Q_PROPERTY(QList<VekColorPair> accentPairs READ accentPairs CONSTANT)
    Q_PROPERTY(QList<VekShadow> shadowSmall READ shadowSmall CONSTANT)
    Q_PROPERTY(QList<VekShadow> shadowLarge READ shadowLarge CONSTANT)
    Q_PROPERTY(bool solid READ solid CONSTANT)
    Q_PROPERTY(bool hasAmbienceBlobs READ hasAmbienceBlobs CONSTANT)
    Q_PROPERTY(QList<QColor> ambienceBlobs READ ambienceBlobList CONSTANT)
    Q_PROPERTY(double sheenStrength READ sheenStrength CONSTANT)
    Q_PROPERTY(QColor sheenLight READ sheenLight CONSTANT)
    Q_PROPERTY(QColor sheenTint READ sheenTint CONSTANT)
    Q_PROPERTY(double sheenOpacity READ sheenOpacity CONSTANT)
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    Q_PROPERTY(QList<QColor> heroGradient READ heroGradient CONSTANT)
    Q_PROPERTY(QColor heroSubtle READ heroSubtle CONSTANT)
    Q_PROPERTY(QColor heroFaint READ heroFaint CONSTANT)

public:
    // A new token needs a field here, a getter and a Q_PROPERTY, or QML cannot read it. As this is
    // an aggregate, the declaration order matters: moving a field would shift positional
    // initialisers, and designated ones must follow the same order.
    struct Data {
        QColor canvas, surface, surfaceRaised, glass, glassBorder, hairline, accentColor, onAccent;
        QColor bubbleSurface, textPrimary, dangerOnWhite, success, warning, danger, textSecondary;
        QColor textTertiary, accentSoft;
        QList<QColor> barChrome, tabChrome;
        QColor tabBorder;
        QList<QColor> pageGradient;
        QColor sheetSurface, scrim, toastBackground, toastText, toastBorder, paper, ink, fillSoft;
        QColor fillStrong, inputFill, containerLow, containerHigh;
        QList<VekColorPair> accentPairs;
        QList<VekShadow> shadowSmall, shadowLarge;
        bool solid = false;
        // No value and an empty list are different states: hasAmbienceBlobs is false for the first
        // and true for the second, though ambienceBlobList returns an empty list for both.
        std::optional<QList<QColor>> ambienceBlobs;
        double sheenStrength = 0;
        QColor sheenLight, sheenTint;
        double sheenOpacity = 0;
    };

    // Gives invalid colours, empty lists, solid false and zero sheen, so it is a placeholder and
    // not a usable theme.
    VekTokens() = default; // the metatype needs one; use resolve
    // Takes the aggregate by value and moves it in, so a temporary Data is handed over without
    // copying its lists.
    explicit VekTokens(Data data)
        : d(std::move(data)) {}

    // Returns a value the caller owns, unlike light and dark, whose references point at shared
    // instances.
    static VekTokens resolve(VekBrightness brightness, const VekAppearance &appearance);
    // Resolved from the default appearance once, kept for the process's life.
    static const VekTokens &light();
    // Takes no appearance, so a user's seed or contrast choice has no effect here; go through
    // resolve for those.
    static const VekTokens &dark();

    // The reference getters point into this object's Data. Binding one to a temporary, as in const
    // QColor &c = VekTokens::resolve(b, a).canvas(), leaves c dangling once the statement ends;
    // keep the tokens or copy the colour.
    const QColor &canvas() const { return d.canvas; }
    const QColor &surface() const { return d.surface; }
    const QColor &surfaceRaised() const { return d.surfaceRaised; }
    const QColor &glass() const { return d.glass; }
    const QColor &glassBorder() const { return d.glassBorder; }
    const QColor &hairline() const { return d.hairline; }
    const QColor &accentColor() const { return d.accentColor; }
    const QColor &onAccent() const { return d.onAccent; }
    const QColor &bubbleSurface() const { return d.bubbleSurface; }
    const QColor &textPrimary() const { return d.textPrimary; }
    const QColor &dangerOnWhite() const { return d.dangerOnWhite; }
    const QColor &success() const { return d.success; }
    const QColor &warning() const { return d.warning; }
    const QColor &danger() const { return d.danger; }
    const QColor &textSecondary() const { return d.textSecondary; }
    const QColor &textTertiary() const { return d.textTertiary; }
    const QColor &accentSoft() const { return d.accentSoft; }
    const QList<QColor> &barChrome() const { return d.barChrome; }
    const QList<QColor> &tabChrome() const { return d.tabChrome; }
    const QColor &tabBorder() const { return d.tabBorder; }
    const QList<QColor> &pageGradient() const { return d.pageGradient; }
    const QColor &sheetSurface() const { return d.sheetSurface; }
    const QColor &scrim() const { return d.scrim; }
    const QColor &toastBackground() const { return d.toastBackground; }
    const QColor &toastText() const { return d.toastText; }
    const QColor &toastBorder() const { return d.toastBorder; }
    const QColor &paper() const { return d.paper; }
    const QColor &ink() const { return d.ink; }
    const QColor &fillSoft() const { return d.fillSoft; }
    const QColor &fillStrong() const { return d.fillStrong; }
    const QColor &inputFill() const { return d.inputFill; }
    const QColor &containerLow() const { return d.containerLow; }
    const QColor &containerHigh() const { return d.containerHigh; }
    const QList<VekColorPair> &accentPairs() const { return d.accentPairs; }
    const QList<VekShadow> &shadowSmall() const { return d.shadowSmall; }
    const QList<VekShadow> &shadowLarge() const { return d.shadowLarge; }
    bool solid() const { return d.solid; }
    // For C++ callers; QML has no view of std::optional, so its properties read the flag and the
    // plain list below instead.
    const std::optional<QList<QColor>> &ambienceBlobs() const { return d.ambienceBlobs; }
    bool hasAmbienceBlobs() const { return d.ambienceBlobs.has_value(); }
    // Returns by value because the fallback list is a temporary that a reference could not
    // outlive.
    QList<QColor> ambienceBlobList() const { return d.ambienceBlobs.value_or(QList<QColor>{}); }
    double sheenStrength() const { return d.sheenStrength; }
    const QColor &sheenLight() const { return d.sheenLight; }
    const QColor &sheenTint() const { return d.sheenTint; }
    double sheenOpacity() const { return d.sheenOpacity; }

    // Canvas luminance below 0.1.
    bool isDark() const;
    // Invokable rather than a property because it takes an argument; the same goes for toneColor.
    Q_INVOKABLE VekColorPair accent(VekAccent member) const;
    Q_INVOKABLE QColor toneColor(VekTone tone) const;
    // Three stops, top-left to bottom-right; recomputed on each read.
    QList<QColor> heroGradient() const;
    // Returned by value, like heroFaint, as Data has no field a reference could point to.
    QColor heroSubtle() const;
    QColor heroFaint() const;

    // Leaves this instance alone and returns a new one. Both colours are required, so to change
    // only the first, pass the current textTertiary() as the second.
    VekTokens copyWith(const QColor &textSecondary, const QColor &textTertiary) const;
    // Neither end is modified, so an animation can keep the same two ends and pass a new t each
    // frame without rounding errors building up. The result stores no dark flag; its isDark
    // follows from its own canvas.
    VekTokens lerp(const VekTokens &other, double t) const;

private:
    QColor heroText(const QColor &color) const;

    // The only state. No member function hands out a mutable reference to it, so it changes only
    // when the whole object is assigned.
    Data d;
};

// Lets tokens travel inside a QVariant. It has to stay at global scope, after the complete class.
Q_DECLARE_METATYPE(VekTokens)
