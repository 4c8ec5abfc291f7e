#pragma once

#include "CompanyRecords.h"
#include "FloatingPanel.h"

#include <functional>

class LauncherViewState;
class LeanButton;
class PlainButton;
class QLabel;
class Store;

// The card the footer's Live word opens: the version on Live and on this computer, the owner
// password reset (only while the status names a server) and "Open Live". It follows the store
// while it is open; `close` is the window's, which closes the card (called on the next turn of
// the event loop after a press, since it takes the card away).
class LiveCard : public FloatingPanel {
    Q_OBJECT
public:
    // The card's own width, without the shadow's room.
    static constexpr int cardWidth = 260;

    LiveCard(Store& store, const Company& company, LauncherViewState& view, std::function<void()> close,
             QWidget* parent = nullptr);

    void refresh();

    // What a user reads: the value beside "On Live" and beside "On this Mac".
    QString liveValue() const;
    QString hereValue() const;
    PlainButton* resetButton() const { return reset_; }
    LeanButton* openButton() const { return open_; }

private:
    // One line of the card: the label, space, the value.
    QLabel* fact(const QString& label, const QString& value, int above);
    void paintLabels();
    void openLive();
    // Calls the window's close, then `after`, once the press has been handled.
    void finish(std::function<void()> after);

    Store& store_;
    Company company_;
    LauncherViewState& view_;
    std::function<void()> close_;
    QList<QLabel*> labels_;
    QLabel* live_ = nullptr;
    QLabel* here_ = nullptr;
    PlainButton* reset_;
    LeanButton* open_;
};
