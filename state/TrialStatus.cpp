/*
 * Turns the engine's JSON answer about a tried change into a TrialStatus, one optional field per
 * key.
 */
#include "TrialStatus.h"

TrialStatus TrialStatus::fromJson(const Json::Fields& f)
{
    TrialStatus t;
    // Each key is optional, so an answer that names no trial still decodes, and isActive() then
    // reads a missing `active` as false.
    t.active = f.opt<bool>("active");
    t.running = f.opt<bool>("running");
    t.folder = f.opt<QString>("folder");
    t.name = f.opt<QString>("name");
    t.branch = f.opt<QString>("branch");
    t.openFiles = f.opt<qint64>("openFiles");
    t.way = f.opt<QString>("way");
    t.since = f.opt<QString>("since");
    t.base = f.opt<QString>("base");
    t.place = f.opt<QString>("place");
    t.data = f.opt<QString>("data");
    t.testCopy = f.opt<bool>("testCopy");
    t.testDataPane = f.opt<bool>("testDataPane");
    t.steps = f.opt<std::vector<StreamLine>>("steps");
    t.allowed = f.opt<bool>("allowed");
    t.packages = f.opt<QString>("packages");
    return t;
}
