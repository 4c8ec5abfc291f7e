#pragma once

#include <QString>

#include <cstddef>

// The page the workbench window shows. `tryChange` and `log` name a company, `server` a server;
// the other pages carry no id.
class WorkbenchPage {
public:
    enum class Kind { tryChange, log, sources, server, ownerPassword };

    static WorkbenchPage tryChange(const QString& companyId) { return {Kind::tryChange, companyId}; }
    static WorkbenchPage log(const QString& companyId) { return {Kind::log, companyId}; }
    static WorkbenchPage sources() { return {Kind::sources, {}}; }
    static WorkbenchPage server(const QString& serverId) { return {Kind::server, serverId}; }
    static WorkbenchPage ownerPassword() { return {Kind::ownerPassword, {}}; }

    Kind kind() const { return kind_; }
    // The company or server id of the page; empty for a page without one.
    const QString& id() const { return id_; }

    friend bool operator==(const WorkbenchPage& a, const WorkbenchPage& b)
    {
        return a.kind_ == b.kind_ && a.id_ == b.id_;
    }

private:
    WorkbenchPage(Kind kind, QString id) : kind_(kind), id_(std::move(id)) {}

    Kind kind_;
    QString id_;
};

std::size_t qHash(const WorkbenchPage& page, std::size_t seed = 0);
