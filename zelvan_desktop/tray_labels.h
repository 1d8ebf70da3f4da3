#pragma once

#include <QHashFunctions>
#include <QString>

// The three texts of the tray: the icon's tooltip and the two menu items.
struct ZelvanTrayLabels {
    QString title;
    QString showLabel;
    QString quitLabel;

    friend bool operator==(const ZelvanTrayLabels &, const ZelvanTrayLabels &) = default;
    friend size_t qHash(const ZelvanTrayLabels &labels, size_t seed = 0) {
        return qHashMulti(seed, labels.title, labels.showLabel, labels.quitLabel);
    }
};
