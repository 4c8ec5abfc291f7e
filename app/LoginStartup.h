#pragma once

#include "UserError.h"

#include <QString>

#include <set>

// The program's login item: an autostart entry of the desktop that starts this program with
// --login-item when the user signs in, and what the user chose about it.
namespace LoginStartup {

// What the login item is now: the entry exists and is not hidden, or not.
enum class Status { notRegistered, enabled };

// The argument that marks a start by the login item.
inline const QString loginItemArgument = QStringLiteral("--login-item");
inline const QString answeredKey = QStringLiteral("answeredLoginStartup");

// The autostart entry: "quorvane.desktop" in the autostart folder of the user's configuration
// ($XDG_CONFIG_HOME, else ~/.config).
QString entryPath();
Status status();

// The login item could not be turned on or off; the sentence says why.
class Failure : public UserError {
public:
    using UserError::UserError;
};

// Writes the entry for `program` (the running program when empty), or removes it. Sets
// `answered` on success; throws Failure and leaves `answered` as it was otherwise.
void setEnabled(bool on, const QString& program = QString());

// The Exec line that starts `program` as a login item: the path quoted for the entry.
QString execLine(const QString& program);

// The first-run question has been settled.
bool answered();
void setAnswered(bool answered);

// The companies to start when the program opens at login.
std::set<QString> companyIDs();
void setCompanyIDs(const std::set<QString>& ids);

} // namespace LoginStartup
