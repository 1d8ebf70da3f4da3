/*
 * Turns a transfer failure, whether a thrown exception, a failure reported by the engine or a bare
 * text, into one TransferErrorKind and then into a message in the user's language. Each input is
 * first reduced to a Typed value, which classify() judges by the engine's kind where that is
 * precise enough and otherwise by searching the text for known phrases. The phrases are lower
 * case, so text must be lowered before it gets there. The messages sit in a table indexed by the
 * kind, so the enum and the tables must keep the same order.
 */
#include "zelvan_ondrix/app/transfer_error.h"

#include "zelvan_ondrix/l10n/app_localizations.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/transfer/io_errors.h"

#include <QStringList>
#include <initializer_list>

namespace ondrix {

namespace {

using Kind = TransferErrorKind;
using transfer::FailureKind;

// What classify() needs to know of an error, whatever form it came in.
struct Typed {
    FailureKind kind = FailureKind::unknown;
    // Qt's code when the error came from a socket (ConnectionRefusedError is 0, so "no code" must be absent).
    std::optional<QAbstractSocket::SocketError> socketCode;
    // Must already be lower case, because the phrase searches are case-sensitive.
    QString text;
};

bool containsAny(const QString &text, std::initializer_list<QStringView> phrases) {
    for (QStringView phrase : phrases)
        if (text.contains(phrase))
            return true;
    return false;
}

// The order matters only for texts with several phrases; a text with none of them counts as a
// general write failure. "no space left on device" gives diskFull.
Kind fileSystemKind(const QString &text) {
    if (containsAny(text, {u"no space", u"not enough space"}))
        return Kind::diskFull;
    if (containsAny(text, {u"permission denied", u"operation not permitted", u"access denied",
                           u"read-only file system"}))
        return Kind::permissionDenied;
    if (containsAny(text, {u"no such file", u"not found"}))
        return Kind::missingFile;
    return Kind::diskWrite;
}

// Permission is tested first, by code or by words, then a refused connection. Anything else on a
// socket counts as a lost network. An absent code equals none of the enum values, so the text
// alone decides then.
Kind socketKind(std::optional<QAbstractSocket::SocketError> code, const QString &text) {
    if (code == QAbstractSocket::SocketAccessError ||
        containsAny(text, {u"permission denied", u"operation not permitted", u"eperm", u"eacces"}))
        return Kind::permissionDenied;
    if (code == QAbstractSocket::ConnectionRefusedError || text.contains(u"connection refused"))
        return Kind::peerUnavailable;
    return Kind::networkLost;
}

// One matching phrase is enough for the row to apply.
struct TextRule {
    std::initializer_list<QStringView> phrases;
    Kind kind;
};

// Earlier rows win: a text naming a certificate and the network is a certificate problem.
const TextRule textRules[] = {
    {{u"pin required", u"http 401"}, Kind::pinRequired},
    {{u"handshakeexception", u"certificate"}, Kind::certificateMismatch},
    {{u"rejected", u"http 403"}, Kind::rejected},
    {{u"cancelled", u"canceled"}, Kind::cancelled},
    {{u"http 422", u"hash mismatch"}, Kind::integrityFailed},
    {{u"no space", u"not enough space"}, Kind::diskFull},
    {{u"permission denied", u"operation not permitted", u"access denied", u"local network"},
     Kind::permissionDenied},
    {{u"transfer engine is not ready"}, Kind::engineNotReady},
    {{u"missing localpath", u"no such file", u"not found"}, Kind::missingFile},
    {{u"malformed", u"unable to parse", u"http 409", u"http 500"}, Kind::incompatiblePeer},
    {{u"connection refused", u"http 404"}, Kind::peerUnavailable},
    {{u"connection reset", u"broken pipe", u"network", u"socket"}, Kind::networkLost},
};

// The kinds the engine names exactly. Socket and file-system failures are told apart by the system's
// own words, which are all the engine has of them.
std::optional<Kind> knownKind(FailureKind kind) {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new FailureKind here.
    switch (kind) {
    case FailureKind::pinRequired:
        return Kind::pinRequired;
    case FailureKind::certificate:
        return Kind::certificateMismatch;
    case FailureKind::rejected:
        return Kind::rejected;
    case FailureKind::cancelled:
        return Kind::cancelled;
    case FailureKind::timeout:
        return Kind::timeout;
    case FailureKind::fileMissing:
        return Kind::missingFile;
    case FailureKind::integrity:
        return Kind::integrityFailed;
    // A transfer that ended early is shown to the user as a connection problem.
    case FailureKind::incomplete:
        return Kind::networkLost;
    case FailureKind::peerProtocol:
        return Kind::incompatiblePeer;
    case FailureKind::notFound:
        return Kind::peerUnavailable;
    // These are too broad to name one cause, so the empty result sends classify() on to the text.
    case FailureKind::unknown:
    case FailureKind::socket:
    case FailureKind::fileSystem:
        break;
    }
    return std::nullopt;
}

// Goes from the most to the least reliable evidence: the engine's exact kind, then timeout
// wording, then the file-system and socket rules, and last the general phrase table.
Kind classify(const Typed &error) {
    if (const std::optional<Kind> known = knownKind(error.kind))
        return *known;
    const QString &text = error.text;
    // Must come before the socket check: a socket error reading "connection timed out" is a
    // timeout here, while socketKind would call it networkLost.
    if (containsAny(text, {u"timed out", u"timeout"}))
        return Kind::timeout;
    // The exception name in the text serves errors that carry no kind, such as stored ones:
    // "filesystemexception: permission denied" still reaches the file-system rules.
    if (error.kind == FailureKind::fileSystem || text.contains(u"filesystemexception"))
        return fileSystemKind(text);
    // For an error known only by its text the code is absent, so "socketexception: connection
    // refused" becomes peerUnavailable through its wording.
    if (error.kind == FailureKind::socket || text.contains(u"socketexception"))
        return socketKind(error.socketCode, text);
    // Reached when neither a kind nor an exception name settled the matter; "http 403", for
    // example, gives rejected.
    for (const TextRule &rule : textRules)
        if (containsAny(text, rule.phrases))
            return rule.kind;
    return Kind::unknown;
}

QString lowerText(const std::exception &error) {
    return QString::fromUtf8(error.what()).toLower();
}

// Rethrowing is the way to get at the type inside an exception_ptr. SocketException must be caught
// before std::exception, since the first matching handler wins and its socket code would otherwise
// be lost.
Typed typedError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const transfer::SocketException &e) {
        return {e.kind(), e.code(), lowerText(e)};
    } catch (const std::exception &e) {
        return {transfer::failureKindOf(e), {}, lowerText(e)};
    } catch (...) {
        // Something not derived from std::exception has no text to search; the default value ends
        // up as Kind::unknown.
        return {};
    }
}

