#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <optional>

// Which set of status colours (success, warning, danger) the interface uses.
enum class VekColorVision { standard, redGreen, blueYellow };

// Strength of the seed-coloured tint of backgrounds, bars and ambient decorations; the order is the
// order of the ambiance slider's stops.
enum class VekAmbiance { subtle, healing, vivid, rich };

// Member names as "appearance.json" stores them; absent for an unknown name.
QString vekColorVisionName(VekColorVision value);
std::optional<VekColorVision> vekColorVisionFromName(QStringView name);
QString vekAmbianceName(VekAmbiance value);
std::optional<VekAmbiance> vekAmbianceFromName(QStringView name);

// The user's choice from which every colour of the interface is derived.
class VekAppearance {
public:
    struct Options {
        std::optional<QColor> bubble;
        bool highContrast = false;
        bool pureBlack = false;
        VekColorVision colorVision = VekColorVision::standard;
        bool reduceTransparency = false;
        VekAmbiance ambiance = VekAmbiance::subtle;
    };

    struct Changes {
        std::optional<QColor> seed;
        std::optional<QColor> bubble;
        bool clearBubble = false;
        std::optional<bool> highContrast;
        std::optional<bool> pureBlack;
        std::optional<VekColorVision> colorVision;
        std::optional<bool> reduceTransparency;
        std::optional<VekAmbiance> ambiance;
    };

    static constexpr QRgb defaultSeed = 0xFF5658E8;

    explicit VekAppearance(const QColor &seed);
    VekAppearance(const QColor &seed, const Options &options);

    // The design system's default: the default seed and every option at its default.
    static VekAppearance defaults();

    const QColor &seed() const { return m_seed; }
    const std::optional<QColor> &bubble() const { return m_options.bubble; }
    bool highContrast() const { return m_options.highContrast; }
    bool pureBlack() const { return m_options.pureBlack; }
    VekColorVision colorVision() const { return m_options.colorVision; }
    bool reduceTransparency() const { return m_options.reduceTransparency; }
    VekAmbiance ambiance() const { return m_options.ambiance; }

    // clearBubble wins over a bubble given in the same call; it is the only way to remove a bubble.
    VekAppearance copyWith(const Changes &changes) const;

    // The appearance controller ignores a change that compares equal.
    friend bool operator==(const VekAppearance &a, const VekAppearance &b);

private:
    QColor m_seed;
    Options m_options;
};
