#pragma once

#include "Clipboard.h"

// Test double: a clipboard of its own that counts how often it was filled.
class FakeClipboard : public Clipboard {
public:
    QString text;
    int puts = 0;

    void putPlainText(const QString& newText) override
    {
        text = newText;
        ++puts;
    }
    QString plainText() const override { return text; }
};
