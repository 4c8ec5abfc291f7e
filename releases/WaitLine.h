#pragma once

#include <QWidget>

class SheetText;

// A small spinner with a sentence beside it, for a sheet that waits on the engine.
class WaitLine : public QWidget {
    Q_OBJECT
public:
    explicit WaitLine(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    SheetText* text_;
};
