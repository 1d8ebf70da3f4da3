/*
 * Keeps the pictures picked for a ticket in memory as rows of a list model and uploads them ahead
 * of the ticket. add() reads a file once, so later changes on disk no longer matter, and stores a
 * scaled copy for the view. zelvanUploadPending() walks the rows and writes new attachment ids
 * back through setId(). Row changes go between the model's begin and end calls, and countChanged
 * follows them because both count and full depend on it.
 */
#include "zelvan/feedback/pending_images.h"

#include "zelvan/feedback/feedback_api.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The whole file, or none when it is empty, over the limit or unreadable. The size is checked on disk
// first, and reading stops one byte past the limit, so a file that grows meanwhile is refused as well.
std::optional<QByteArray> readPicture(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > ZelvanPendingImages::maxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The extra byte makes growth visible: 4194304 bytes are accepted, while a read that yields
    // 4194305 is refused.
    QByteArray bytes = file.read(ZelvanPendingImages::maxBytes + 1);
    if (bytes.isEmpty() || bytes.size() > ZelvanPendingImages::maxBytes)
        return std::nullopt;
    return bytes;
}

// The shorter side becomes 256 and the other side overshoots, so 1000x500 gives 512x256. Bytes
// that don't decode give a null image, and add() still takes the picture.
QImage thumbnailOf(const QByteArray &bytes) {
    const QImage image = QImage::fromData(bytes);
    return image.isNull() ? image
                          : image.scaled(256, 256, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

} // namespace

QString zelvanPictureName(const QString &path) {
    return path.section(u'/', -1).section(u'\\', -1);
}

ZelvanPendingImages::ZelvanPendingImages(QObject *parent)
    : QAbstractListModel(parent) {}

bool ZelvanPendingImages::add(const QStringList &paths) {
    bool refused = false;
    for (const QString &path : paths) {
        // Files past the limit don't count as refused: with two held and three good ones picked,
        // one is added and the result is true.
        if (full())
            break;
        auto bytes = readPicture(path);
        if (!bytes) {
            refused = true;
            continue;
        }
        beginInsertRows({}, int(m_images.size()), int(m_images.size()));
        m_images.append({zelvanPictureName(path), *bytes, std::nullopt, thumbnailOf(*bytes)});
        endInsertRows();
        Q_EMIT countChanged();
    }
    return !refused;
}

void ZelvanPendingImages::remove(int row) {
    if (row < 0 || row >= m_images.size())
        return;
    beginRemoveRows({}, row, row);
    m_images.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void ZelvanPendingImages::clear() {
    // An empty list has no last row, so the range below would run from 0 to -1.
    if (m_images.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_images.size()) - 1);
    m_images.clear();
    endRemoveRows();
    Q_EMIT countChanged();
}

// Emits no dataChanged, since no role exposes the id.
void ZelvanPendingImages::setId(int row, qint64 id) {
    if (row >= 0 && row < m_images.size())
        m_images[row].id = id;
}

int ZelvanPendingImages::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_images.size());
}

QVariant ZelvanPendingImages::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_images.size())
        return {};
    const ZelvanPendingImage &image = m_images.at(index.row());
    switch (role) {
    case NameRole:
        return image.name;
    case ThumbnailRole:
        return image.thumbnail;
    default:
        return {};
    }
}

QHash<int, QByteArray> ZelvanPendingImages::roleNames() const {
    return {{NameRole, "name"}, {ThumbnailRole, "thumbnail"}};
}

QCoro::Task<QList<qint64>> zelvanUploadPending(QPointer<ZelvanPendingImages> images,
                                               std::shared_ptr<ZelvanFeedbackApi> api, QString installKey) {
    QList<qint64> ids;
    for (int row = 0; images && row < images->rowCount(); ++row) {
        // A copy, because the list may change while the upload is awaited.
        const ZelvanPendingImage image = images->images().at(row);
        if (!image.id) {
            const qint64 id = co_await api->uploadImage(installKey, image.bytes, image.name);
            if (!images)
                break;
            images->setId(row, id);
        }
        ids << *images->images().at(row).id;
    }
    // Throwing keeps a vanished list apart from an empty one, which yields no ids and is a normal
    // result.
    if (!images)
        throw std::runtime_error("the pictures went away");
    co_return ids;
}
