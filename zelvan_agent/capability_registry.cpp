/*
 * Describes the operations an application offers to agents and writes each description as JSON. A
 * CapabilitySpec checks its name when it is constructed, and the registry refuses a second spec of
 * the same name, so every registered name is well formed and unique. The registry keeps
 * registration order and sorts only in the copy that list() returns.
 */
#include "zelvan_agent/capability_registry.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace {

// Tests whether each attribute is present, not its value: required = false is written as false,
// and an empty value list as an empty array, while an unset attribute leaves no key.
nlohmann::ordered_json fieldJson(const CapabilityField &field) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (field.type)
        json["type"] = field.type->toStdString();
    if (field.required)
        json["required"] = *field.required;
    if (field.enumValues) {
        json["enum"] = nlohmann::ordered_json::array();
        for (const QString &value : *field.enumValues)
            json["enum"].push_back(value.toStdString());
    }
    if (field.description)
        json["description"] = field.description->toStdString();
    return json;
}

} // namespace

QString safetyTierName(SafetyTier tier) {
    switch (tier) {
    case SafetyTier::t0ReadOnly:
        return u"t0ReadOnly"_qs;
    case SafetyTier::t2ConfirmRequired:
        return u"t2ConfirmRequired"_qs;
    }
    // Reached only by a value outside the enumerators; a new tier needs its own case above, or its
    // name is empty in the JSON.
    return {};
}

CapabilitySpec::CapabilitySpec(QString name, QString description, SafetyTier safetyTier,
                               QList<CapabilityField> inputSchema, bool supportsDryRun)
    : m_name(std::move(name))
    , m_description(std::move(description))
    , m_safetyTier(safetyTier)
    , m_inputSchema(std::move(inputSchema))
    , m_supportsDryRun(supportsDryRun) {
    static const QRegularExpression valid(QRegularExpression::anchoredPattern(u"[a-z][a-z0-9_]*"_qs));
    // Tests the member because the parameter has already been moved from. Throwing here means no
    // spec with a bad name can exist.
    if (!valid.match(m_name).hasMatch())
        throw std::invalid_argument("capability names must match ^[a-z][a-z0-9_]*$");
}

nlohmann::ordered_json CapabilitySpec::toJson() const {
    nlohmann::ordered_json schema = nlohmann::ordered_json::object();
    // Fields are keyed by name, so of two fields with the same name the later description replaces
    // the earlier one.
    for (const CapabilityField &field : m_inputSchema)
        schema[field.name.toStdString()] = fieldJson(field);
    return {
        {"name", m_name.toStdString()},
        {"description", m_description.toStdString()},
        {"safetyTier", safetyTierName(m_safetyTier).toStdString()},
        {"supportsDryRun", m_supportsDryRun},
        {"isAsync", isAsync()},
        {"inputSchema", std::move(schema)},
    };
}

CapabilityRegistry::CapabilityRegistry(QString name, QString version, QString description)
    : m_name(std::move(name))
    , m_version(std::move(version))
    , m_description(std::move(description)) {}

void CapabilityRegistry::registerCapability(CapabilitySpec spec) {
    // Runs before the append, so a refused spec leaves the list untouched.
    const bool taken = std::any_of(m_specs.cbegin(), m_specs.cend(), [&](const CapabilitySpec &present) {
        return present.name() == spec.name();
    });
    if (taken)
        throw std::invalid_argument("duplicate capability: " + spec.name().toStdString());
    m_specs.append(std::move(spec));
}

QList<CapabilitySpec> CapabilityRegistry::list() const {
    QList<CapabilitySpec> sorted = m_specs;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CapabilitySpec &a, const CapabilitySpec &b) { return a.name() < b.name(); });
    return sorted;
}
