/*
 * Adapts the appearance core to Qt Quick by turning bools, ints, doubles and variants into core
 * types. VekAppearanceValue makes edited copies, and VekAppearanceRules answers lookups from its
 * arguments alone. VekSwatchModel caches rows computed from its appearance, brightness, names and
 * custom label, and its setters pass through refresh to update them. VekPickerState holds the
 * values being picked and emits changed, after which its texts and preview can be read again.
 */
#include "vekton_ui/quick/appearance_rules.h"

#include "vekton_ui/core/appearance/font_steps.h"
#include "vekton_ui/core/appearance/palette.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

VekBrightness brightness(bool dark) {
    return dark ? VekBrightness::dark : VekBrightness::light;
}

// A variant that holds no appearance, such as an undefined value from QML, gives the default
// appearance, so the lookups below still return a result.
VekAppearance appearanceIn(const QVariant &value) {
    return value.canConvert<VekAppearanceValue>() ? value.value<VekAppearanceValue>().value()
                                                  : VekAppearance::defaults();
}

} // namespace

// The with methods all end here. Each names just the field it edits, and m_value stays as it was,
// so the caller must store the returned copy.
VekAppearanceValue VekAppearanceValue::changed(const VekAppearance::Changes &changes) const {
    return VekAppearanceValue(m_value.copyWith(changes));
}

VekAppearanceValue VekAppearanceValue::withSeed(const QColor &seed) const {
    return changed({.seed = seed});
}

VekAppearanceValue VekAppearanceValue::withBubble(const QColor &bubble) const {
    return changed({.bubble = bubble});
}

// Removal needs its own flag: a Changes that merely omits bubble is what withSeed sends, and that
// is not a request to clear it.
VekAppearanceValue VekAppearanceValue::withoutBubble() const {
    return changed({.clearBubble = true});
}

VekAppearanceValue VekAppearanceValue::withHighContrast(bool on) const {
    return changed({.highContrast = on});
}

VekAppearanceValue VekAppearanceValue::withPureBlack(bool on) const {
    return changed({.pureBlack = on});
}

// Clamps before the cast so that the enum never gets a value outside 0 to 2: -1 becomes 0 and 7
// becomes 2. A further enumerator would need the upper bound raised.
VekAppearanceValue VekAppearanceValue::withColorVision(int member) const {
    return changed({.colorVision = static_cast<VekColorVision>(std::clamp(member, 0, 2))});
}

VekAppearanceValue VekAppearanceValue::withReduceTransparency(bool on) const {
    return changed({.reduceTransparency = on});
}

// Takes a fractional position and snaps it to the nearest member, halves going up for positive
// input: 1.4 gives 1, 1.5 gives 2, and 3.7 rounds to 4 and is then clamped to 3.
VekAppearanceValue VekAppearanceValue::withAmbiance(double position) const {
    const auto member = std::clamp(static_cast<int>(std::lround(position)), 0, 3);
    return changed({.ambiance = static_cast<VekAmbiance>(member)});
}

// An empty name falls back to the application's default QLocale.
VekAppearanceLabels VekAppearanceRules::labels(const QString &localeName) const {
    return VekAppearanceLabels::of(localeName.isEmpty() ? QLocale().name() : localeName);
}

// Resolves on every call and stores nothing here, so bind the result once and share it rather than
// calling this from each item.
VekTokens VekAppearanceRules::tokens(const QVariant &appearance, bool dark) const {
    return VekTokens::resolve(brightness(dark), appearanceIn(appearance));
}

// An absent accent turns into an invalid QColor, as QML cannot receive a std::optional; test
// validity before painting with it.
QColor VekAppearanceRules::bubbleAccent(const QVariant &appearance, bool dark) const {
    return VekSwatchRules::bubbleAccent(appearanceIn(appearance), brightness(dark)).value_or(QColor());
}

QString VekAppearanceRules::fontRowValue(int step, const QString &standard) const {
    return VekFontStepTexts::rowValue(step, standard);
}

// Returns the text for the current step and for both directions in one call. QML looks these up by
// key, so the key strings are part of the interface.
QVariantMap VekAppearanceRules::fontStepTexts(int step, const QString &standard) const {
    return {{u"value"_qs, VekFontStepTexts::value(step, standard)},
            {u"increased"_qs, VekFontStepTexts::increased(step, standard)},
            {u"decreased"_qs, VekFontStepTexts::decreased(step, standard)}};
}

// compute reads the appearance, brightness, names and custom label, so those members must be
// declared before m_swatches to be initialised by then. Filling the rows here also gives refresh a
// full list to compare against.
VekSwatchModel::VekSwatchModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_swatches(compute()) {}

// The list is flat: a valid parent is itself a row and has no children.
int VekSwatchModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_swatches.size());
}

QVariant VekSwatchModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid, out-of-range and other models' indexes, which at() below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Swatch &swatch = m_swatches.at(index.row());
    switch (role) {
    case KeyRole:
        return swatch.key;
    case LabelRole:
        return swatch.label;
    case ColorRole:
        return swatch.color;
    case SelectedRole:
        return swatch.selected;
    case PaletteColorRole:
        return swatch.paletteColor;
    default:
        return {};
    }
}

