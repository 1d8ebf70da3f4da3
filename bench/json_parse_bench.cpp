// Times parseJson on request bodies of the sizes a peer can send: a prepare-upload of many files, and an
// object of many short keys, which a builder with a linear key search takes quadratic time over.

#include "zelvan_transfer/core/protocol/json_value.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdio>

namespace {

QByteArray prepareUploadBody(int files) {
    QByteArray body = R"({"info":{"alias":"Phone","fingerprint":"ab","port":53317},"files":{)";
    for (int i = 0; i < files; ++i) {
        const QByteArray id = "id-" + QByteArray::number(i);
        body += (i ? "," : "") + ('"' + id + R"(":{"id":")" + id + R"(","fileName":"folder/photo )" +
                                  QByteArray::number(i) + R"(.jpg","size":123456,"fileType":"image/jpeg"})");
    }
    return body + "}}";
}

QByteArray shortKeysBody(int keys) {
    QByteArray body = "{";
    for (int i = 0; i < keys; ++i)
        body += (i ? ",\"" : "\"") + QByteArray::number(i, 36) + "\":0";
    return body + "}";
}

void measure(const char *name, const QByteArray &body) {
    QElapsedTimer timer;
    timer.start();
    const bool parsed = transfer::parseJson(body).has_value();
    std::printf("%-36s %8.1f KiB %10.1f ms%s\n", name, double(body.size()) / 1024,
                double(timer.nsecsElapsed()) / 1e6, parsed ? "" : "  (refused)");
}

} // namespace

int main() {
    measure("prepare-upload, 1000 files", prepareUploadBody(1000));
    measure("prepare-upload, 10000 files", prepareUploadBody(10000));
    measure("object of 100000 short keys", shortKeysBody(100000));
    measure("object of 400000 short keys", shortKeysBody(400000));
    return 0;
}
