#pragma once

#include <QLabel>

// A one-line label that, short of room, draws its end as "…" while text()
// keeps the whole line; it asks for no more width than a few characters, so
// a long text never widens its window. The property "elidesText" marks it
// for the layout checks.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget *parent = nullptr);
    explicit ElidingLabel(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
