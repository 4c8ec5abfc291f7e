#pragma once

#include "CompanyRecords.h"
#include "InkPair.h"
#include "Presence.h"

#include <QWidget>

#include <optional>

class LauncherViewState;
class PlainButton;
class Store;

// The word, dot colour and accessibility value of the footer's Live word.
struct LiveWordLook {
    QString word;
    InkPair dot;
    QString value;
};
LiveWordLook liveWordLook(LiveWord live, bool liveOnline);

// The bottom row of a company's page: on the left the Live word with its coloured dot, on the
// right "Update available" while a newer version is offered. Each opens its card over the window
// (the window's overlay `live` or `update`) and a second press closes it. Without a company it is
// an empty row. It keeps nothing of its own: setCompany() is called for every change of the store.
class Footer : public QWidget {
    Q_OBJECT
public:
    // The row's height, and its insets at the sides and below.
    static constexpr int rowHeight = 20;
    static constexpr int sideInset = 18;
    static constexpr int bottomInset = 14;

    Footer(Store& store, LauncherViewState& view, QWidget* parent = nullptr);

    // The company and presence the row speaks of; none for the grid of all companies.
    void setCompany(std::optional<Company> company, std::optional<Presence> presence);

    PlainButton* liveButton() const { return live_; }
    PlainButton* updateButton() const { return update_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The Live word button for the company and its presence.
    void liveWord(const Company& company, const Presence& presence);
    void place();

    Store& store_;
    LauncherViewState& view_;
    PlainButton* live_;
    PlainButton* update_;
};
