#pragma once

#include <QString>

// The desktop's clipboard, for plain text. The one in use is current(); tests put a fake there
// with setCurrent().
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Clears the clipboard and puts the text on it as plain text (an empty text leaves it empty).
    virtual void putPlainText(const QString& text) = 0;
    virtual QString plainText() const = 0;
    // The same for a secret: marked so clipboard managers keep it out of their history.
    virtual void putSecretText(const QString& text) { putPlainText(text); }

    static Clipboard& current();
    // Makes `clipboard` the one in use (nothing: the desktop's own) and gives back the one before.
    static Clipboard* setCurrent(Clipboard* clipboard);
};
