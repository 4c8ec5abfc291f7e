#include "LoginStartChoice.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

std::set<QString> LoginStartChoice::companyIDs()
{
    const QVariant value = QSettings().value(key);
    QStringList ids;
    // The settings file keeps no types: a list of one id reads back as a text.
    if (value.metaType().id() == QMetaType::QStringList)
        ids = value.toStringList();
    else if (value.metaType().id() == QMetaType::QString)
        ids = QStringList{value.toString()};
    ids.removeAll(QString());
    return std::set<QString>(ids.begin(), ids.end());
}

void LoginStartChoice::setCompanyIDs(const std::set<QString>& ids)
{
    // A set iterates in ascending order already.
    QSettings().setValue(key, QStringList(ids.begin(), ids.end()));
}
