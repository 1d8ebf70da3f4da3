#pragma once

#include "tests/support/fake_service.h"
#include "tests/support/fixture_files.h"

// The fake service with the ticket documents of the fixtures folder: a mailbox of four tickets, the thread
// of ticket 3 with a picture in the support's answer, the picture itself, and uploads and replies that
// succeed.
namespace feedback_service {

inline QString fixturePath(const char *name) {
    return fixture_files::path(u"zelvan_feedback"_qs, QString::fromLatin1(name));
}

inline QByteArray fixture(const char *name) {
    return fixture_files::read(u"zelvan_feedback"_qs, QString::fromLatin1(name));
}

inline QByteArray envelope(const QByteArray &data) {
    return "{\"code\":1,\"data\":" + data + "}";
}

inline void serveTickets(FakeService &service) {
    service.setRoute("/vek_feedback/ticket/mine", envelope(fixture("mine.json")));
    service.setRoute("/vek_feedback/ticket/thread", envelope(fixture("thread.json")));
    service.setRoute("/vek_feedback/ticket/upload", envelope("{\"annex_id\":41}"));
    service.setRoute("/vek_feedback/ticket/submit", envelope("{\"id\":9,\"created\":true}"));
    service.setRoute("/vek_feedback/ticket/respond", envelope("{\"message_id\":30,\"created\":true}"));
    service.setRoute("/vek_feedback/ticket/image",
                     FakeService::Reply{.body = fixture("screenshot.png"), .contentType = "image/png"});
}

} // namespace feedback_service
