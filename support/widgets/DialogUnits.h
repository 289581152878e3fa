#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

// Converts dialog-template units to pixels from a font's average character
// width and height, so windows keep the proportions of their templates:
// x * width / 4, y * height / 8.
class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);

    int x(int units) const { return units * m_baseX / 4; }
    int y(int units) const { return units * m_baseY / 8; }
    QPoint point(int ux, int uy) const { return {x(ux), y(uy)}; }
    QSize size(int uw, int uh) const { return {x(uw), y(uh)}; }
    QRect rect(int ux, int uy, int uw, int uh) const { return {x(ux), y(uy), x(uw), y(uh)}; }

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};
