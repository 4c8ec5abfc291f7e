#pragma once

#include <QCoroTask>
#include <QUrl>

// Hands a link that carries a secret (a one-time token) to the default browser so that other
// users of this computer cannot read it: through the desktop portal's open request over the
// session bus where there is one, since a browser's command line is visible to everyone; else
// through the ordinary opener. Only https links are opened. The link is never logged.
class SecretLinkOpener {
public:
    virtual ~SecretLinkOpener() = default;

    // True when the browser took the link.
    virtual QCoro::Task<bool> open(QUrl url) = 0;

    static SecretLinkOpener& current();
    // Makes `opener` the one in use (nothing: the desktop's own) and gives back the one before.
    static SecretLinkOpener* setCurrent(SecretLinkOpener* opener);
};

// Test double: keeps the links instead of opening them.
class FakeSecretLinkOpener : public SecretLinkOpener {
public:
    QList<QUrl> opened;
    bool answer = true;

    QCoro::Task<bool> open(QUrl url) override
    {
        opened << url;
        co_return answer;
    }
};
