#pragma once

#include <QString>

#include <set>

// The companies the user chose to start when the program opens at login, kept in the settings
// under "loginStartupCompanyIDs" as a list of ids in ascending order. The login start reads it;
// the login item's settings edit it.
namespace LoginStartChoice {

inline const QString key = QStringLiteral("loginStartupCompanyIDs");

// Empty when nothing is stored or the value is not a list of texts.
std::set<QString> companyIDs();
void setCompanyIDs(const std::set<QString>& ids);

} // namespace LoginStartChoice
