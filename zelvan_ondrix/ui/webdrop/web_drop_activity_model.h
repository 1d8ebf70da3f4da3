#pragma once

#include "zelvan_ondrix/ui/common/head_growing_list.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// The newest Web Drop activity lines, newest first, at most `shownLines` of them.
class WebDropActivityModel : public HeadGrowingList<QString> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Web Drop tab's model")

public:
    enum Role { LineRole = Qt::UserRole + 1 };
    static constexpr qsizetype shownLines = 20;

    using HeadGrowingList::HeadGrowingList;

    // The coordinator's whole activity list, newest first.
    void showLines(const QStringList &activity) {
        show(activity.first(std::min(activity.size(), shownLines)));
    }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{LineRole, "line"}}; }

protected:
    QString keyOf(const QString &line) const override { return line; }
};

} // namespace ondrix::ui
