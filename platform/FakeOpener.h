#pragma once

#include "DesktopOpener.h"

#include <QList>

// Test double: keeps every URL that passed the scheme gate instead of opening it.
class FakeOpener : public DesktopOpener {
public:
    QList<QUrl> opened;
    bool answer = true;

protected:
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return answer;
    }
};
