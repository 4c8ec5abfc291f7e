#pragma once

#include "CloudflareCheck.h"
#include "InkPair.h"
#include "TokenSheet.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;


// The "Cloudflare" section of the advanced settings: whether a token is kept and worked at its
// last check, the account id, what the token reaches, and setting, checking and removing it.
// What it shows is read from the keyring and the settings once, when it is made.
class CloudflareSection : public QWidget {
    Q_OBJECT
public:
    explicit CloudflareSection(QWidget* parent = nullptr);

    // The Token row's text and colour.
    static QString tokenText(bool isSet, const std::optional<CloudflareCheck>& check,
        const QDateTime& now = QDateTime::currentDateTime());
    static InkPair tokenInk(bool isSet, const std::optional<CloudflareCheck>& check);
    // The account names, then the zone names, each list joined with ", " and the two with " · ".
    static QString reachesText(const CloudflareCheck& check);

    // Reads the kept token after the owner's approval and checks it again.
    QCoro::Task<> checkStored();
    // Removes the token after the owner's approval; a removal the keyring refuses changes nothing.
    QCoro::Task<> remove();
    // Shows the token sheet.
    void showSheet();
    // Ends when the first reading of the keyring has come back.
    QCoro::Task<> loaded();

    std::optional<bool> isSet() const { return isSet_; }
    TokenSheet* sheet() const { return sheet_; }

signals:
    void isSetRead();

private:
    QCoro::Task<> readIsSet();
    void tokenSaved(const CloudflareCheck& check);
    void update();

    std::optional<bool> isSet_;
    std::optional<QString> accountID_;
    std::optional<CloudflareCheck> check_;
    std::optional<QString> problem_;
    bool loaded_ = false;

    QLabel* token_ = nullptr;
    QWidget* accountRow_ = nullptr;
    QLabel* accountValue_ = nullptr;
    QWidget* reachesRow_ = nullptr;
    QLabel* reachesValue_ = nullptr;
    QLabel* problemLine_ = nullptr;
    QPushButton* setToken_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPointer<TokenSheet> sheet_;
};
