/*
 * Maps the appearance enums to and from their stored names, and implements copying and comparison
 * of the appearance value. An appearance has no setters: copyWith builds a new one from the
 * current options and the changes given, and operator== tells whether anything differs. A new
 * option therefore has to be added to both.
 */
#include "vekton_ui/core/color/appearance.h"

#include <array>

namespace {

// The position in each array is the enum's numeric value, so names must stay in declaration order:
// "redGreen" at index 1 is VekColorVision::redGreen. Reordering either side alone would change
// what stored names mean.
constexpr std::array colorVisionNames{u"standard", u"redGreen", u"blueYellow"};
constexpr std::array ambianceNames{u"subtle", u"healing", u"vivid", u"rich"};

// Exact, case-sensitive search; the index of the match becomes the enum value, so "vivid" gives 2
// and "Vivid" gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> fromName(const std::array<const char16_t *, N> &names, QStringView name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QStringView(names[i]))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

} // namespace

QString vekColorVisionName(VekColorVision value) {
    return QString::fromUtf16(colorVisionNames.at(static_cast<std::size_t>(value)));
}

std::optional<VekColorVision> vekColorVisionFromName(QStringView name) {
    return fromName<VekColorVision>(colorVisionNames, name);
}

QString vekAmbianceName(VekAmbiance value) {
    return QString::fromUtf16(ambianceNames.at(static_cast<std::size_t>(value)));
}

std::optional<VekAmbiance> vekAmbianceFromName(QStringView name) {
    return fromName<VekAmbiance>(ambianceNames, name);
}

VekAppearance::VekAppearance(const QColor &seed)
    : m_seed(seed) {}

VekAppearance::VekAppearance(const QColor &seed, const Options &options)
    : m_seed(seed)
    , m_options(options) {}

VekAppearance VekAppearance::defaults() {
    return VekAppearance(QColor::fromRgba(defaultSeed));
}

VekAppearance VekAppearance::copyWith(const Changes &changes) const {
    Options options = m_options;
    // An absent bubble in the changes means "keep the current one", so removal needs its own flag.
    if (changes.clearBubble)
        options.bubble.reset();
    else if (changes.bubble)
        options.bubble = changes.bubble;
    options.highContrast = changes.highContrast.value_or(options.highContrast);
    options.pureBlack = changes.pureBlack.value_or(options.pureBlack);
    options.colorVision = changes.colorVision.value_or(options.colorVision);
    options.reduceTransparency = changes.reduceTransparency.value_or(options.reduceTransparency);
    options.ambiance = changes.ambiance.value_or(options.ambiance);
    return VekAppearance(changes.seed.value_or(m_seed), options);
}

namespace {

// By value, whatever colour model (RGB, HSV, ...) each side was built with.
bool sameColor(const std::optional<QColor> &a, const std::optional<QColor> &b) {
    // Two absent colours are equal; an absent and a present one are not.
    if (!a || !b)
        return a.has_value() == b.has_value();
    // QColor's own operator== also compares the colour model, so an HSV red would differ from an
    // RGB red; rgba64 brings both to RGB first.
    return a->rgba64() == b->rgba64();
}

} // namespace

bool operator==(const VekAppearance &a, const VekAppearance &b) {
    return sameColor(a.m_seed, b.m_seed) && sameColor(a.m_options.bubble, b.m_options.bubble) &&
           a.m_options.highContrast == b.m_options.highContrast &&
           a.m_options.pureBlack == b.m_options.pureBlack &&
           a.m_options.colorVision == b.m_options.colorVision &&
           a.m_options.reduceTransparency == b.m_options.reduceTransparency &&
           a.m_options.ambiance == b.m_options.ambiance;
}
