/*
 * Serves one activity line per row under LineRole, and an empty QVariant for an invalid index or
 * another role.
 */
#include "zelvan_ondrix/ui/webdrop/web_drop_activity_model.h"

namespace ondrix::ui {

QVariant WebDropActivityModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != LineRole)
        return {};
    return items().at(index.row());
}

} // namespace ondrix::ui
