/*
 * Builds the catalogue of operations that an outside agent can look up, in one pass: the
 * registry's identity first, then one declaration after another. Peer discovery alone sits in the
 * read-only tier; the four operations that send something or start or stop sharing sit in the
 * confirmation tier. The limits worded in the descriptions, such as the PIN length, are text for
 * the agent, and this code only declares operations without running them.
 */
#include "zelvan_ondrix/agent/agent_registry.h"

namespace ondrix {

namespace {

// Shared by both send operations, so that each tells the agent to run discovery first to get an
// id.
const QString peerIdDescription = u"peer id from lan_discover_peers"_qs;

CapabilityField requiredField(QString name, QString type, QString description) {
    return {.name = std::move(name),
            .type = std::move(type),
            .required = true,
            .description = std::move(description)};
}

// Leaves `required` out of the initializer, so what makes the field optional is that member's
// default in CapabilityField.
CapabilityField optionalField(QString name, QString type, QString description) {
    return {.name = std::move(name), .type = std::move(type), .description = std::move(description)};
}

} // namespace

CapabilityRegistry buildOndrixAgentRegistry() {
    CapabilityRegistry registry(
        u"zelvan-ondrix"_qs, u"0.1.0"_qs,
        u"Local encrypted LAN file sharing control (discover, send files, send text, web "
        u"drop). No cloud upload, no analytics, LAN only."_qs);
    registry.registerCapability(CapabilitySpec(
        u"lan_discover_peers"_qs, u"List discovered LAN peers (id, alias, ip, port, trusted, protocol)."_qs,
        SafetyTier::t0ReadOnly, {}));
    registry.registerCapability(CapabilitySpec(
        u"lan_send_files"_qs,
        u"Send files to a discovered peer. Every path must exist inside an allowed directory."_qs,
        SafetyTier::t2ConfirmRequired,
        {requiredField(u"peer_id"_qs, u"string"_qs, peerIdDescription),
         requiredField(u"file_paths"_qs, u"array"_qs, u"files to send, all inside allowed dirs"_qs)},
        true));
    registry.registerCapability(CapabilitySpec(
        u"lan_send_text"_qs, u"Send a text message to a discovered peer."_qs, SafetyTier::t2ConfirmRequired,
        {requiredField(u"peer_id"_qs, u"string"_qs, peerIdDescription),
         requiredField(u"text"_qs, u"string"_qs, u"non-empty text to send"_qs)},
        true));
    // Built on its own because the helpers take no enum values; the list must be set before the
    // field is copied into the specification below.
    CapabilityField mode = requiredField(u"mode"_qs, u"enum"_qs, u"sharing direction"_qs);
    mode.enumValues = QStringList{u"send_to_browser"_qs, u"receive_from_browser"_qs};
    registry.registerCapability(CapabilitySpec(
        u"webdrop_start"_qs,
        u"Start a Web Drop browser-sharing session. PIN optional but must be at least 4 characters when set."_qs,
        SafetyTier::t2ConfirmRequired,
        {mode, optionalField(u"file_paths"_qs, u"array"_qs, u"files to share (send_to_browser mode)"_qs),
         optionalField(u"pin"_qs, u"string"_qs, u"optional PIN, minimum 4 characters"_qs)},
        true));
    registry.registerCapability(CapabilitySpec(u"webdrop_stop"_qs, u"Stop the active Web Drop session."_qs,
                                               SafetyTier::t2ConfirmRequired, {}));
    return registry;
}

} // namespace ondrix
