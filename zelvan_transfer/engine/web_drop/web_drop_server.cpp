/*
 * Serves one Web Drop link over HTTP: handle checks the link token, picks the route, checks the
 * PIN and the direction, and passes the exchange to one handler. Page, file list and downloads are
 * answered from the fixed options. Uploads and texts take a longer path: a part-file receiver
 * stores the content, and its callback later places the answer and tells the owner through onFile
 * or onText. Since an exchange can vanish before such a callback ends, the callbacks hold it
 * through a QPointer and copy what they need from the options.
 */
#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

#include "zelvan_transfer/core/exception_text.h"
#include "zelvan_transfer/core/protocol/json_value.h"
#include "zelvan_transfer/core/protocol/percent_decoding.h"
#include "zelvan_transfer/core/security/secure_random.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/core/transfer/path_sanitizer.h"
#include "zelvan_transfer/engine/http/byte_range.h"
#include "zelvan_transfer/engine/http/http_server.h"
#include "zelvan_transfer/engine/http/part_file_receiver.h"
#include "zelvan_transfer/engine/web_drop/web_drop_log.h"
#include "zelvan_transfer/engine/web_drop/web_drop_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

namespace transfer {
namespace {

// 12 characters of letters, digits, "-" and "_".
QString newToken() {
    // Nine bytes are 72 bits and a Base64 character carries 6, so 72 / 6 = 12 characters come out
    // with no padding.
    return secureRandomBase64Url(9);
}

// Only the part after the last slash is offered as the name, percent-encoded as UTF-8: "docs/a
// b.txt" gives filename*=UTF-8''a%20b.txt. Quotes and line breaks are encoded too, so a name
// cannot end the header early.
QByteArray contentDisposition(const QString &fileName) {
    const QString baseName = fileName.section(u'/', -1);
    return "attachment; filename*=UTF-8''" + baseName.toUtf8().toPercentEncoding("!~*'()");
}

// Accepts an exchange that is already gone and one that was already answered, so error paths can
// call it without checking how far the request came.
void fail(HttpExchange *exchange, HttpStatus status) {
    if (exchange && !exchange->hasResponded())
        exchange->respond(HttpResponse::empty(status));
}

// A file is received under a hidden part name in the save folder's root and holds its final name from the
// start. The receiver lives as a child of its exchange, so a request that ends in any way but success (an
// error, a dropped connection, the server stopping) takes the part file and the name's reservation with it.
PartFileReceiver *newReceiver(HttpExchange &exchange, const QString &saveDir, const QString &fileName) {
    // The random part name keeps uploads that run at the same time apart, even when they propose
    // the same file name.
    return new PartFileReceiver(
        {.partPath = QDir(saveDir).filePath(u".zelvan_web_"_qs + newToken() + u".part"_qs),
         .saveDir = saveDir,
         .fileName = fileName,
         .holdNameAtOnce = true,
         .removePartWhenDropped = true},
        &exchange);
}

// Once the receiver is done: answers with what `answer` returns for the placed file, or 500 when it was not
// placed or `answer` throws. Runs from the I/O thread's hand-back, so nothing may escape it.
template <class Answer>
void answerOrFail(PartFileReceiver *receiver, const QPointer<HttpExchange> &exchange,
                  const PartFileReceiver::Result &result, Answer answer) {
    if (result.outcome != PartFileReceiver::Outcome::placed) {
        // Dropped now instead of when the exchange ends. It has to be deleteLater, because this
        // code runs inside the receiver's own callback.
        receiver->deleteLater();
        return fail(exchange, HttpStatus::internalServerError);
    }
    try {
        // The exchange is tested only after this call, since the owner's callback inside it may
        // have destroyed the exchange.
        const nlohmann::ordered_json body = answer();
        if (exchange)
            exchange->respond(HttpResponse::json(HttpStatus::ok, body));
    } catch (...) {
        qCDebug(lcWebDrop) << "answering a stored upload failed:" << currentExceptionText();
        fail(exchange, HttpStatus::internalServerError);
    }
}

} // namespace

// The token is made once per server object, so the link's path stays the same across stop and
// start; only the port may differ.
WebDropServer::WebDropServer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_token(newToken())
    , m_server(new HttpServer(this)) {
    // No other route is registered here, so the fallback gets the requests and handle does all the
    // routing.
    m_server->setFallback([this](HttpExchange *exchange) { handle(exchange); });
}

WebDropServer::~WebDropServer() = default;

void WebDropServer::start() {
    if (m_server->isListening())
        return;
    // Made before listening, so no upload can arrive while the folder is missing. mkpath also
    // succeeds when the folder already exists.
    if (!QDir().mkpath(m_options.saveDir))
        throw FileSystemException(QFileDevice::WriteError, m_options.saveDir,
                                  u"cannot create the save folder"_qs);
    m_server->listen(m_options.preferredPort);
}

void WebDropServer::stop() {
    m_server->close();
}

quint16 WebDropServer::port() const {
    return m_server->isListening() ? m_server->port() : 0;
}

// Meaningful only while listening: before start and after stop the port in the link is 0.
QUrl WebDropServer::urlFor(const QString &host) const {
    return QUrl(u"http://%1:%2/d/%3"_qs.arg(host).arg(port()).arg(m_token));
}

void WebDropServer::handle(HttpExchange *exchange) {
    try {
        const HttpRequest &request = exchange->request();
        // "/d/<token>/rest..." splits into "", "d", the token and the rest.
        const QList<QByteArray> segments = request.path.split('/');
        // The size test comes first because the others index into the list. A wrong token gets the
        // same 404 as an unknown path, so the answer does not tell that a link exists.
        if (segments.size() < 3 || !segments[0].isEmpty() || segments[1] != "d" ||
            !pinEquals(QString::fromLatin1(segments[2]), m_token))
            return fail(exchange, HttpStatus::notFound);
        const QList<QByteArray> rest = segments.mid(3);
        const bool get = request.method == "GET";
        const bool post = request.method == "POST";
        const bool receiving = m_options.mode == WebDropMode::receiveFromBrowser;

        // The page goes out before the PIN check, so it opens without a PIN while the API routes
        // below ask for one. It matches "/d/<token>" exactly: a trailing slash leaves one empty
        // segment in rest and ends in 404.
        if (get && rest.isEmpty())
            return servePage(*exchange);
        const bool fileList = get && rest == QList<QByteArray>{"api", "files"};
        const bool download = get && rest.size() == 2 && rest[0] == "file";
        const bool upload = post && rest == QList<QByteArray>{"upload"};
        const bool text = post && rest == QList<QByteArray>{"text"};
        if (!fileList && !download && !upload && !text)
            return fail(exchange, HttpStatus::notFound);
        if (!pinAccepted(*exchange))
            return fail(exchange, HttpStatus::unauthorized);
        // Tested after the PIN, so a caller without it is not told which direction the server
        // works in. The read routes need no such test: in receive mode the list is empty and a
        // download finds no item.
        if ((upload || text) && !receiving)
            return fail(exchange, HttpStatus::methodNotAllowed);

        if (fileList)
            serveFileList(*exchange);
        else if (download)
            serveDownload(*exchange, QUrl::fromPercentEncoding(rest[1]));
        else if (upload)
            receiveUpload(*exchange);
        else
            receiveText(*exchange);
    } catch (const std::exception &error) {
        // Covers what the handlers do before they return. Callbacks that run later are outside
        // this try and must answer for themselves.
        qCDebug(lcWebDrop) << "request failed:" << error.what();
        fail(exchange, HttpStatus::internalServerError);
    }
}

bool WebDropServer::pinAccepted(const HttpExchange &exchange) {
    const QString pin = m_options.pin.value_or(QString());
    if (pin.isEmpty())
        return true;
    const HttpRequest &request = exchange.request();
    const std::optional<QByteArray> header = request.header("x-pin");
    // The query value counts only when the header is absent; a header that is present but empty is
    // still the candidate. The query form serves plain download links, which cannot set a header.
    const QString candidate = header ? QString::fromUtf8(*header) : request.queryValue(u"pin"_qs);
    return m_pinGuard.check(request.remoteAddress.toString(), candidate, pin);
}

void WebDropServer::servePage(HttpExchange &exchange) const {
    HttpResponse response;
    response.headers.emplaceBack("content-type", "text/html; charset=utf-8");
    response.body = renderWebDropPage(m_options.mode, m_options.alias, m_token);
    exchange.respond(std::move(response));
}

// The pointer leads into m_options.files and holds as long as that list is not changed. With
// duplicate ids the first item wins.
const TransferFileMeta *WebDropServer::offeredItem(const QString &id) const {
    // One direction at a time: a receiving page offers nothing, whatever was staged.
    if (m_options.mode != WebDropMode::sendToBrowser)
        return nullptr;
    for (const TransferFileMeta &item : m_options.files)
        if (item.id() == id)
            return &item;
    return nullptr;
}

void WebDropServer::serveFileList(HttpExchange &exchange) const {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    // In receive mode the answer is still 200, with an empty array. The local path of an item is
    // not among the fields sent.
    if (m_options.mode == WebDropMode::sendToBrowser) {
        for (const TransferFileMeta &item : m_options.files) {
            nlohmann::ordered_json entry{{"id", item.id().toStdString()},
                                         {"fileName", item.fileName().toStdString()},
                                         {"size", item.size()},
                                         {"fileType", item.fileType().toStdString()}};
            if (item.preview())
                entry["preview"] = item.preview()->toStdString();
            files.push_back(std::move(entry));
        }
    }
    exchange.respond(HttpResponse::json(
        HttpStatus::ok,
        nlohmann::ordered_json{{"mode", enumName(m_options.mode).toStdString()}, {"files", files}}));
}

void WebDropServer::serveDownload(HttpExchange &exchange, const QString &id) const {
    const TransferFileMeta *item = offeredItem(id);
    // An unknown id or an item without a path gives an empty file info, which is not a file, so
    // these cases and a file deleted since it was offered all end in 404.
    const QFileInfo file(item && item->localPath() ? *item->localPath() : QString());
    if (!item || !item->localPath() || !file.isFile())
        return fail(&exchange, HttpStatus::notFound);
    // The size on disk now, not the one stored in the item, so range and length fit the bytes that
    // will be read.
    const qint64 size = file.size();
    // Both ends are inclusive: 1000 bytes give 0 to 999. An empty file gives 0 to -1, which is why
    // the body source below is set only for a size above 0.
    ByteRange range{0, size - 1};
    const std::optional<QByteArray> rangeHeader = exchange.request().header("range");
    if (rangeHeader) {
        const auto requested = parseRange(*rangeHeader, size);
        if (!requested) {
            HttpResponse refused = HttpResponse::empty(HttpStatus::rangeNotSatisfiable);
            refused.headers.emplaceBack("content-range", "bytes */" + QByteArray::number(size));
            return exchange.respond(std::move(refused));
        }
        range = *requested;
    }

    HttpResponse response;
    // Any accepted range header leads to 206, even when the range covers the whole file.
    response.status = rangeHeader ? HttpStatus::partialContent : HttpStatus::ok;
    // Judged by the offered name alone, without opening the file. An unknown extension gives
    // application/octet-stream.
    const QString mime =
        QMimeDatabase().mimeTypeForFile(item->fileName(), QMimeDatabase::MatchExtension).name();
    response.headers.emplaceBack("content-type", mime.toUtf8());
    response.headers.emplaceBack("accept-ranges", "bytes");
    if (rangeHeader)
        response.headers.emplaceBack("content-range", "bytes " + QByteArray::number(range.start) + '-' +
                                                          QByteArray::number(range.end) + '/' +
                                                          QByteArray::number(size));
    response.headers.emplaceBack("content-disposition", contentDisposition(item->fileName()));
    // The third argument is a length, hence the + 1: bytes 200 to 299 are 299 - 200 + 1 = 100
    // bytes.
    if (size > 0)
        response.bodySource =
            std::make_shared<FileBodySource>(file.filePath(), range.start, range.end - range.start + 1);
    exchange.respond(std::move(response));
}

void WebDropServer::receiveUpload(HttpExchange &exchange) {
    const std::optional<QByteArray> header = exchange.request().header("x-file-name");
    // Without the header the upload is stored under a default name. With it the name must be
    // decoded before it is sanitized, or an encoded ".." or slash would pass unnoticed.
    const std::optional<QString> proposed = header ? percentDecodedUtf8(*header) : u"upload.bin"_qs;
    if (!proposed) {
        qCDebug(lcWebDrop) << "upload refused: the file name is not percent-encoded UTF-8";
        return fail(&exchange, HttpStatus::internalServerError);
    }
    QString name;
    try {
        name = sanitizeRelativePath(*proposed);
    } catch (const UnsafePathException &error) {
        qCDebug(lcWebDrop) << "upload refused:" << error.what();
        return fail(&exchange, HttpStatus::badRequest);
    }
    PartFileReceiver *receiver = newReceiver(exchange, m_options.saveDir, name);
    // onFile is copied into the callback, which therefore does not use this server object, and
    // guard turns null once the exchange is destroyed.
    receiver->receive(exchange, [receiver, guard = QPointer<HttpExchange>(&exchange),
                                 onFile = m_options.onFile](const PartFileReceiver::Result &result) {
        answerOrFail(receiver, guard, result, [&] {
            const auto answer = nlohmann::ordered_json{
                {"ok", true}, {"path", result.relativePath.toStdString()}, {"size", result.size}};
            // The callback may stop the server, which takes the exchange and the receiver with it.
            if (onFile)
                onFile(result.path, result.size);
            return answer;
        });
    });
}

// Takes either plain text or a JSON object with a string "text". The body {"text":"hi"} stores hi,
// while hi, "hi" with its quotes, and {"note":1} are stored just as they came.
void WebDropServer::receiveText(HttpExchange &exchange) {
    QPointer<HttpExchange> guard(&exchange);
    exchange.readBody(maxTextBytes, [guard, saveDir = m_options.saveDir,
                                     onText = m_options.onText](const QByteArray &body) {
        const std::optional<QString> whole = strictUtf8(body);
        if (!whole) {
            qCDebug(lcWebDrop) << "text refused: not UTF-8";
            return fail(guard, HttpStatus::internalServerError);
        }
        QString text = *whole;
        // With false as the last argument a parse error gives a discarded value instead of an
        // exception; it is not an object, so plain text falls through unchanged.
        const auto json = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        // The order matters: json is const, and reading a missing key of a const object with [] is
        // undefined, so contains must come first.
        if (json.is_object() && json.contains("text") && json["text"].is_string())
            text = json["text"].get<QString>();
        // Checked after unwrapping, so {"text":""} is refused like an empty body, and before a
        // receiver exists, so no file name is taken for it.
        if (text.isEmpty())
            return fail(guard, HttpStatus::badRequest);

        PartFileReceiver *receiver = newReceiver(*guard, saveDir, u"message.txt"_qs);
        // Writes the unwrapped text, so the file holds what onText gets and not the JSON around
        // it.
        receiver->receive(
            text.toUtf8(), [receiver, guard, onText, text](const PartFileReceiver::Result &result) {
                answerOrFail(receiver, guard, result, [&] {
                    const auto answer =
                        nlohmann::ordered_json{{"ok", true}, {"path", result.relativePath.toStdString()}};
                    if (onText)
                        onText(text);
                    return answer;
                });
            });
    });
}

} // namespace transfer
