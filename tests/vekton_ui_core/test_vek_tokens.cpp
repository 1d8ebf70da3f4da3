/*
 * Checks the design tokens that an appearance resolves to, for both brightnesses and for each
 * accessibility, bubble and ambiance option. Most tests pass a few options to the local resolve
 * helper, which adds the default seed, and then compare single tokens with fixed colours or with
 * the fallback sets. Tokens are also read by name through Qt's meta-object system, which lets one
 * table drive many checks and lets two whole sets be compared property by property. The last test
 * blends two very different sets and checks how lists, flags and shadows of unequal shape are
 * matched.
 */
#include "vekton_ui/core/color/colors.h"
#include "vekton_ui/core/tokens/tokens.h"

#include <QMetaProperty>
#include <QTest>

namespace {

// Values are written as 0xAARRGGBB, and the alpha byte is kept because many tokens are
// translucent.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

// Looks a token up by its property name. VekTokens is a gadget and not a QObject, so the value is
// read with readOnGadget from a plain pointer.
QVariant tokenValue(const VekTokens &tokens, const char *name) {
    const QMetaObject &meta = VekTokens::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    // A misspelt name stops the run at once. Without this, an invalid property would give an empty
    // variant, which reads as a default colour and fails with a misleading message.
    if (index < 0)
        qFatal("no token %s", name);
    return meta.property(index).readOnGadget(&tokens);
}

// Reduces the colour to 8 bits per channel so that it can be compared with a hexadecimal literal.
QRgb colorToken(const VekTokens &tokens, const char *name) {
    return tokenValue(tokens, name).value<QColor>().rgba();
}

// Names of the tokens that differ between two sets, colours compared at 8 bits.
QStringList differingTokens(const VekTokens &a, const VekTokens &b) {
    // Names are collected in the order the properties are declared. Tests that expect a certain
    // list depend on that order, so moving a property can break them.
    QStringList names;
    const QMetaObject &meta = VekTokens::staticMetaObject;
    // Starting at propertyOffset skips anything inherited. A newly declared token is picked up
    // here without a change to this helper.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QVariant x = property.readOnGadget(&a);
        const QVariant y = property.readOnGadget(&b);
        bool same = false;
        // QColor holds 16 bits per channel, so a computed colour can differ from a literal by less
        // than one 8-bit step. Comparing rgba() hides such differences, and lists need their own
        // branches to get the same treatment per element.
        if (x.metaType() == QMetaType::fromType<QColor>())
            same = x.value<QColor>().rgba() == y.value<QColor>().rgba();
        else if (x.metaType() == QMetaType::fromType<QList<QColor>>()) {
            const auto xs = x.value<QList<QColor>>();
            const auto ys = y.value<QList<QColor>>();
            // The size check must come first: this form of std::equal takes no end for the second
            // list and would read past it if it were shorter.
            same = xs.size() == ys.size() &&
                   std::equal(xs.begin(), xs.end(), ys.begin(),
                              [](const QColor &p, const QColor &q) { return p.rgba() == q.rgba(); });
        } else if (x.metaType() == QMetaType::fromType<QList<VekShadow>>()) {
            const auto xs = x.value<QList<VekShadow>>();
            const auto ys = y.value<QList<VekShadow>>();
            same = xs.size() == ys.size() &&
                   std::equal(xs.begin(), xs.end(), ys.begin(), [](const VekShadow &p, const VekShadow &q) {
                       // Only the shadow's colour gets the 8-bit allowance; offsets and blur must
                       // be equal.
                       return p.color().rgba() == q.color().rgba() && p.dx() == q.dx() && p.dy() == q.dy() &&
                              p.blur() == q.blur();
                   });
        } else if (x.metaType() == QMetaType::fromType<QList<VekColorPair>>()) {
            const auto xs = x.value<QList<VekColorPair>>();
            const auto ys = y.value<QList<VekColorPair>>();
            same = xs.size() == ys.size() && std::equal(xs.begin(), xs.end(), ys.begin(),
                                                        [](const VekColorPair &p, const VekColorPair &q) {
                                                            // Pairs are compared at full QColor precision, so
                                                            // even a difference below one 8-bit step counts.
                                                            return p.background() == q.background() &&
                                                                   p.foreground() == q.foreground();
                                                        });
        } else {
            // The remaining kinds, such as flags and numbers, use the variant's own equality.
            same = x == y;
        }
        if (!same)
            names << QString::fromLatin1(property.name());
    }
    return names;
}

