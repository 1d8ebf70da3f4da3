#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// A list of rows, each named by a key, whose roles are fixed at construction ("key" and the given names).
// `update` turns a new list into the row-level changes that lead to it (changed rows, inserted, moved and
// removed rows), so that a view repaints only what differs.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row {
        QString key;
        QVariantList values; // in the order of the role names
    };

    KeyedListModel(const QList<QByteArray> &roles, QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The value of a role in a row, for tests and for the view-model's own rules.
    QVariant value(int row, const QByteArray &role) const;
    const QList<Row> &rows() const { return m_rows; }

    void update(QList<Row> rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<Row> m_rows;
};

} // namespace ondrix::ui
