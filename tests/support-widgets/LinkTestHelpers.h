#pragma once

#include "support/widgets/HyperLink.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>

// Pointer entering and leaving a link, as the window system reports them.
inline void enterLink(QWidget *link)
{
    const QPointF inside(2, 2);
    QEnterEvent enter(inside, inside, link->mapToGlobal(inside));
    QApplication::sendEvent(link, &enter);
}

inline void leaveLink(QWidget *link)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
}

inline void clickLink(QWidget *link)
{
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

// Pixels of exactly `color` in the rendered link.
inline int countPixels(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    return count;
}

// Whether some row of the rendered link holds an unbroken run of `color`
// over most of the width: the underline.
inline bool hasUnderline(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y) {
        int run = 0, best = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixelColor(x, y).rgb() == color.rgb() ? run + 1 : 0;
            best = std::max(best, run);
        }
        if (best >= image.width() * 8 / 10)
            return true;
    }
    return false;
}

inline QImage render(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
