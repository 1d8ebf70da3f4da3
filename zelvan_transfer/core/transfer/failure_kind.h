#pragma once

#include <stdexcept>
#include <string>

namespace transfer {

// What the engine knew about a failure where it happened. The failure's text stays for people and for the
// history; the kind is for code that must tell failures apart without reading words. Texts that come
// from elsewhere (another device, older history) have no kind.
enum class FailureKind {
    unknown,      // only the text says what happened
    pinRequired,  // the receiver asks for a PIN or refused the one given
    certificate,  // the peer's certificate is not the one it announced, or the TLS handshake failed
    rejected,     // the receiver's user declined
    cancelled,    // either side stopped the transfer
    timeout,      // a step took longer than its limit
    socket,       // the connection failed; the socket's code and the system's text say how
    fileSystem,   // a file operation failed; the system's text says which
    fileMissing,  // an item to send has no file
    integrity,    // the received bytes do not match the announced hash
    incomplete,   // fewer bytes arrived than announced
    peerProtocol, // the peer's request or answer cannot be used
    notFound,     // the peer does not know the session or the route
};

// An error whose maker knew its kind.
class TransferError : public std::runtime_error {
public:
    TransferError(FailureKind kind, const std::string &what)
        : std::runtime_error(what)
        , m_kind(kind) {}
    FailureKind kind() const { return m_kind; }

private:
    FailureKind m_kind;
};

// The kind a thrown error carries; unknown for any other exception.
FailureKind failureKindOf(const std::exception &error);

// What a peer's HTTP answer status says about a failed request; unknown for statuses that say nothing.
FailureKind failureKindOfStatus(int status);

} // namespace transfer
