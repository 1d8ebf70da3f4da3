#pragma once

#include "zelvan_transfer/core/transfer/failure_kind.h"

#include <QString>
#include <exception>
#include <optional>

namespace transfer {
class TransferSession;
}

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

// A failure as the engine reported it: its text, and its kind where the engine knew it.
struct ReportedFailure {
    std::optional<QString> text;
    transfer::FailureKind kind = transfer::FailureKind::unknown;

    // This failure, or `fallback` as a text of unknown kind when this one has no text.
    ReportedFailure orText(const QString &fallback) const { return text ? *this : ReportedFailure{fallback}; }
};

// The failure a session reports: its own, else its first item's that has one.
ReportedFailure reportedFailure(const transfer::TransferSession &session);

// Classifies a thrown error by the kind its type carries, else by its text. A null pointer is unknown.
TransferErrorSummary classifyTransferError(const std::exception_ptr &error);
// Classifies a reported failure by its kind, else by its text.
TransferErrorSummary classifyTransferError(const ReportedFailure &failure);
// Classifies an error known only by its text, such as one stored in the history.
TransferErrorSummary classifyTransferError(const std::optional<QString> &errorText);

QString humanTransferError(const AppLocalizations &texts, const std::exception_ptr &error);
QString humanTransferError(const AppLocalizations &texts, const ReportedFailure &failure);
QString humanTransferError(const AppLocalizations &texts, const std::optional<QString> &errorText);
QString humanTransferError(const AppLocalizations &texts, TransferErrorKind kind);

QString offlineNetworkText(const AppLocalizations &texts);
QString discoveryFailureText(const AppLocalizations &texts);

} // namespace ondrix
