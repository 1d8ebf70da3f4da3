#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

// The outline of a chat bubble: corners of 18, but 4 at the upper corner on the speaker's side (upper right
// for the user's own messages, upper left for the other side), filled and bordered.
class ZelvanBubbleSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fromUser MEMBER m_fromUser NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth NOTIFY changed)

public:
    explicit ZelvanBubbleSurface(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    bool m_fromUser = false;
    QColor m_color;
    QColor m_borderColor;
    qreal m_borderWidth = 0;
};
