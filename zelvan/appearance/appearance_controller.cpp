/*
 * Turns stored JSON text into settings and back. Reading is lenient: the helpers return nothing
 * for a missing or mistyped member, and the caller puts the default in its place. After loading,
 * the setters go through change(), which assigns the field, updates the motion switch, emits
 * changed and queues a write of the full text. That order matters, because the text is built from
 * the fields and must already hold the new value.
 */
#include "zelvan/appearance/appearance_controller.h"

#include "vekton_ui/core/motion/motion.h"
#include "zelvan/core/error_text.h"

#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcAppearance, "zelvan.appearance", QtInfoMsg)

namespace {

using Json = nlohmann::ordered_json;

// Indexed by the enum's value in both directions, so the order must match ZelvanThemeMode: light
// is 1 and its name stands at index 1. The names are also the stored form, so renaming one makes
// files that hold it fall back to system.
constexpr std::array themeModeNames{u"system", u"light", u"dark"};

QString themeModeName(ZelvanThemeMode mode) {
    return QString::fromUtf16(themeModeNames.at(static_cast<std::size_t>(mode)));
}

// The result points into the object and is valid only while that object lives unchanged. A member
// holding null is found, not absent; the type checks of the callers turn it away.
const Json *member(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> stringMember(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<bool> boolMember(const Json &object, const char *key) {
    const Json *value = member(object, key);
    return value && value->is_boolean() ? std::optional(value->get<bool>()) : std::nullopt;
}

// Any number, truncated, of which the low 32 bits are the ARGB colour. Reduced arithmetically, since a
// double beyond the integer range cannot be cast.
std::optional<QColor> colorMember(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    quint32 argb = 0;
    if (value->is_number_unsigned())
        argb = static_cast<quint32>(value->get<std::uint64_t>());
    else if (value->is_number_integer())
        argb = static_cast<quint32>(static_cast<std::uint64_t>(value->get<std::int64_t>()));
    else {
        // fmod keeps the sign of its first operand, so a negative remainder is moved up by 2^32:
        // -1.5 truncates to -1 and becomes 4294967295, opaque white, just as the integer -1 does.
        double low = std::fmod(std::trunc(value->get<double>()), 4294967296.0);
        argb = static_cast<quint32>(low < 0 ? low + 4294967296.0 : low);
    }
    return QColor::fromRgba(argb);
}

// Only a whole JSON number counts; it is clamped without narrowing first.
std::optional<int> fontStepMember(const Json &object) {
    const Json *value = member(object, "fontStep");
    // 3 is accepted, while 3.0 parses as a floating-point number and is rejected.
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // Unsigned values are handled first because is_number_integer() holds for them too. Read as
    // signed, a number above the signed 64-bit range would turn negative and clamp to 0 instead of
    // 7.
    if (value->is_number_unsigned())
        return static_cast<int>(
            std::min<std::uint64_t>(value->get<std::uint64_t>(), ZelvanAppearanceController::maxFontStep));
    return static_cast<int>(
        std::clamp<std::int64_t>(value->get<std::int64_t>(), 0, ZelvanAppearanceController::maxFontStep));
}

// A missing member, one that is not a string and an empty result from fromName look the same to
// the caller, which then applies its default.
template <typename Enum, typename FromName>
std::optional<Enum> enumMember(const Json &object, const char *key, FromName fromName) {
    const auto name = stringMember(object, key);
    return name ? fromName(*name) : std::nullopt;
}

std::optional<ZelvanThemeMode> themeModeFromName(QStringView name) {
    for (std::size_t i = 0; i < themeModeNames.size(); ++i) {
        if (name == QStringView(themeModeNames[i]))
            return static_cast<ZelvanThemeMode>(i);
    }
    return std::nullopt;
}

// The language member counts only when locale is missing, not a string or empty. A locale of "fr"
// therefore gives "system" without a look at language.
QString localeCodeOf(const Json &object) {
    auto code = stringMember(object, "locale");
    if (!code || code->isEmpty())
        code = stringMember(object, "language");
    return code && (*code == u"zh"_qs || *code == u"en"_qs) ? *code : u"system"_qs;
}

// The seed passed in is used when the source has no numeric seed of its own. A bubble that is
// absent or mistyped stays empty rather than taking a default colour.
VekAppearance appearanceOf(const Json &source, const QColor &seed) {
    VekAppearance::Options options;
    options.bubble = colorMember(source, "bubble");
    options.highContrast = boolMember(source, "highContrast").value_or(false);
    options.pureBlack = boolMember(source, "pureBlack").value_or(false);
    options.colorVision = enumMember<VekColorVision>(source, "colorVision", vekColorVisionFromName)
                              .value_or(VekColorVision::standard);
    options.reduceTransparency = boolMember(source, "reduceTransparency").value_or(false);
    options.ambiance =
        enumMember<VekAmbiance>(source, "ambiance", vekAmbianceFromName).value_or(VekAmbiance::subtle);
    return VekAppearance(colorMember(source, "seed").value_or(seed), options);
}

Json parseObject(const std::optional<QString> &text) {
    if (!text)
        return Json::object();
    // The false turns exceptions off: malformed text gives a discarded value, which is not an
    // object and so ends as the empty object, like a valid array or number.
    Json json = Json::parse(text->toStdString(), nullptr, false);
    return json.is_object() ? json : Json::object();
}

} // namespace

ZelvanAppearanceController::ZelvanAppearanceController(const QColor &seed, Write write)
    : m_write(std::move(write))
    , m_appearance(seed) {}

// The parameters are taken by value because the coroutine can outlive the caller's arguments while
// it waits for the read.
QCoro::Task<std::unique_ptr<ZelvanAppearanceController>>
ZelvanAppearanceController::load(QColor seed, Read read, Write write) {
    // make_unique cannot reach the private constructor.
    std::unique_ptr<ZelvanAppearanceController> controller(
        new ZelvanAppearanceController(seed, std::move(write)));
    std::optional<QString> text;
    try {
        text = co_await read();
    } catch (...) {
        qCDebug(lcAppearance) << "reading the stored appearance failed:"
                              << zelvanErrorText(std::current_exception());
        text.reset();
    }
    const Json top = parseObject(text);
    // The look may sit in a nested "appearance" object or at the top level; mode, locale, font
    // step, bold text and reduced motion are read from the top level in both cases. toJsonText()
    // writes the flat form.
    const Json *nested = member(top, "appearance");
    controller->m_appearance = appearanceOf(nested && nested->is_object() ? *nested : top, seed);
    controller->m_themeMode =
        enumMember<ZelvanThemeMode>(top, "mode", themeModeFromName).value_or(ZelvanThemeMode::system);
    controller->m_localeCode = localeCodeOf(top);
    controller->m_fontStep = fontStepMember(top).value_or(1);
    controller->m_boldText = boolMember(top, "boldText").value_or(false);
    controller->m_reduceMotion = boolMember(top, "reduceMotion").value_or(false);
    // Loading bypasses change(), so the motion switch has to be set here for a stored reduceMotion
    // to work from the start.
    VekMotion::setAnimationsDisabled(controller->m_reduceMotion);
    co_return controller;
}

std::optional<QLocale> ZelvanAppearanceController::locale() const {
    if (m_localeCode == u"system"_qs)
        return std::nullopt;
    return m_localeCode == u"zh"_qs ? QLocale(QLocale::Chinese, QLocale::China) : QLocale(m_localeCode);
}

QString ZelvanAppearanceController::language(const QStringList &preferredLocales) const {
    if (m_localeCode != u"system"_qs)
        return m_localeCode;
    // For fr-FR, zh-Hant-TW, en-US the result is "zh": French is passed over and the first match
    // ends the search.
    for (const QString &name : preferredLocales) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Chinese)
            return u"zh"_qs;
        if (language == QLocale::English)
            return u"en"_qs;
    }
    return u"en"_qs;
}

