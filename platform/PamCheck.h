#pragma once

#include <QByteArray>
#include <QString>

// Has the system check an account password through PAM. Blocks while the modules work (a wrong
// password is usually answered after a delay), so call it off the GUI thread.
class PamCheck {
public:
    enum class Result {
        accepted,
        rejected,    // the modules answered, and not with a yes
        unavailable, // PAM could not be started or could not check this account
    };

    // The service whose configuration decides how the password is checked.
    static inline const QString service = QStringLiteral("quorvane");

    // Checks `password` for `user`. The password is wiped (overwritten, then emptied) before the
    // call returns and is never copied anywhere but the answer PAM asks for, which PAM itself
    // frees. `confDir`, when given, is read in place of the system's PAM configuration (tests).
    static Result check(const QString& user, QByteArray& password, const QString& confDir = {});

    // Whether a PAM transaction for `user` can be opened at all.
    static bool canStart(const QString& user, const QString& confDir = {});

    // The account running this program, from the password database.
    static QString currentUser();
};
