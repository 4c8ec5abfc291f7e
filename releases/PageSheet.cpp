/*
 * Builds the requests that carry a payload and gives each request its id and its equality. The id
 * holds the kind and at most a version, so two requests can share an id and still compare unequal.
 */
#include "PageSheet.h"

PageSheet PageSheet::update(VersionChoice choice)
{
    PageSheet sheet(Kind::update);
    sheet.choice_ = std::move(choice);
    return sheet;
}

PageSheet PageSheet::wayBack(QString version, bool takesBackPublish, std::optional<QString> available)
{
    PageSheet sheet(Kind::wayBack);
    sheet.back_ = WayBack{std::move(version), takesBackPublish, std::move(available)};
    return sheet;
}

QString PageSheet::id() const
{
    switch (kind_) {
    case Kind::connectTestCopy:
        return QStringLiteral("connectTestCopy");
    case Kind::publish:
        return QStringLiteral("publish");
    case Kind::getLive:
        return QStringLiteral("getLive");
    case Kind::update:
        // Only the update factory makes this kind, and it fills choice_, so the dereference holds;
        // wayBack does the same for back_.
        return QStringLiteral("update-") + choice_->version;
    case Kind::wayBack:
        return QStringLiteral("back-") + back_->version;
    case Kind::ownerPassword:
        return QStringLiteral("ownerPassword");
    }
    return {};
}

bool operator==(const PageSheet& a, const PageSheet& b)
{
    if (a.kind_ != b.kind_ || a.back_ != b.back_ || a.choice_.has_value() != b.choice_.has_value())
        return false;
    // By here both sides have a choice or neither has, so testing one is enough.
    return !a.choice_ || a.choice_->tied() == b.choice_->tied();
}
