#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace ondrix {

class AppLocalizations;

// Every failure a user sees during a transfer falls into one of these kinds, each with one localised text.
enum class TransferErrorKind {
    pinRequired,
    certificateMismatch,
    rejected,
    cancelled,
    timeout,
    networkLost,
    peerUnavailable,
    permissionDenied,
    engineNotReady,
    missingFile,
    diskFull,
    diskWrite,
    integrityFailed,
    incompatiblePeer,
    unknown,
};

// "TransferErrorKind." followed by the member name.
QString transferErrorKindName(TransferErrorKind kind);

class TransferErrorSummary {
public:
    explicit constexpr TransferErrorSummary(TransferErrorKind kind)
        : m_kind(kind) {}
    constexpr TransferErrorKind kind() const { return m_kind; }

    // The summary of an absent error.
    static const TransferErrorSummary none;

private:
    TransferErrorKind m_kind;
};

// Classifies a thrown error by its type where the type is known, else by its text. A null pointer is unknown.
TransferErrorSummary classifyTransferError(const std::exception_ptr &error);
// Classifies an error known only by its text, such as a failed session's error message.
TransferErrorSummary classifyTransferError(const std::optional<QString> &errorText);

QString humanTransferError(const AppLocalizations &texts, const std::exception_ptr &error);
QString humanTransferError(const AppLocalizations &texts, const std::optional<QString> &errorText);
QString humanTransferError(const AppLocalizations &texts, TransferErrorKind kind);

QString offlineNetworkText(const AppLocalizations &texts);
QString discoveryFailureText(const AppLocalizations &texts);

} // namespace ondrix
