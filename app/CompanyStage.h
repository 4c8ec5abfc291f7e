#pragma once

#include "CompanyRecords.h"
#include "Presence.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FadingText;
class Footer;
class LauncherViewState;
class LinkButton;
class PointSwitch;
class PointSwitchClock;
class QAbstractButton;
class QLabel;
class Store;

// The main window's page for the current company: its point (the control that starts, opens,
// stops or cancels it), the state word, the line under it, the row of action buttons, the link
// for a fresh access request, the way back from a change being tried, the note after a hand-off
// to the coding agent, and the footer. Everything it shows is the company's presence; every
// control calls one operation of the store or opens a sheet or a window. It follows the store and
// the window's own state by itself.
class CompanyStage : public QWidget {
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString& id)>;

    // The text the line shows for a short press while only a hold can act, and how long.
    static constexpr int hintMs = 1600;

    CompanyStage(Store& store, LauncherViewState& view, OpenWindow openWindow, QWidget* parent = nullptr);
    // The same with the clock the point's press rules run on (tests move it by hand).
    CompanyStage(Store& store, LauncherViewState& view, OpenWindow openWindow,
                 std::shared_ptr<PointSwitchClock> clock, QWidget* parent = nullptr);
    ~CompanyStage() override;

    // Reads the store's current company and its presence again.
    void refresh();

    // The point's three callbacks: a click, a completed hold (awaited by the switch) and a short
    // press while only a hold can act.
    void click(const Company& company, const Presence& presence);
    static QCoro::Task<> holdDone(Store* store, Company company, Presence presence);
    void nudgeCancel(const Company& company);
    // Starts the connect flow of the company and returns at once.
    void connectCompany(const Company& company, bool fresh);

    // What a user sees.
    const std::optional<Company>& shownCompany() const { return company_; }
    PointSwitch* point() const { return point_; }
    QString wordText() const;
    QString lineText() const;
    bool lineMonospaced() const;
    // The buttons of the action row, in their order.
    const std::vector<QAbstractButton*>& actionButtons() const { return buttons_; }
    // The action button with this title or accessible name; null when the row has none.
    QAbstractButton* actionButton(const QString& title) const;
    // The fresh-request link and the way back; null while not shown.
    LinkButton* freshRequestLink() const;
    LinkButton* backLink() const;
    // The hand-off note; empty while not shown.
    QString noteText() const;
    Footer* footer() const { return footer_; }
    FadingText* lineView() const { return line_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(std::shared_ptr<PointSwitchClock> clock);
    // The page for one company.
    void stage(const Company& company);
    void line(const Presence& presence);
    void actions(const Company& company, const Presence& presence);
    void freshRequest(const Company& company, const Presence& presence);
    void lineTapped();
    QAbstractButton* addAction(QAbstractButton* button, std::function<void(const Company&)> act);
    void layoutStage();

    Store& store_;
    LauncherViewState& view_;
    OpenWindow openWindow_;
    std::optional<Company> company_;
    Presence presence_;

    PointSwitch* point_ = nullptr;
    FadingText* word_ = nullptr;
    FadingText* line_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    std::vector<PresenceAction> built_;
    bool builtStopsFirst_ = false;
    LinkButton* fresh_ = nullptr;
    LinkButton* back_ = nullptr;
    QLabel* note_ = nullptr;
    Footer* footer_ = nullptr;
};
