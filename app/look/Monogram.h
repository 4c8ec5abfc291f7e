#pragma once

#include "InkPair.h"

#include <QWidget>

struct Company;

// A company's monogram: a rounded square in its tint with its initial in white.
class Monogram : public QWidget {
    Q_OBJECT
public:
    Monogram(const Company& company, qreal size, QWidget* parent = nullptr);

    void setCompany(const Company& company);
    QString initial() const { return initial_; }
    InkPair tintColor() const { return tint_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
    QString initial_;
    InkPair tint_;
};
