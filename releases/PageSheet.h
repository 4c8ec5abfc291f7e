#pragma once

#include "VersionChoices.h"

#include <QString>

#include <optional>

// The sheet the main window presents over one company's page. Two sheets with the same id are
// the same sheet: presenting another id replaces the one shown.
class PageSheet {
public:
    enum class Kind { connectTestCopy, publish, getLive, update, wayBack, ownerPassword };

    // Where a way back goes: the version, whether it takes back the last publish, and the text
    // carried from the way-back state.
    struct WayBack {
        QString version;
        bool takesBackPublish = false;
        std::optional<QString> available;

        friend bool operator==(const WayBack&, const WayBack&) = default;
    };

    static PageSheet connectTestCopy() { return PageSheet(Kind::connectTestCopy); }
    static PageSheet publish() { return PageSheet(Kind::publish); }
    static PageSheet getLive() { return PageSheet(Kind::getLive); }
    static PageSheet update(VersionChoice choice);
    static PageSheet wayBack(QString version, bool takesBackPublish, std::optional<QString> available);
    static PageSheet ownerPassword() { return PageSheet(Kind::ownerPassword); }

    Kind kind() const { return kind_; }
    // The payloads of `update` and `wayBack`; none for the other kinds.
    const std::optional<VersionChoice>& choice() const { return choice_; }
    const std::optional<WayBack>& back() const { return back_; }

    // "connectTestCopy", "publish", "getLive", "update-" and the version, "back-" and the
    // version, "ownerPassword".
    QString id() const;

    friend bool operator==(const PageSheet& a, const PageSheet& b);

private:
    explicit PageSheet(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<VersionChoice> choice_;
    std::optional<WayBack> back_;
};
