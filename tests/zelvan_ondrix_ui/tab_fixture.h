#pragma once

#include "tests/support/coordinator_device.h"
#include "tests/support/test_files.h"
#include "zelvan_ondrix/ui/common/desktop_services.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>
#include <memory>

// The desktop of a tab test: the files the next open-files dialog gives, and a clipboard of its own.
class FakeDesktop final : public ondrix::ui::DesktopServices {
public:
    FakeDesktop() { setCurrent(this); }
    ~FakeDesktop() override { setCurrent(nullptr); }

    QCoro::Task<QStringList> pickFiles() override {
        ++dialogsOpened;
        co_return nextFiles;
    }
    QCoro::Task<std::optional<QString>> pickFolder() override { co_return std::nullopt; }
    QString clipboardText() const override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    ZelvanImageFileDialog &imageDialog() override { std::abort(); }

    QStringList nextFiles;
    int dialogsOpened = 0;
    QString clipboard;
};

// What the coordinator of `device` finds in "history.json" when it starts.
inline void writeHistory(const coordinator_device::Device &device,
                         const QList<transfer::TransferHistoryRecord> &records) {
    transfer::Json list = transfer::Json::array();
    for (const transfer::TransferHistoryRecord &record : records)
        list.push_back(record.toJson());
    test_files::write(device.dataDir() + u"/history.json"_qs, QByteArray::fromStdString(list.dump()));
}

// Types plain ASCII text into the window's focused item, key by key.
inline void typeText(QWindow *window, const QString &text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// What a browser does on 127.0.0.1: one request, waited for; gives the HTTP status.
inline int browserRequest(const QByteArray &method, const QUrl &url,
                          const QList<std::pair<QByteArray, QByteArray>> &headers = {},
                          const QByteArray &body = {}) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        return -1;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
