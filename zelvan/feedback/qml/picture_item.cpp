/*
 * Fetches a picture through the QML engine's network manager, or takes one ready made, and paints
 * it scaled with rounded corners. A new source starts a fetch, and finish() shows the result only
 * of the reply that m_reply points to. Both ways meet in m_image, and while that is null nothing
 * is painted.
 */
#include "zelvan/feedback/qml/picture_item.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace {

// A picture that stops coming ends as broken instead of loading for ever.
constexpr int stallLimitMs = 30000;

} // namespace

ZelvanPicture::ZelvanPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // fit and radius are MEMBER properties without a setter, so their shared signal has to ask for
    // the repaint.
    connect(this, &ZelvanPicture::appearanceChanged, this, [this] { update(); });
}

ZelvanPicture::~ZelvanPicture() {
    if (m_reply)
        m_reply->abort();
}

void ZelvanPicture::setSource(const QUrl &source) {
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    fetch();
}

void ZelvanPicture::setImage(const QImage &image) {
    m_image = image;
    setStatus(image.isNull() ? Status::Error : Status::Ready);
    update();
}

void ZelvanPicture::setZoom(qreal zoom) {
    // Clamped before the comparison: at 6, zooming by 1.5 asks for 9, gets 6 and emits nothing.
    zoom = std::clamp(zoom, 0.5, 6.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}

void ZelvanPicture::setStatus(Status status) {
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void ZelvanPicture::fetch() {
    // The aborted reply still emits finished(), which lets finish() delete it.
    if (m_reply)
        m_reply->abort();
    m_image = {};
    QQmlEngine *engine = qmlEngine(this);
    if (!m_source.isValid() || !engine) {
        setStatus(m_source.isEmpty() ? Status::Null : Status::Error);
        update();
        return;
    }
    setStatus(Status::Loading);
    QNetworkRequest request(m_source);
    request.setTransferTimeout(stallLimitMs);
    QNetworkReply *reply = engine->networkAccessManager()->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void ZelvanPicture::finish(QNetworkReply *reply) {
    reply->deleteLater();
    if (reply != m_reply)
        return;
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
        image = QImage::fromData(reply->read(maxBytes));
    m_image = image;
    setStatus(image.isNull() ? Status::Error : Status::Ready);
    update();
}

void ZelvanPicture::paint(QPainter *painter) {
    if (m_image.isNull())
        return;
    const QRectF bounds = boundingRect();
    // A 400x300 picture in a 100x100 item becomes 133x100 with Cover, where the clip cuts its
    // sides, and 100x75 with Contain, where the clip rounds the picture's own corners.
    const QSizeF size = m_image.size().scaled(
        bounds.size().toSize(), m_fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(bounds.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(m_fit == Fit::Cover ? bounds : target, m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}