struct TextPair {
    const char16_t *english;
    const char16_t *chinese;
};

// Indexed by TransferErrorKind.
const TextPair kindTexts[] = {
    {u"The other device requires a PIN, or the PIN was incorrect. Check the PIN on that device and try "
     u"again.",
     u"对方需要 PIN 码，或 PIN 不正确。请查看对方设备上的 PIN 后重试。"},
    {u"The other device\u2019s identity could not be verified, so the transfer was stopped safely. Pair "
     u"again by "
     u"QR code or manual address; do not reuse the old address.",
     u"无法确认对方身份，已安全停止传输。请重新扫码或手动连接；不要继续使用旧地址。"},
    {u"The other device declined this transfer. Ask the recipient, then send it again.",
     u"对方拒绝了这次传输。征得对方同意后可以重新发送。"},
    {u"The transfer was cancelled. Start it again if you still need to send it.",
     u"传输已取消。如仍需发送，请重新发起。"},
    {u"The other device took too long to respond. Make sure its app is still open and both devices are on "
     u"the "
     u"same Wi-Fi, then try again.",
     u"等待对方回应超时。请确认对方应用仍打开、两台设备在同一 Wi-Fi，然后重试。"},
    {u"The network connection was interrupted. Check Wi-Fi or move both devices onto the same network, then "
     u"try "
     u"again.",
     u"网络连接中断。请检查 Wi-Fi，或让两台设备靠近同一路由器后重试。"},
    {u"The other device cannot be reached right now. Make sure it is online on the same LAN, or scan or "
     u"refresh "
     u"and try again.",
     u"暂时连不上对方设备。请确认对方在线并在同一局域网，或重新扫码/刷新后再试。"},
    {u"The system blocked local-network or file access. Allow the permission in system settings, then try "
     u"again.",
     u"系统阻止了本地网络或文件访问。请在系统设置中允许相应权限，然后重试。"},
    {u"The transfer service is not ready yet. Wait a moment and try again; restart the app if it keeps "
     u"happening.",
     u"传输服务还没有准备好。请稍等片刻再试；若持续出现，请重启应用。"},
    {u"A file to send no longer exists or cannot be read. Choose the file again, then send it.",
     u"要发送的文件已经不存在或无法读取。请重新选择文件后再发送。"},
    {u"There is not enough disk space, so the file was not fully saved. Free space or change the save "
     u"folder, "
     u"then try again.",
     u"磁盘空间不足，文件没有完整保存。请清理空间或更换保存目录后重试。"},
    {u"The receiving device could not write the file. Check the save-folder permission, then try again.",
     u"接收设备无法写入文件。请检查保存目录权限后重试。"},
    {u"The file integrity check failed, so the damaged file was not treated as complete. Send it again; if "
     u"this "
     u"repeats, check the network or storage.",
     u"文件校验不一致，已阻止损坏文件被当成完成文件。请重新发送；若反复出现，请检查网络或存储。"},
    {u"The other device returned data this app could not understand. Update both devices to the latest "
     u"version, "
     u"then try again.",
     u"对方返回了无法识别的数据。请把两台设备上的应用都升级到最新版本后重试。"},
    {u"This transfer did not complete. Make sure both devices are on the same Wi-Fi and try again; if it "
     u"keeps "
     u"failing, send feedback from Settings.",
     u"这次传输没有完成。请确认两台设备在同一 Wi-Fi 后重试；若反复失败，可从设置页提交反馈。"},
};
// Checks the number of texts, not their order: unknown is 14, so 15 rows are needed. It relies on
// unknown staying the last enumerator, and a new kind needs its row at the matching position.
static_assert(std::size(kindTexts) == static_cast<std::size_t>(Kind::unknown) + 1);

