// The fake maker's service on 127.0.0.1 for trying the pages by hand: tickets, a thread with pictures, and
// a newer release. Prints its address; point ZELVAN_SERVICE_URL at it. With --tls it speaks HTTPS with the
// certificate in tests/support/fixtures ("service"), which the program must then trust.
#include "tests/support/tls_fixtures.h"
#include "tests/zelvan_feedback/feedback_service.h"
#include "tests/zelvan_update/update_service.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool tls = app.arguments().contains(u"--tls"_qs);
    FakeService service(tls ? std::optional(tls_fixtures::serving(u"service"_qs)) : std::nullopt);
    feedback_service::serveTickets(service);
    update_service::serveRelease(service);
    QTextStream(stdout) << service.baseUrl() << Qt::endl;
    return app.exec();
}
