#pragma once

#include <QAbstractButton>

// A link-style button: its title in the link colour, underlined under the
// pointer, with a focus ring when reached by the keyboard.
class TextLink : public QAbstractButton {
    Q_OBJECT
public:
    explicit TextLink(const QString& text, qreal size = 12, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool hovered_ = false;
};
