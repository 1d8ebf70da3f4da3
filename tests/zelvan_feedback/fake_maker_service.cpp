// The fake maker's service on 127.0.0.1 for trying the pages by hand: tickets, a thread with pictures, and
// a newer release. Prints its address; point ZELVAN_SERVICE_URL at it. With --tls it speaks HTTPS with the
// certificate in tests/zelvan_core/fixtures, which the program must then trust.
#include "tests/zelvan_core/service_tls.h"
#include "tests/zelvan_feedback/feedback_service.h"
#include "tests/zelvan_update/update_service.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool tls = app.arguments().contains(u"--tls"_qs);
    FakeService service(tls ? std::optional(service_tls::serviceIdentity()) : std::nullopt);
    feedback_service::serveTickets(service);
    update_service::serveRelease(service);
    QTextStream(stdout) << service.baseUrl() << Qt::endl;
    return app.exec();
}
