#pragma once

#include "CompanyRecords.h"
#include "FloatingPanel.h"

#include <QUrl>

#include <functional>
#include <optional>

class LeanButton;
class QLabel;
class Store;

// The card "Update available" opens: which version is available and, when Live has an address,
// "Open Live", where an administrator installs it. It follows the store while it is open.
class UpdateCard : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr int cardWidth = 260;

    UpdateCard(Store& store, const Company& company, std::function<void()> close, QWidget* parent = nullptr);

    void refresh();

    QString message() const;
    // The address "Open Live" opens: the Live studio's when it parses, else Live's own.
    std::optional<QUrl> link() const;
    // None while there is no address to open.
    LeanButton* openButton() const;

private:
    void openLink();

    Store& store_;
    Company company_;
    std::function<void()> close_;
    QLabel* text_;
    QWidget* row_;
    LeanButton* open_;
};