// Keeps the default seed, so that a difference from the fallback sets comes from the options
// alone. Designated initialisers must follow the order in which the options are declared, and
// those left out keep their defaults.
VekTokens resolve(VekBrightness brightness, const VekAppearance::Options &options = {}) {
    return VekTokens::resolve(brightness, VekAppearance(argb(VekAppearance::defaultSeed), options));
}

// This is OKLCH chroma, where surface tints are around 0.01; it is not comparable with the HCT
// chroma of the theme tests.
double chromaOf(const QColor &color) {
    return VekColors::oklch(color).chroma();
}

} // namespace

class TestVekTokens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fallback sets are the bases of the derivation, apart from the computed tokens.
    void fallbackSets_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("dark");
        // Each row gives the token, its light value and its dark value. A few tokens, such as
        // scrim, paper, ink and the toast colours, are the same in both.
        const QList<std::tuple<const char *, QRgb, QRgb>> rows{
            {"canvas", 0xFFF3F4F9, 0xFF0E0F15},        {"surface", 0xFFFFFFFF, 0xFF191A22},
            {"surfaceRaised", 0xFFFFFFFF, 0xFF22232E}, {"glass", 0xD6F9FAFE, 0xC41B1C26},
            {"glassBorder", 0xA6FFFFFF, 0x22FFFFFF},   {"hairline", 0x12141826, 0x18FFFFFF},
            {"accentColor", 0xFF5658E8, 0xFF6A72FF},   {"onAccent", 0xFFFFFFFF, 0xFF0E0F15},
            {"bubbleSurface", 0xFFFFFFFF, 0xFF21222C}, {"textPrimary", 0xFF181820, 0xFFECEBF5},
            {"dangerOnWhite", 0xFFFF3B30, 0xFFFF453A}, {"success", 0xFF187259, 0xFFA6EAD9},
            {"warning", 0xFF8C6000, 0xFFFFE28C},       {"danger", 0xFFE91C18, 0xFFFF453A},
            {"textSecondary", 0xFF6E6E7A, 0xFF9A9AA8}, {"textTertiary", 0xFF9E9EAA, 0xFF696977},
            {"tabBorder", 0xCCFFFFFF, 0x2EFFFFFF},     {"sheetSurface", 0xF7FFFFFF, 0xF2252634},
            {"scrim", 0x5C000000, 0x5C000000},         {"toastBackground", 0xCC1E1F29, 0xCC1E1F29},
            {"toastText", 0xFFFFFFFF, 0xFFFFFFFF},     {"toastBorder", 0x28FFFFFF, 0x28FFFFFF},
            {"paper", 0xFFFFFFFF, 0xFFFFFFFF},         {"ink", 0xFF0E0F15, 0xFF0E0F15},
            {"fillSoft", 0xFFE7E8F1, 0xFF20212C},      {"fillStrong", 0xFFFFFFFF, 0xFF333545},
            {"inputFill", 0xFFEEEFF6, 0xFF21222E},     {"containerLow", 0xFFF0F1F7, 0xFF21222D},
            {"containerHigh", 0xFFE9EBF4, 0xFF282A37}, {"sheenLight", 0xFFFFFFFF, 0xFFFFFFFF},
            {"sheenTint", 0xFFFFFFFF, 0xFFFFFFFF},
        };
        for (const auto &[token, light, dark] : rows)
            QTest::newRow(token) << QByteArray(token) << light << dark;
    }

    void fallbackSets() {
        QFETCH(QByteArray, token);
        QFETCH(QRgb, light);
        QFETCH(QRgb, dark);
        QCOMPARE(colorToken(VekTokens::light(), token), light);
        QCOMPARE(colorToken(VekTokens::dark(), token), dark);
    }

    // Covers what the table cannot hold: lists, shadows, colour pairs, numbers and flags. Without
    // an ambiance there are no blobs, and the sheen has neither strength nor opacity.
    void fallbackSetsListsAndEffects() {
        const VekTokens &light = VekTokens::light();
        const VekTokens &dark = VekTokens::dark();
        QCOMPARE(light.barChrome(), (QList<QColor>{argb(0xE8FAFBFF), argb(0xD4F3F5FC)}));
        QCOMPARE(dark.tabChrome(), (QList<QColor>{argb(0xD6262838), argb(0xC41A1B26)}));
        QCOMPARE(dark.pageGradient(), (QList<QColor>{argb(0xFF191A26), argb(0xFF12131C)}));
        // Light has two small shadows and dark has one, a difference that the blending test relies
        // on.
        QCOMPARE(light.shadowSmall().size(), 2);
        QCOMPARE(light.shadowSmall().at(0).color().rgba(), 0x090F1428u);
        QCOMPARE(light.shadowSmall().at(1).blur(), 3.0);
        QCOMPARE(dark.shadowSmall().size(), 1);
        QCOMPARE(dark.shadowLarge().at(0).dy(), 12.0);
        QCOMPARE(light.accentPairs().at(3).foreground().rgba(), 0xFF922C78u);
        QCOMPARE(dark.accentPairs().at(5).background().rgba(), 0xFF3E3213u);
        QVERIFY(!light.hasAmbienceBlobs() && !dark.hasAmbienceBlobs());
        QCOMPARE(light.sheenStrength(), 0.0);
        QCOMPARE(dark.sheenOpacity(), 0.0);
        QVERIFY(!light.solid());
        QVERIFY(!light.isDark() && dark.isDark());
        // The seed accent, faintly over the surface.
        const QColor soft = light.accentSoft();
        // The soft accent is already mixed with the surface, so it is opaque and looks the same on
        // any background.
        QCOMPARE(soft.alpha(), 255);
        // Light mixes 7 percent accent into white: 0.07 * 86 / 255 + 0.93 is about 0.954 for red.
        // Dark mixes 12 percent into its surface, whose blue is 0x22, giving about 0.237.
        QVERIFY(std::abs(soft.redF() - (0.07 * 0x56 / 255.0 + 0.93)) < 1e-3);
        QVERIFY(std::abs(dark.accentSoft().blueF() - (0.12 * 0xFF / 255.0 + 0.88 * 0x22 / 255.0)) < 1e-3);
    }

    void highContrastRaisesTargetsAndLines() {
        const VekTokens light = resolve(VekBrightness::light, {.highContrast = true});
        // The accent moves away from the surface: darker in light mode, from 0xFF5658E8, and
        // lighter in dark mode, from 0xFF6A72FF to 0xFF919FFF.
        QCOMPARE(light.accentColor().rgba(), 0xFF4642D1u);
        QCOMPARE(light.danger().rgba(), 0xFFB50003u);
        // The hairline keeps its colour and only its alpha rises, from 0x12 to 0x40. The light
        // glass border gives up its translucent white for this same line, since white would vanish
        // on a light surface.
        QCOMPARE(light.hairline().rgba(), 0x40141826u);
        QCOMPARE(light.glassBorder().rgba(), 0x40141826u);
        QCOMPARE(light.textSecondary().rgba(), 0xFF45454Fu);
        const VekTokens dark = resolve(VekBrightness::dark, {.highContrast = true});
        QCOMPARE(dark.tabBorder().rgba(), 0x4DFFFFFFu);
        QCOMPARE(dark.textTertiary().rgba(), 0xFFA8A8B6u);
        QCOMPARE(dark.accentColor().rgba(), 0xFF919FFFu);
        // High contrast turns on solid fills by itself; reduced transparency was not requested
        // here.
        for (const VekTokens *tokens : {&light, &dark}) {
            QVERIFY(tokens->solid());
            QCOMPARE(tokens->glass().alpha(), 255);
        }
    }

    void pureBlack() {
        // Pure black is a dark-mode option, so in light mode it must leave every token as it was.
        QCOMPARE(differingTokens(resolve(VekBrightness::light, {.pureBlack = true}), VekTokens::light()),
                 QStringList());
        const VekTokens black = resolve(VekBrightness::dark, {.pureBlack = true});
        // The canvas and the end of the page gradient become true black, while the surface stays
        // slightly lighter so that cards still show against it.
        QCOMPARE(black.canvas().rgba(), 0xFF000000u);
        QCOMPARE(black.surface().rgba(), 0xFF0C0C11u);
        QCOMPARE(black.pageGradient().last().rgba(), 0xFF000000u);
        QCOMPARE(black.tabBorder().rgba(), 0x24FFFFFFu);
        // Tint chromas are halved.
        const VekTokens tinted = resolve(VekBrightness::dark, {.ambiance = VekAmbiance::healing});
        const VekTokens tintedBlack =
            resolve(VekBrightness::dark, {.pureBlack = true, .ambiance = VekAmbiance::healing});
        // Healing tints the raised surface at a chroma of about 0.014, and pure black brings that
        // to 0.007. The tolerance of 0.002 is small enough to keep the two apart.
        QVERIFY(std::abs(chromaOf(tinted.surfaceRaised()) - 0.014) < 0.002);
        QVERIFY(std::abs(chromaOf(tintedBlack.surfaceRaised()) - 0.007) < 0.002);
    }

    // The bubble colour replaces the seed for the accent and what is built from it. The soft
    // accent and the tints keep following the seed.
    void bubbleDrivesTheAccentOnly() {
        const VekTokens plain = VekTokens::dark();
        const VekTokens bubbled = resolve(VekBrightness::dark, {.bubble = argb(0xFFFFD0E0)});
        // This pale pink already contrasts well with the dark surface, so it is used unchanged.
        QCOMPARE(bubbled.accentColor().rgba(), 0xFFFFD0E0u);
        QCOMPARE(bubbled.onAccent().rgba(), 0xFF0E0F15u);
        // On-accent is missing from the list because the dark set already uses the same ink colour
        // for it.
        QCOMPARE(differingTokens(plain, bubbled), (QStringList{u"accentColor"_qs, u"heroGradient"_qs}));
        // A bubble that fails the target is made readable like the seed.
        const VekTokens light = resolve(VekBrightness::light, {.bubble = argb(0xFFFFE066)});
        // Pale yellow on white is far below 4.5, so the bubble is darkened until it reaches the
        // target, after which white is the readable colour on top of it.
        QVERIFY(VekColors::contrast(light.accentColor(), light.surface()) >= 4.5);
        QCOMPARE(light.onAccent().rgba(), 0xFFFFFFFFu);
    }

    // A hand-edited appearance file must not make the accent see-through.
    void translucentAccentsAreMadeOpaque() {
        // Even an alpha of 0 is discarded and not blended, so the result equals that of the opaque
        // default seed, soft accent included.
        const VekTokens seeded = VekTokens::resolve(VekBrightness::light, VekAppearance(argb(0x005658E8)));
        QCOMPARE(seeded.accentColor().rgba(), 0xFF5658E8u);
        QCOMPARE(seeded.accentSoft().rgba(), VekTokens::light().accentSoft().rgba());
        const VekTokens bubbled = resolve(VekBrightness::dark, {.bubble = argb(0x10FFD0E0)});
        QCOMPARE(bubbled.accentColor().rgba(), 0xFFFFD0E0u);
    }

    // Run with the vivid ambiance because tints are layered over the bars, and a translucent layer
    // there could bring the transparency back.
    void reducedTransparencyMakesFillsSolid() {
        for (auto brightness : {VekBrightness::light, VekBrightness::dark}) {
            const VekTokens tokens =
                resolve(brightness, {.reduceTransparency = true, .ambiance = VekAmbiance::vivid});
            const VekTokens translucent = resolve(brightness, {.ambiance = VekAmbiance::vivid});
            QVERIFY(tokens.solid());
            QCOMPARE(tokens.glass().alpha(), 255);
            // Surface-coloured bars, tinted by the ambiance like any bar.
            QCOMPARE(tokens.barChrome().size(), 3);
            for (const QColor &stop : tokens.barChrome() + tokens.tabChrome())
                QCOMPARE(stop.alpha(), 255);
            // The page gradient lies behind everything and shows nothing through, so the option
            // leaves it alone.
            QCOMPARE(tokens.pageGradient(), translucent.pageGradient());
            QCOMPARE(tokens.sheetSurface().alpha(), 255);
        }
        const VekTokens subtle = resolve(VekBrightness::light, {.reduceTransparency = true});
        // With no ambiance to tint them, both bar stops are just the surface colour. The list
        // still has two stops, so code drawing a gradient needs no special case.
        QCOMPARE(subtle.barChrome(), (QList<QColor>{subtle.surface(), subtle.surface()}));
    }

    // Each row carries the colour that danger is derived from. The final danger token may be
    // lighter or darker than it, so only the hue can be compared.
    void colorVisionSets_data() {
        QTest::addColumn<VekColorVision>("vision");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("dangerSource");
        for (bool dark : {false, true}) {
            const char *side = dark ? "dark" : "light";
            QTest::addRow("standard %s", side)
                << VekColorVision::standard << dark << (dark ? 0xFFFF453Au : 0xFFFF3B30u);
            QTest::addRow("redGreen %s", side)
                << VekColorVision::redGreen << dark << (dark ? 0xFFFF8A3Du : 0xFFD55E00u);
            QTest::addRow("blueYellow %s", side)
                << VekColorVision::blueYellow << dark << (dark ? 0xFFFF6FA3u : 0xFFC2185Bu);
        }
    }

    // Status colours keep their hue and are pushed to the target on the surface.
    void colorVisionSets() {
        QFETCH(VekColorVision, vision);
        QFETCH(bool, dark);
        QFETCH(QRgb, dangerSource);
        const VekTokens tokens =
            resolve(dark ? VekBrightness::dark : VekBrightness::light, {.colorVision = vision});
        // All three status colours appear as text on the surface, hence the 4.5 target in every
        // vision mode and brightness.
        for (const QColor &status : {tokens.danger(), tokens.success(), tokens.warning()})
            QVERIFY(VekColors::contrast(status, tokens.surface()) >= 4.5);
        // This token is measured against white even in dark mode, and with the lower target of 3.
        QVERIFY(VekColors::contrast(tokens.dangerOnWhite(), argb(0xFFFFFFFF)) >= 3.0);
        QVERIFY(std::abs(VekColors::oklch(tokens.danger()).hue() -
                         VekColors::oklch(argb(dangerSource)).hue()) < 3);
    }

    void redGreenDarkDangerOnWhite() {
        const VekTokens tokens = resolve(VekBrightness::dark, {.colorVision = VekColorVision::redGreen});
        // The dark source 0xFFFF8A3D has a contrast of only about 2.35 on white, so it is darkened
        // until it just reaches 3.0, which is this colour.
        QCOMPARE(tokens.dangerOnWhite().rgba(), 0xFFE87522u);
    }

    // Stronger ambiances raise the sheen's strength and opacity together, and only rich adds a
    // fourth stop to the bars.
    void ambianceStops_data() {
        QTest::addColumn<VekAmbiance>("ambiance");
        QTest::addColumn<int>("barStops");
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("opacityLight");
        QTest::newRow("healing") << VekAmbiance::healing << 3 << 0.35 << 0.2;
        QTest::newRow("vivid") << VekAmbiance::vivid << 3 << 0.7 << 0.28;
        QTest::newRow("rich") << VekAmbiance::rich << 4 << 1.0 << 0.36;
    }

    void ambianceStops() {
        QFETCH(VekAmbiance, ambiance);
        QFETCH(int, barStops);
        QFETCH(double, strength);
        QFETCH(double, opacityLight);
        const VekTokens light = resolve(VekBrightness::light, {.ambiance = ambiance});
        QCOMPARE(light.barChrome().size(), barStops);
        QCOMPARE(light.tabChrome().size(), barStops);
        QCOMPARE(light.sheenStrength(), strength);
        QCOMPARE(light.sheenOpacity(), opacityLight);
        // This check guards the dereferences below: a failed QVERIFY returns from the test, so
        // missing blobs are never accessed.
        QVERIFY(light.hasAmbienceBlobs());
        QCOMPARE(light.ambienceBlobs()->size(), 3);
        // The blobs are ordered from more to less visible.
        QVERIFY(light.ambienceBlobs()->first().alphaF() > light.ambienceBlobs()->last().alphaF());
        QVERIFY(light.canvas().rgba() != VekTokens::light().canvas().rgba());
        // The untinted light set has an alpha of 9 here. An ambiance raises it to 11, the same for
        // all three.
        QCOMPARE(light.shadowSmall().at(0).color().alpha(), 11);
        // Secondary text stays readable however strong the tint.
        QVERIFY(VekColors::contrast(light.textSecondary(), light.surface()) >= 4.5);
        // The sheen tint is white without an ambiance, so a clear chroma shows that it has taken
        // on colour.
        QVERIFY(chromaOf(light.sheenTint()) > 0.05);
    }

    // Several accents can share one pair, as teal and green do. Purple and blue have pairs of
    // their own.
    void accentPicksItsPair() {
        const VekTokens &tokens = VekTokens::light();
        QCOMPARE(tokens.accent(VekAccent::blue).foreground().rgba(), 0xFF215BB0u);
        QCOMPARE(tokens.accent(VekAccent::teal).background(), tokens.accent(VekAccent::green).background());
        QCOMPARE(tokens.accent(VekAccent::orange).foreground().rgba(), 0xFF8C6000u);
        QCOMPARE(tokens.accent(VekAccent::purple).foreground().rgba(), 0xFF4345B8u);
        // Red has no fixed pair: its foreground has the value of the light dangerOnWhite token,
        // and its background is a 14 percent wash.
        const VekColorPair red = tokens.accent(VekAccent::red);
        QCOMPARE(red.foreground().rgba(), 0xFFFF3B30u);
        QVERIFY(std::abs(red.background().alphaF() - 0.14) < 1e-4);
    }

    void heroTextIsReadableOnEveryStop() {
        for (const VekTokens *tokens : {&VekTokens::light(), &VekTokens::dark()}) {
            const QList<QColor> stops = tokens->heroGradient();
            QCOMPARE(stops.size(), 3);
            for (const QColor &stop : stops) {
                // Contrast is only meaningful against an opaque colour, so opacity is checked
                // before the ratio. Each stop is tested because text may lie over any part of the
                // gradient.
                QCOMPARE(stop.alpha(), 255);
                QVERIFY(VekColors::contrast(tokens->heroSubtle(), stop) >= 4.5);
            }
            // Makes a set for content placed on the hero area by swapping in its text colours. The
            // bound of four makes sure that the copy carries the remaining tokens over.
            const VekTokens hero = tokens->copyWith(tokens->heroSubtle(), tokens->heroFaint());
            QCOMPARE(differingTokens(*tokens, hero).size() <= 4, true);
            QCOMPARE(hero.textSecondary(), tokens->heroSubtle());
        }
    }

    void lerp() {
        const VekTokens a = VekTokens::light();
        // The target differs from the plain light set in brightness, solidity, blobs and stop
        // count, so every kind of matching is exercised in one blend.
        const VekTokens b =
            resolve(VekBrightness::dark, {.reduceTransparency = true, .ambiance = VekAmbiance::rich});
        // Two-stop bars are resampled onto the other's four, so only their stop count differs at t 0.
        QCOMPARE(differingTokens(a.lerp(b, 0), a),
                 (QStringList{u"barChrome"_qs, u"tabChrome"_qs, u"pageGradient"_qs}));
        QCOMPARE(a.lerp(b, 0).barChrome().size(), 4);
        // Resampling adds stops in between but keeps the ends, so the gradient looks the same when
        // the blend starts.
        QCOMPARE(a.lerp(b, 0).barChrome().last(), a.barChrome().last());
        // At 1 nothing of the start may remain, including its second shadow and its stop counts.
        QCOMPARE(differingTokens(a.lerp(b, 1), b), QStringList());

        const VekTokens half = a.lerp(b, 0.5);
        QVERIFY(half.solid());
        QVERIFY(half.hasAmbienceBlobs());
        // Accent pairs are not mixed. Like the flags, they switch to the target as a whole at 0.5,
        // which is why the background can be compared exactly.
        QCOMPARE(half.accentPairs().first().background(), b.accentPairs().first().background());
        QVERIFY(!a.lerp(b, 0.49).solid());
        QVERIFY(std::abs(half.canvas().redF() - (a.canvas().redF() + b.canvas().redF()) / 2) < 1e-4);
        // Strength goes from 0 in the plain set to 1.0 for rich, so half way is 0.5.
        QCOMPARE(half.sheenStrength(), 0.5);
        const QColor top = a.barChrome().first();
        const QColor bottom = a.barChrome().last();
        const QColor second = a.lerp(b, 0).barChrome().at(1);
        // Four evenly spaced stops sit at 0, 1/3, 2/3 and 1, so the second one lies a third of the
        // way from the top colour to the bottom one.
        QVERIFY(std::abs(second.greenF() - (top.greenF() + (bottom.greenF() - top.greenF()) / 3)) < 1e-4);
        // Light has two small shadows, dark one: the second shrinks to nothing.
        QCOMPARE(half.shadowSmall().size(), 2);
        // The missing shadow counts as one with no blur, so 3.0 falls to 1.5 half way. This fades
        // it out instead of making it vanish in one frame.
        QCOMPARE(half.shadowSmall().at(1).blur(), 1.5);
        QCOMPARE(half.shadowSmall().at(0).blur(), 15.0);
    }
};

// Reading gadget properties needs no GUI application, so a core application is enough.
QTEST_GUILESS_MAIN(TestVekTokens)
#include "test_vek_tokens.moc"