QString localised(const AppLocalizations &texts, const TextPair &pair) {
    return texts.choose(QString::fromUtf16(pair.english), QString::fromUtf16(pair.chinese));
}

} // namespace

// Has the same kind as an error nobody could classify, so the kind alone does not tell the two
// apart.
const TransferErrorSummary TransferErrorSummary::none{TransferErrorKind::unknown};

// Looks the name up by enum value: diskFull is 10 and gives "TransferErrorKind.diskFull". A new
// kind needs its name at the same position in this list.
QString transferErrorKindName(TransferErrorKind kind) {
    static const QStringList names = {
        u"pinRequired"_qs,     u"certificateMismatch"_qs, u"rejected"_qs,        u"cancelled"_qs,
        u"timeout"_qs,         u"networkLost"_qs,         u"peerUnavailable"_qs, u"permissionDenied"_qs,
        u"engineNotReady"_qs,  u"missingFile"_qs,         u"diskFull"_qs,        u"diskWrite"_qs,
        u"integrityFailed"_qs, u"incompatiblePeer"_qs,    u"unknown"_qs,
    };
    return u"TransferErrorKind."_qs + names.at(static_cast<int>(kind));
}

// The null check must come first, because rethrowing a null exception_ptr is undefined behaviour.
TransferErrorSummary classifyTransferError(const std::exception_ptr &error) {
    if (!error)
        return TransferErrorSummary::none;
    return TransferErrorSummary(classify(typedError(error)));
}

// The presence of a text decides, not the kind: a session or file with a kind but no text is
// passed over. With no text anywhere the result is empty, which classifies as none.
ReportedFailure reportedFailure(const transfer::TransferSession &session) {
    if (session.errorMessage())
        return {session.errorMessage(), session.errorKind()};
    for (const auto &[id, progress] : session.progressByFile())
        if (progress.errorMessage())
            return {progress.errorMessage(), progress.errorKind()};
    return {};
}

// A known kind is enough without a text, so timeout with no text still gives timeout. No socket
// code is available on this path.
TransferErrorSummary classifyTransferError(const ReportedFailure &failure) {
    if (!failure.text && failure.kind == FailureKind::unknown)
        return TransferErrorSummary::none;
    return TransferErrorSummary(classify({failure.kind, {}, failure.text.value_or(QString()).toLower()}));
}

// The kind stays unknown, so the wording alone decides: "HTTP 401" is lowered to "http 401" and
// gives pinRequired, while an absent text gives none.
TransferErrorSummary classifyTransferError(const std::optional<QString> &errorText) {
    return classifyTransferError(ReportedFailure{errorText});
}

// The other overloads end here after classifying their input, so a kind has the same message
// whichever way the error arrived.
QString humanTransferError(const AppLocalizations &texts, TransferErrorKind kind) {
    return localised(texts, kindTexts[static_cast<std::size_t>(kind)]);
}

QString humanTransferError(const AppLocalizations &texts, const std::exception_ptr &error) {
    return humanTransferError(texts, classifyTransferError(error).kind());
}

QString humanTransferError(const AppLocalizations &texts, const ReportedFailure &failure) {
    return humanTransferError(texts, classifyTransferError(failure).kind());
}

QString humanTransferError(const AppLocalizations &texts, const std::optional<QString> &errorText) {
    return humanTransferError(texts, classifyTransferError(errorText).kind());
}

QString offlineNetworkText(const AppLocalizations &texts) {
    return localised(texts,
                     {u"No local network was detected. Join Wi-Fi or Ethernet, then use refresh in the "
                      u"top bar.",
                      u"未检测到局域网连接。接入 Wi-Fi 或有线网络后点右上角刷新。"});
}

// Stands apart from kindTexts because it describes a search without a result, not a classified
// error.
QString discoveryFailureText(const AppLocalizations &texts) {
    return localised(texts,
                     {u"No device was found. Make sure the other device has ZelVan Ondrix or LocalSend "
                      u"open and both devices are on the same Wi-Fi; you can also check the IP address "
                      u"and try again.",
                      u"没有找到这台设备。请确认对方已打开ZelvanOndrix或 LocalSend、两台设备在同一 "
                      u"Wi-Fi；也可以检查 IP 后重试。"});
}

} // namespace ondrix
