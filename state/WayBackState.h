#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether Live can go back, per company: `available` with where to and until when, `checking`
// while a dry run is under way, `none` when there is no way back or it could not be found out.
class WayBackState {
public:
    enum class Kind { available, checking, none };

    static WayBackState available(QString to, std::optional<QString> until, bool published, std::optional<QString> line)
    {
        WayBackState s(Kind::available);
        s.to_ = std::move(to);
        s.until_ = std::move(until);
        s.published_ = published;
        s.line_ = std::move(line);
        return s;
    }
    static WayBackState checking() { return WayBackState(Kind::checking); }
    static WayBackState none() { return WayBackState(Kind::none); }

    // The state the whole output of a "revert-live" dry run gives.
    static WayBackState fromDryRun(const QByteArray& output);

    Kind kind() const { return kind_; }
    // The values of an `available` state.
    const QString& to() const { return to_; }
    const std::optional<QString>& until() const { return until_; }
    // The way back takes back the last publish, with Live staying on the same version.
    bool published() const { return published_; }
    // What the way back means for this computer, from the dry run's plan.
    const std::optional<QString>& line() const { return line_; }

    friend bool operator==(const WayBackState& a, const WayBackState& b);

private:
    explicit WayBackState(Kind kind) : kind_(kind) {}

    Kind kind_;
    QString to_;
    std::optional<QString> until_;
    bool published_ = false;
    std::optional<QString> line_;
};
