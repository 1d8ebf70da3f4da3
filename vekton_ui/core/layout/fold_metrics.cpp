/*
 * Derives the fold posture, the panes and the strip side from a screen's size, padding and display
 * features, and answers layout questions from them. fromScreen fills everything once. Posture,
 * hinge and both panes are set together or not at all, so a posture other than none means that the
 * panes exist.
 */
#include "vekton_ui/core/layout/fold_metrics.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

VekFoldMetrics VekFoldMetrics::fromScreen(const QSizeF &size, const QMarginsF &padding,
                                          const QList<VekDisplayFeature> &features) {
    VekFoldMetrics m;
    m.m_size = size;
    m.m_padding = padding;
    const double w = size.width();
    const double h = size.height();
    for (const VekDisplayFeature &feature : features) {
        const QRectF &b = feature.bounds;
        const double thickness = std::min(std::abs(b.right() - b.left()), std::abs(b.bottom() - b.top()));
        // A flat fold without thickness does not divide the screen and is skipped. A half-opened
        // one counts even at zero thickness: at x = 400 on a width of 800 it gives panes 0..400
        // and 400..800.
        if (thickness <= 0 && !feature.halfOpened)
            continue;
        // The feature must span the full height and leave room on both sides. A hinge at 390..410
        // on a width of 800 gives panes 0..390 and 410..800, with the hinge in neither. The first
        // feature that qualifies wins.
        if (b.bottom() - b.top() >= h && b.left() > 0 && b.right() < w) {
            m.m_posture = VekFoldPosture::book;
            m.m_firstPane = QRectF(QPointF(0, 0), QPointF(b.left(), h));
            m.m_secondPane = QRectF(QPointF(b.right(), 0), QPointF(w, h));
            m.m_hinge = b;
            break;
        }
        if (b.right() - b.left() >= w && b.top() > 0 && b.bottom() < h) {
            m.m_posture = VekFoldPosture::tabletop;
            m.m_firstPane = QRectF(QPointF(0, 0), QPointF(w, b.top()));
            m.m_secondPane = QRectF(QPointF(0, b.bottom()), QPointF(w, h));
            m.m_hinge = b;
            break;
        }
    }
    // Differences of up to 1 count as symmetric padding; beyond that the strip is on the side with
    // more: left 44, right 0 gives left.
    if (std::abs(padding.left() - padding.right()) > 1)
        m.m_stripSide = padding.left() > padding.right() ? VekStripSide::left : VekStripSide::right;
    return m;
}

std::optional<QPointF> VekFoldMetrics::preferredDialogAnchor() const {
    if (m_posture == VekFoldPosture::tabletop && m_firstPane)
        return m_firstPane->center();
    return std::nullopt;
}

std::optional<QPointF> VekFoldMetrics::preferredSheetAnchor() const {
    if (m_posture == VekFoldPosture::tabletop && m_secondPane)
        return m_secondPane->center();
    return std::nullopt;
}

bool VekFoldMetrics::isCompactLandscape() const {
    return m_size.width() >= 560 && m_size.height() <= 500;
}

bool VekFoldMetrics::usesTabBar() const {
    // Narrow width alone is not enough: 600 by 400 is below 720 but counts as compact landscape,
    // so it gets no tab bar.
    return m_size.width() < 720 && !isCompactLandscape() && m_posture != VekFoldPosture::book;
}

bool operator==(const VekFoldMetrics &a, const VekFoldMetrics &b) {
    return a.m_size == b.m_size && a.m_padding == b.m_padding && a.m_posture == b.m_posture &&
           a.m_hinge == b.m_hinge && a.m_firstPane == b.m_firstPane && a.m_secondPane == b.m_secondPane &&
           a.m_stripSide == b.m_stripSide;
}

namespace {

size_t hashRect(const std::optional<QRectF> &rect, size_t seed) {
    // An absent rectangle still mixes a marker into the seed.
    if (!rect)
        return qHash(-1, seed);
    return qHashMulti(seed, rect->x(), rect->y(), rect->width(), rect->height());
}

} // namespace

size_t qHash(const VekFoldMetrics &m, size_t seed) {
    seed = qHashMulti(seed, m.m_size.width(), m.m_size.height(), m.m_padding.left(), m.m_padding.top(),
                      m.m_padding.right(), m.m_padding.bottom(), static_cast<int>(m.m_posture),
                      static_cast<int>(m.m_stripSide));
    // Each result seeds the next call, so the hash depends on which rectangle is the hinge and
    // which is each pane.
    return hashRect(m.m_secondPane, hashRect(m.m_firstPane, hashRect(m.m_hinge, seed)));
}

int vekClampedIndex(int index, int count) {
    // The check comes first because std::clamp is undefined when its upper bound, count - 1, is
    // below the lower one.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}
