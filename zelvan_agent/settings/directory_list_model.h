#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The allowed folders as rows. A new list changes only the rows that differ from the old one, so removing one
// folder removes one row.
class ZelvanAgentDirectoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the agent settings")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &paths() const { return m_paths; }
    void setPaths(const QStringList &paths);

Q_SIGNALS:
    void countChanged();

private:
    QStringList m_paths;
};
