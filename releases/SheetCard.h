#pragma once

#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QHBoxLayout;
class SheetText;

// The frame of one sheet: the title, an optional sentence under it, the sheet's content and its row
// of buttons at the trailing edge, on the card background at the sheets' fixed width. The height
// follows the content. Escape clicks the escape button while that button shows and is enabled;
// otherwise Escape does nothing, so a sheet never closes by a key while its run goes on.
class SheetCard : public QWidget {
    Q_OBJECT
public:
    // The main window's 440 less its sheet margins of 28 on each side.
    static constexpr int sheetWidth = 384;

    // Takes `content` and `buttons` into the card (either may be none).
    SheetCard(const QString& title, const std::optional<QString>& text, QWidget* content, QWidget* buttons,
              QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setText(const std::optional<QString>& text);
    std::optional<QString> text() const;
    QWidget* content() const { return content_; }
    QWidget* buttons() const { return buttons_; }

    // Takes the content's new sizes after it changed (rows shown or hidden, texts rewritten), so
    // the card, and the window it stands in, follow its height.
    void refit();

    // The quiet Cancel or Later that Escape stands for; none for no key at all.
    void setEscapeButton(QAbstractButton* button);
    QAbstractButton* escapeButton() const { return escape_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pressEscape();

    SheetText* title_;
    QWidget* textBox_;
    SheetText* text_;
    QWidget* content_;
    QWidget* buttons_;
    QAbstractButton* escape_ = nullptr;
};

// A sheet's button row: the buttons left to right, 10 points apart. Sheets add every button they
// may offer once and show the ones their state calls for.
class ButtonRow : public QWidget {
    Q_OBJECT
public:
    explicit ButtonRow(QWidget* parent = nullptr);

    // Adds a button (any widget) at the end of the row and gives it to the row.
    template <typename W>
    W* add(W* button)
    {
        addWidget(button);
        return button;
    }
    // The buttons that show, left to right.
    std::vector<QWidget*> shown() const;

private:
    void addWidget(QWidget* widget);

    QHBoxLayout* layout_;
};
