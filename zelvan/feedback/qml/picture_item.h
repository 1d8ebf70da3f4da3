#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqml.h>

class QNetworkReply;

// A picture fetched from an address, or given as an image, painted with rounded corners. Unlike Image it
// says nothing in the log when a fetch fails: attachment addresses carry the installation's key.
class ZelvanPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY statusChanged)
    Q_PROPERTY(Fit fit MEMBER m_fit NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY appearanceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // How far the picture is zoomed, from 0.5 to 6.
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    enum class Fit { Cover, Contain };
    Q_ENUM(Fit)
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    explicit ZelvanPicture(QQuickItem *parent = nullptr);
    ~ZelvanPicture() override;

    const QUrl &source() const { return m_source; }
    void setSource(const QUrl &source);
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    Status status() const { return m_status; }
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    Q_INVOKABLE void zoomBy(qreal factor) { setZoom(m_zoom * factor); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void statusChanged();
    void appearanceChanged();
    void zoomChanged();

private:
    void fetch();
    void finish(QNetworkReply *reply);
    void setStatus(Status status);

    QUrl m_source;
    QImage m_image;
    Fit m_fit = Fit::Cover;
    qreal m_radius = 0;
    qreal m_zoom = 1;
    Status m_status = Status::Null;
    QPointer<QNetworkReply> m_reply;
};