// Delegates bind to these strings, so renaming one breaks them without a compile error. ColorRole
// appears as swatchColor.
QHash<int, QByteArray> VekSwatchModel::roleNames() const {
    return {{KeyRole, "key"},
            {LabelRole, "label"},
            {ColorRole, "swatchColor"},
            {SelectedRole, "selected"},
            {PaletteColorRole, "paletteColor"}};
}

// The early return, shared by the setters below, keeps an unchanged binding from recomputing rows
// and sending signals.
void VekSwatchModel::setAppearance(const VekAppearanceValue &appearance) {
    if (m_appearance == appearance)
        return;
    m_appearance = appearance;
    refresh();
}

void VekSwatchModel::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    refresh();
}

void VekSwatchModel::setNames(const QVariantMap &names) {
    if (m_names == names)
        return;
    m_names = names;
    refresh();
}

void VekSwatchModel::setCustomLabel(const QString &label) {
    if (m_customLabel == label)
        return;
    m_customLabel = label;
    refresh();
}

// Builds one row per palette entry, in palette order, plus a final custom row. The count does not
// depend on the inputs, and refresh needs that.
QList<VekSwatchModel::Swatch> VekSwatchModel::compute() const {
    const VekAppearance &appearance = m_appearance.value();
    QList<Swatch> swatches;
    for (const VekPalette &entry : VekPalette::all()) {
        // A name missing from the map falls back to the palette key. The colour is the accent as
        // shown for this appearance and brightness, while paletteColor keeps the raw seed that
        // selection is compared with.
        swatches << Swatch{.key = entry.name,
                           .label = m_names.value(entry.name, entry.name).toString(),
                           .color = VekSwatchRules::seedAccent(appearance, entry.color, brightness(m_dark)),
                           .selected = appearance.seed() == entry.color,
                           .paletteColor = entry.color};
    }
    const bool custom = VekSwatchRules::customSelected(appearance);
    swatches << Swatch{
        .key = u"custom"_qs,
        .label = m_customLabel,
        .color = custom ? VekSwatchRules::seedAccent(appearance, appearance.seed(), brightness(m_dark))
                        : QColor(Qt::transparent),
        .selected = custom,
        .paletteColor = QColor(Qt::transparent)};
    return swatches;
}

// Compares row by row and never inserts or removes, so both lists must have the same length; a
// palette that could grow at run time would need a model reset.
void VekSwatchModel::refresh() {
    const QList<Swatch> next = compute();
    for (int row = 0; row < next.size(); ++row) {
        if (next.at(row) == m_swatches.at(row))
            continue;
        // Stored before the signal, because views may call data() from within dataChanged.
        m_swatches[row] = next.at(row);
        Q_EMIT dataChanged(index(row), index(row));
    }
    // Sent even when no row differs, since the input itself has changed.
    Q_EMIT inputsChanged();
}

VekPickerState::VekPickerState(QObject *parent)
    : QObject(parent) {}

// Compares with the last initial colour, not the current values, so passing the same colour again
// does not undo the user's adjustments.
void VekPickerState::setInitial(const QColor &initial) {
    if (m_initial == initial)
        return;
    m_initial = initial;
    m_values = VekPickerValues::startingAt(initial);
    Q_EMIT changed();
}

// Keeps the picked values; preview reads the flag, hence the signal.
void VekPickerState::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

// The member pointer lets the hue, saturation and tone setters share one path. The comparison
// follows the clamp, so with hue at 360 an input of 400 becomes 360 and emits nothing.
void VekPickerState::set(double VekPickerValues::*field, double value, double low, double high) {
    const double clamped = std::clamp(value, low, high);
    if (m_values.*field == clamped)
        return;
    m_values.*field = clamped;
    Q_EMIT changed();
}

void VekPickerState::setHue(double hue) {
    set(&VekPickerValues::hue, hue, 0, 360);
}

void VekPickerState::setSaturation(double saturation) {
    set(&VekPickerValues::saturation, saturation, VekPickerValues::minSaturation,
        VekPickerValues::maxSaturation);
}

void VekPickerState::setTone(double tone) {
    set(&VekPickerValues::tone, tone, VekPickerValues::minTone, VekPickerValues::maxTone);
}

QString VekPickerState::hueText() const {
    return vekPickerValueText(m_values.hue, u"°"_qs);
}

QString VekPickerState::saturationText() const {
    return vekPickerValueText(m_values.saturation, u"%"_qs);
}

QString VekPickerState::toneText() const {
    return vekPickerValueText(m_values.tone, u"%"_qs);
}

// Does not depend on the picked values, so it need not be read again on changed.
QList<QColor> VekPickerState::hueTrack() const {
    return vekHueWheelColors();
}

// Computes a full token set for the picked colour on each call, without storing it or altering any
// saved appearance.
VekTokens VekPickerState::preview() const {
    return VekSwatchRules::previewTokens(color(), brightness(m_dark));
}
