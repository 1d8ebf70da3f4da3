/*
 * Fills what() from the message, or the code if empty, before both are moved.
 */
#include "zelvan/core/api_error.h"

ZelvanApiError::ZelvanApiError(QString error, QString message, std::optional<int> status)
    : std::runtime_error((message.isEmpty() ? error : message).toStdString())
    , m_status(status)
    , m_error(std::move(error))
    , m_message(std::move(message)) {}
