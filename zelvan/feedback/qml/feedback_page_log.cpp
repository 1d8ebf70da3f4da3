#include "zelvan/feedback/qml/feedback_page_log.h"

// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcFeedbackPage, "zelvan.feedback.page", QtInfoMsg)
