/*
 * Turns scanned or typed text into a ShareTarget and builds the pair link that another device
 * reads. parseShareTarget tries the forms in a fixed order: pair link, web link, then a bare
 * address with an optional port. Pair links and bare addresses share the same host and port
 * checks, while web links rely on QUrl. The resulting target then decides through names, admits
 * and pinFor which device it fits and whether that device gets the PIN.
 */
#include "zelvan_transfer/core/pairing/share_target.h"

#include "zelvan_transfer/core/protocol/form_query.h"

#include <QRegularExpression>
#include <QUrl>

namespace transfer {
namespace {

// Shared by encodePairUri and parseShareTarget, so that links written here are also recognised
// here.
const QString pairLinkPrefix = QStringLiteral("rodedidazov://pair");
// Used only for a typed address without a port; a pair link has to name its own.
constexpr int defaultPeerPort = 53317;
constexpr int maxPort = 65535;

// An optional sign, then decimal digits or "0x" and hexadecimal digits; white space around is ignored.
std::optional<qint64> parseInteger(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Group 2 is filled only by the "0x" form, so "0x10" gives 16 and "010" gives 10, not an octal
    // 8. A number too large for 64 bits clears ok and yields no value.
    const qint64 magnitude = match.capturedView(2).isEmpty() ? match.capturedView(3).toLongLong(&ok, 10)
                                                             : match.capturedView(2).toLongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return match.capturedView(1) == u"-" ? -magnitude : magnitude;
}

bool isIpv4Address(const QString &host) {
    static const QRegularExpression octet(QStringLiteral("^(0|[1-9][0-9]{0,2})$"));
    const QStringList parts = host.split(u'.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const QString &part) {
               return octet.match(part).hasMatch() && part.toInt() <= 255;
           });
}

// Letters, digits and inner hyphens in labels of up to 63, at most 253 in all; a last label of digits alone
// would make a malformed IPv4 address pass for a name.
bool isDnsName(const QString &host) {
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    const QStringList labels = host.split(u'.');
    // split gives at least one part even for an empty host, so last() is always valid; the empty
    // label then fails the pattern.
    return host.size() <= 253 && !digitsOnly.match(labels.last()).hasMatch() &&
           std::all_of(labels.begin(), labels.end(),
                       [](const QString &part) { return label.match(part).hasMatch(); });
}

bool isProbeableHost(const QString &host) {
    return isIpv4Address(host) || isDnsName(host);
}

bool isPort(qint64 port) {
    return port > 0 && port <= maxPort;
}

std::optional<ShareTarget> parsePairLink(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // The query is taken still percent-encoded so that FormQuery splits it before decoding; an
    // encoded "&" inside a value would otherwise cut it in two. The encoded form is plain ASCII,
    // so toLatin1 loses nothing.
    const std::optional<FormQuery> parameters = FormQuery::decode(url.query(QUrl::FullyEncoded).toLatin1());
    if (!parameters)
        return std::nullopt;
    const QString ip = parameters->value(u"ip").value_or(QString());
    // A missing or unreadable port becomes 0, which isPort refuses.
    const qint64 port = parseInteger(parameters->value(u"port").value_or(QString())).value_or(0);
    if (ip.isEmpty() || !isPort(port) || !isProbeableHost(ip))
        return std::nullopt;
    // HTTPS is on unless the link says exactly "0", so a link without the key also means HTTPS.
    return ShareTarget(ShareTargetKind::pairing, ip, int(port), parameters->value(u"https") != u"0",
                       parameters->value(u"pin"), parameters->value(u"fp"));
}

std::optional<ShareTarget> parseWebLink(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Text such as "myhost:8080" can parse with "myhost" as its scheme; it is turned away here and
    // parseManualAddress gets its chance.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    const bool https = scheme == u"https";
    return ShareTarget(ShareTargetKind::webDrop, url.host(), url.port(https ? 443 : 80), https);
}

std::optional<ShareTarget> parseManualAddress(const QString &text) {
    // The host part admits no colon or slash, so IPv6 addresses and whole URLs do not match. Five
    // digits cannot overflow, and a port such as 99999 is refused by isPort below.
    static const QRegularExpression pattern(QStringLiteral("^\\[?([^\\]:/]+)\\]?(?::([0-9]{1,5}))?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString host = match.captured(1);
    const qint64 port =
        match.capturedView(2).isEmpty() ? defaultPeerPort : match.capturedView(2).toLongLong();
    if (!isPort(port) || !isProbeableHost(host))
        return std::nullopt;
    return ShareTarget(ShareTargetKind::manualAddress, host, int(port), true);
}

} // namespace

ShareTarget::ShareTarget(ShareTargetKind kind, QString ip, int port, bool https, std::optional<QString> pin,
                         std::optional<QString> fingerprint)
    : m_kind(kind)
    , m_ip(std::move(ip))
    , m_port(port)
    , m_https(https)
    , m_pin(std::move(pin))
    , m_fingerprint(std::move(fingerprint)) {}

// A target without a fingerprint names no device. Case is ignored, so the same hexadecimal digits
// match in either case.
bool ShareTarget::names(const PeerDevice &device) const {
    return m_fingerprint && !m_fingerprint->isEmpty() &&
           m_fingerprint->compare(device.fingerprint(), Qt::CaseInsensitive) == 0;
}

// Wider than names: without a fingerprint there is nothing to compare, and every device is
// admitted.
bool ShareTarget::admits(const PeerDevice &device) const {
    return !m_fingerprint || m_fingerprint->isEmpty() || names(device);
}

// Requires names, not just admits: a link with a PIN but no fingerprint admits every device and
// yields its PIN to none.
std::optional<QString> ShareTarget::pinFor(const PeerDevice &device) const {
    if (!m_pin || m_pin->isEmpty() || !names(device))
        return std::nullopt;
    return m_pin;
}

QString encodePairUri(const PeerDevice &self, const std::optional<QString> &pin) {
    // The values are encoded because an "&" or "=" in an alias would otherwise be read as a
    // separator. parsePairLink does not read the alias back.
    QString link = pairLinkPrefix + u"?ip="_qs + encodeFormComponent(self.ip()) + u"&port="_qs +
                   QString::number(self.port()) + u"&fp="_qs + encodeFormComponent(self.fingerprint()) +
                   u"&https="_qs + (self.https() ? u"1"_qs : u"0"_qs) + u"&alias="_qs +
                   encodeFormComponent(self.alias());
    if (pin && !pin->isEmpty())
        link += u"&pin="_qs + encodeFormComponent(*pin);
    return link;
}

std::optional<ShareTarget> parseShareTarget(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A damaged pair link ends here with no value and is not tried as another form.
    if (trimmed.startsWith(pairLinkPrefix))
        return parsePairLink(trimmed);
    if (auto web = parseWebLink(trimmed))
        return web;
    return parseManualAddress(trimmed);
}

} // namespace transfer
