#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// A boxed note: an optional bold lead-in, then the sentence, wrapping and never cut. Raised, it
// lies on the raised fill; otherwise it has no fill and a hairline border. Both take the same room.
class NoteBox : public QWidget {
    Q_OBJECT
public:
    NoteBox(const std::optional<QString>& strong, const QString& text, bool raised, QWidget* parent = nullptr);

    void setNote(const std::optional<QString>& strong, const QString& text);
    const std::optional<QString>& strong() const { return strong_; }
    const QString& text() const { return text_; }
    bool raised() const { return raised_; }
    // The note as read: the lead-in and a blank when there is one, then the sentence.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void compose();

    std::optional<QString> strong_;
    QString text_;
    bool raised_;
    QLabel* label_;
};