QString ZelvanAppearanceController::toJsonText() const {
    // Opaque red is written as the unsigned number 4294901760, which colorMember() reads back to
    // the same ARGB bits.
    const auto argb = [](const QColor &color) { return static_cast<std::uint32_t>(color.rgba()); };
    Json json = Json::object();
    json["seed"] = argb(m_appearance.seed());
    // An empty bubble is written as null, which colorMember() rejects as not a number, so it reads
    // back as empty.
    json["bubble"] = m_appearance.bubble() ? Json(argb(*m_appearance.bubble())) : Json();
    json["highContrast"] = m_appearance.highContrast();
    json["pureBlack"] = m_appearance.pureBlack();
    json["colorVision"] = vekColorVisionName(m_appearance.colorVision()).toStdString();
    json["reduceTransparency"] = m_appearance.reduceTransparency();
    json["ambiance"] = vekAmbianceName(m_appearance.ambiance()).toStdString();
    json["mode"] = themeModeName(m_themeMode).toStdString();
    json["locale"] = m_localeCode.toStdString();
    json["fontStep"] = m_fontStep;
    json["boldText"] = m_boldText;
    json["reduceMotion"] = m_reduceMotion;
    return QString::fromStdString(json.dump());
}

// The field must be a member that toJsonText() reads, or the write would store the old state.
// QCoro tasks start at once, so the new value is in place and listeners have been told before the
// caller gets the task, awaited or not.
template <typename T>
QCoro::Task<> ZelvanAppearanceController::change(T &field, T value) {
    if (field == value)
        co_return;
    field = std::move(value);
    // Done for every field, since only m_reduceMotion decides the outcome, and before the signal,
    // so that listeners already meet the new motion setting.
    VekMotion::setAnimationsDisabled(m_reduceMotion);
    Q_EMIT changed();
    // The write callback and the text are taken now, so the write needs nothing of this object later. The
    // job is a named variable because GCC 12 destroys a capturing lambda temporary inside co_await twice.
    auto job = [write = m_write, text = toJsonText()] { return write(text); };
    co_await m_writes.run(std::move(job));
}

QCoro::Task<> ZelvanAppearanceController::apply(VekAppearance value) {
    return change(m_appearance, std::move(value));
}

QCoro::Task<> ZelvanAppearanceController::setMode(ZelvanThemeMode mode) {
    return change(m_themeMode, mode);
}

QCoro::Task<> ZelvanAppearanceController::setFontStep(int step) {
    // Clamped before change() compares: with 7 in place, a request for 9 becomes 7 and neither
    // notifies nor writes.
    return change(m_fontStep, std::clamp(step, 0, maxFontStep));
}

QCoro::Task<> ZelvanAppearanceController::setBoldText(bool value) {
    return change(m_boldText, value);
}

QCoro::Task<> ZelvanAppearanceController::setReduceMotion(bool value) {
    return change(m_reduceMotion, value);
}
