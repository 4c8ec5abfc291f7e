#pragma once

#include <QAbstractButton>

// A button drawn as a quiet link: its label small in the secondary colour over a faint underline;
// all of the label takes clicks and it dims while pressed.
class QuietLink : public QAbstractButton {
    Q_OBJECT
public:
    explicit QuietLink(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
