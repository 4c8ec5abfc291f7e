#include "VersionChoices.h"

VersionChoice VersionChoice::fromJson(const Json::Fields& f)
{
    VersionChoice c;
    c.version = f.req<QString>("version");
    c.note = f.req<QString>("note");
    c.current = f.req<bool>("current");
    c.runs = f.req<QString>("runs");
    c.newBase = f.req<std::vector<QString>>("newBase");
    c.createdAt = f.opt<QString>("createdAt");
    c.detail = f.opt<QString>("detail");
    c.exactLive = f.opt<bool>("exactLive");
    return c;
}

VersionChoices VersionChoices::fromJson(const Json::Fields& f)
{
    VersionChoices c;
    c.live = f.opt<QString>("live");
    c.choices = f.req<std::vector<VersionChoice>>("choices");
    return c;
}
