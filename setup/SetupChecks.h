#pragma once

#include "SetupRecords.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

class CardStyle;
class QAbstractButton;
class QVBoxLayout;
class TextLink;

// The checks of this computer in a card, one row each, with a fix button for every check that
// names a fix word (whatever its `ok`), and "Check Again" under the card. While there are no
// checks the card holds only a progress indicator.
class SetupChecks : public QWidget {
    Q_OBJECT
public:
    // `recheck` reads the checks again.
    explicit SetupChecks(std::function<void()> recheck, QWidget* parent = nullptr);

    void setChecks(const std::vector<SetupCheck>& checks);
    const std::vector<SetupCheck>& checks() const { return checks_; }

    // The title of a fix word's button.
    static QString buttonTitle(const QString& fix);
    // What a fix word's button does. Only "node" reads the checks again, through `recheck`.
    static void run(const QString& fix, std::function<void()> recheck);

    // How far the card's shadow reaches past its shape: the card's shape, not its shadow, lines up
    // with the texts around it.
    static QMargins cardReach();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QUrl nodeDownloadPage();
    static QUrl agentDownloadPage();

    // The fix button of the check with the id; null when it shows none.
    QAbstractButton* fixButton(const QString& checkId) const;
    QAbstractButton* checkAgainButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    void fix(const QString& word);

    std::function<void()> recheck_;
    std::vector<SetupCheck> checks_;
    bool built_ = false;
    CardStyle* card_;
    QVBoxLayout* rows_;
    TextLink* again_;
};
