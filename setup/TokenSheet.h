#pragma once

#include "CloudflareCheck.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The sheet in which the user gives a Cloudflare API token and the optional account id. The token
// is checked by the engine before anything is kept; a token that works is kept in the keyring and
// `saved` gets its check. Made anew each time it is shown, so the token field starts empty.
class TokenSheet : public QDialog {
    Q_OBJECT
public:
    using Saved = std::function<void(const CloudflareCheck&)>;

    explicit TokenSheet(Saved saved, QWidget* parent = nullptr);

    // Runs the check and, when the token works, keeps it. The sheet may be gone before it ends:
    // a token that works is still kept and `saved` still called.
    QCoro::Task<> save();

    // Whether "Check and Save" can be pressed: not while a check runs, nor while the token holds
    // only spaces and tabs.
    static bool canSave(const QString& token, bool working);

    QLineEdit* accountField() const { return accountID_; }
    QLineEdit* tokenField() const { return token_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* problemLine() const { return problem_; }
    bool working() const { return working_; }

private:
    void setWorking(bool working);
    void setProblem(const std::optional<QString>& problem);
    void update();

    Saved saved_;
    QLineEdit* accountID_ = nullptr;
    QLineEdit* token_ = nullptr;
    QLabel* problem_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    bool working_ = false;
};
