#pragma once

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

enum class VekFoldPosture { none, book, tabletop };
enum class VekStripSide { none, left, right };

// A hinge or fold as the platform reports it.
struct VekDisplayFeature {
    QRectF bounds;
    bool halfOpened = false;
};

// How a foldable device is folded and where its panes are; a desktop window is never folded.
class VekFoldMetrics {
public:
    static VekFoldMetrics fromScreen(const QSizeF &size, const QMarginsF &padding,
                                     const QList<VekDisplayFeature> &features = {});

    const QSizeF &size() const { return m_size; }
    const QMarginsF &padding() const { return m_padding; }
    VekFoldPosture posture() const { return m_posture; }
    const std::optional<QRectF> &hinge() const { return m_hinge; }
    const std::optional<QRectF> &firstPane() const { return m_firstPane; }
    const std::optional<QRectF> &secondPane() const { return m_secondPane; }
    VekStripSide stripSide() const { return m_stripSide; }

    // Tabletop only: dialogs on the top pane, sheets on the bottom one.
    std::optional<QPointF> preferredDialogAnchor() const;
    std::optional<QPointF> preferredSheetAnchor() const;
    bool isCompactLandscape() const;
    // The tab bar on narrow windows; the navigation rail when wide, compact landscape or book-folded.
    bool usesTabBar() const;

    friend bool operator==(const VekFoldMetrics &a, const VekFoldMetrics &b);
    friend size_t qHash(const VekFoldMetrics &metrics, size_t seed);

private:
    QSizeF m_size;
    QMarginsF m_padding;
    VekFoldPosture m_posture = VekFoldPosture::none;
    std::optional<QRectF> m_hinge;
    std::optional<QRectF> m_firstPane;
    std::optional<QRectF> m_secondPane;
    VekStripSide m_stripSide = VekStripSide::none;
};

size_t qHash(const VekFoldMetrics &metrics, size_t seed = 0);

// A selection index kept inside 0 .. count - 1 (0 when there is nothing to select).
int vekClampedIndex(int index, int count);
