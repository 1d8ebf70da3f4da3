#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// How much care an agent must take before calling a capability.
enum class SafetyTier {
    t0ReadOnly,        // no side effects
    t2ConfirmRequired, // needs the user's explicit confirmation
};

// The member name, as agents read it ("t0ReadOnly", "t2ConfirmRequired").
QString safetyTierName(SafetyTier tier);

// One input field of a capability; every attribute may be left out.
struct CapabilityField {
    QString name;
    std::optional<QString> type;
    std::optional<bool> required;
    std::optional<QString> description;
    std::optional<QStringList> enumValues;
};

// One named operation that an outside agent may call. Immutable.
class CapabilitySpec {
public:
    // Throws std::invalid_argument unless `name` is a lower-case letter followed by lower-case letters,
    // digits and "_".
    CapabilitySpec(QString name, QString description, SafetyTier safetyTier,
                   QList<CapabilityField> inputSchema, bool supportsDryRun = false);

    const QString &name() const { return m_name; }
    const QString &description() const { return m_description; }
    SafetyTier safetyTier() const { return m_safetyTier; }
    const QList<CapabilityField> &inputSchema() const { return m_inputSchema; }
    bool supportsDryRun() const { return m_supportsDryRun; }
    // Every capability answers before it returns.
    bool isAsync() const { return false; }

    // {"name", "description", "safetyTier", "supportsDryRun", "isAsync", "inputSchema"}, in this order; each
    // field as {"type", "required", "enum", "description"}, leaving out what it does not have.
    nlohmann::ordered_json toJson() const;

private:
    QString m_name;
    QString m_description;
    SafetyTier m_safetyTier;
    QList<CapabilityField> m_inputSchema;
    bool m_supportsDryRun;
};

// An application's capabilities, by name, in the order they were registered.
class CapabilityRegistry {
public:
    CapabilityRegistry(QString name, QString version, QString description);

    const QString &name() const { return m_name; }
    const QString &version() const { return m_version; }
    const QString &description() const { return m_description; }
    // In registration order.
    const QList<CapabilitySpec> &specs() const { return m_specs; }

    // Throws std::invalid_argument ("duplicate capability: <name>") and keeps the registry as it was when a
    // capability of that name is already present.
    void registerCapability(CapabilitySpec spec);
    // A new list of all capabilities sorted by name (code-unit order).
    QList<CapabilitySpec> list() const;

private:
    QString m_name;
    QString m_version;
    QString m_description;
    QList<CapabilitySpec> m_specs;
};
