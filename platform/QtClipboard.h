#pragma once

#include "Clipboard.h"

// The application's clipboard through Qt (the X11 or Wayland clipboard, not the selection).
class QtClipboard : public Clipboard {
public:
    void putPlainText(const QString& text) override;
    QString plainText() const override;
    void putSecretText(const QString& text) override;
};
