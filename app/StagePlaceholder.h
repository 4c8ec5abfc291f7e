#pragma once

#include <QWidget>

class QLabel;
class Store;

// Stands in for the company stage until it is built: the shown company's name and the word of
// its presence, following the store.
class StagePlaceholder : public QWidget {
    Q_OBJECT
public:
    StagePlaceholder(Store& store, QWidget* parent = nullptr);

    void refresh();
    QString shownName() const;
    QString shownWord() const;

private:
    Store& store_;
    QLabel* name_;
    QLabel* word_;
};
