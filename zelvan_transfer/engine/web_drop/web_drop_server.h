#pragma once

#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/models/transfer_settings.h"
#include "zelvan_transfer/core/security/pin_guard.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace transfer {

class HttpExchange;
class HttpServer;

// The plain-HTTP server behind a Web Drop link "/d/<token>": one page and a small API through which a browser
// downloads the offered items (send mode) or uploads files and texts into the save folder (receive mode).
// Everything it serves is fixed when it is made; a change means a new server with a new link.
class WebDropServer : public QObject {
    Q_OBJECT

public:
    using FileCallback = std::function<void(const QString &path, qint64 size)>;
    using TextCallback = std::function<void(const QString &text)>;

    static constexpr quint16 defaultPort = 53318;
    static constexpr qint64 maxTextBytes = 1024 * 1024;

    struct Options {
        QString alias;
        QList<TransferFileMeta> files; // offered in send mode only
        WebDropMode mode = WebDropMode::sendToBrowser;
        FileCallback onFile;        // after an upload is in place, with its full path and size
        TextCallback onText;        // after a text was saved
        std::optional<QString> pin; // absent or empty: no PIN
        QString saveDir;
        quint16 preferredPort = defaultPort;
    };

    explicit WebDropServer(Options options, QObject *parent = nullptr);
    ~WebDropServer() override;

    // Creates the save folder and listens on the preferred port, or a free one when that is taken. Does
    // nothing while listening; throws when no port can be bound.
    void start();
    // Closes the listener and drops every open connection; uploads in flight leave nothing behind.
    void stop();

    // The bound port; 0 when not listening.
    quint16 port() const;
    const QString &token() const { return m_token; }
    // "http://<host>:<port>/d/<token>"
    QUrl urlFor(const QString &host) const;

private:
    void handle(HttpExchange *exchange);
    bool pinAccepted(const HttpExchange &exchange);
    void servePage(HttpExchange &exchange) const;
    void serveFileList(HttpExchange &exchange) const;
    void serveDownload(HttpExchange &exchange, const QString &id) const;
    void receiveUpload(HttpExchange &exchange);
    void receiveText(HttpExchange &exchange);
    const TransferFileMeta *offeredItem(const QString &id) const;

    Options m_options;
    QString m_token;
    PinGuard m_pinGuard;
    HttpServer *m_server;
};

} // namespace transfer
