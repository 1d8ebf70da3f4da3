#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class ZelvanFeedbackApi;

// One picture waiting to be sent: its file name, its bytes and, once uploaded, its attachment id.
struct ZelvanPendingImage {
    QString name;
    QByteArray bytes;
    std::optional<qint64> id;
    QImage thumbnail;
};

// The pictures a form or a reply holds, at most three, in the order picked. Rows: name, thumbnail.
class ZelvanPendingImages : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool full READ full NOTIFY countChanged)

public:
    static constexpr int maxCount = 3;
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;

    enum Role { NameRole = Qt::UserRole + 1, ThumbnailRole };

    explicit ZelvanPendingImages(QObject *parent = nullptr);

    // Takes the files in order while fewer than three are held (the rest are dropped). A file that is
    // empty, larger than 4 MiB (checked on disk before it is read) or unreadable is refused: the result is
    // false when any was. Each picture is named by its file name alone.
    bool add(const QStringList &paths);
    Q_INVOKABLE void remove(int row);
    void clear();
    void setId(int row, qint64 id);

    bool full() const { return m_images.size() >= maxCount; }
    const QList<ZelvanPendingImage> &images() const { return m_images; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<ZelvanPendingImage> m_images;
};

// The name a picked file is sent under: the part of its path after the last "/" or "\".
QString zelvanPictureName(const QString &path);

// Uploads the pictures that have no id yet, in order, and yields every picture's id. A failed upload ends
// with its error, the pictures uploaded before it keeping their ids, so another attempt sends only the rest.
// Pictures that go away meanwhile end it with a std::runtime_error.
QCoro::Task<QList<qint64>> zelvanUploadPending(QPointer<ZelvanPendingImages> images,
                                               std::shared_ptr<ZelvanFeedbackApi> api, QString installKey);
