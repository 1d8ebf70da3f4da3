#pragma once

#include "zelvan_transfer/core/transfer/cancel_token.h"

namespace transfer {

// Removes a cancel listener when the send leaves the phase it guards, however it leaves it.
class CancelListener {
public:
    CancelListener(CancelToken &token, CancelToken::Listener listener)
        : m_token(token)
        , m_id(token.addListener(std::move(listener))) {}
    ~CancelListener() { m_token.removeListener(m_id); }
    CancelListener(const CancelListener &) = delete;
    CancelListener &operator=(const CancelListener &) = delete;

private:
    CancelToken &m_token;
    CancelToken::ListenerId m_id;
};

} // namespace transfer
