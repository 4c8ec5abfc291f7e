#pragma once

#include <QWidget>

// The label of the company list's last row: the grid symbol and "All companies".
class AllCompaniesLabel : public QWidget {
    Q_OBJECT
public:
    explicit AllCompaniesLabel(QWidget* parent = nullptr);
};
