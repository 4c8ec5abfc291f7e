#pragma once

#include "CompanyRecords.h"
#include "OwnerPasswordRecovery.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class Capsule6;
class NoteBox;
class SheetCard;
class SheetText;
class WaitLine;

// Asks for a one-time owner password link for one company's Live and opens it in the default
// browser: loads the company's recovery target, shows the Live address it will use, and on the
// user's word runs the page check, the owner's approval and the ssh step.
class OwnerPasswordRecoverySheet : public QWidget {
    Q_OBJECT
public:
    struct Phase {
        enum class Case { ready, reopen, failed, loading, opening };
        Case which = Case::loading;
        std::optional<OwnerPasswordRecoveryTarget> target; // ready
        QUrl link;                                          // reopen
        QString sentence;                                   // failed

        static Phase ready(OwnerPasswordRecoveryTarget t) { return {Case::ready, std::move(t), {}, {}}; }
        static Phase reopen(QUrl url) { return {Case::reopen, std::nullopt, std::move(url), {}}; }
        static Phase failed(QString text) { return {Case::failed, std::nullopt, {}, std::move(text)}; }
        static Phase loading() { return {}; }
        static Phase opening() { return {Case::opening, std::nullopt, {}, {}}; }
        friend bool operator==(const Phase&, const Phase&) = default;
    };

    static inline const QString loadSentence = QStringLiteral("Couldn’t verify this company’s Live recovery settings.");

    // Without a phase the sheet loads the target itself; with one it shows that phase and loads
    // nothing. `close` dismisses the sheet.
    OwnerPasswordRecoverySheet(const Company& company, std::optional<Phase> phase, std::function<void()> close,
                               QWidget* parent = nullptr);
    ~OwnerPasswordRecoverySheet() override;

    const Phase& phase() const { return phase_; }
    // The sheet may be closed by its window's own gesture (never while a reset runs).
    bool dismissible() const { return phase_.which != Phase::Case::opening; }
    SheetCard* card() const { return card_; }

private:
    QCoro::Task<OwnerPasswordRecoveryTarget> registeredTarget();
    QCoro::Task<void> loadTarget();
    QCoro::Task<void> openResetPage(OwnerPasswordRecoveryTarget shown);
    QCoro::Task<void> openInBrowser(QUrl url);
    void setPhase(Phase phase);
    void build();
    void update();
    void pressDefault();

    Company company_;
    bool fixed_ = false;
    std::function<void()> close_;
    Phase phase_;
    // Raised when the sheet goes away, so a load still running leaves the phase alone.
    std::shared_ptr<bool> gone_ = std::make_shared<bool>(false);

    SheetCard* card_ = nullptr;
    WaitLine* loadingLine_ = nullptr;
    WaitLine* openingLine_ = nullptr;
    NoteBox* originNote_ = nullptr;
    NoteBox* reopenNote_ = nullptr;
    SheetText* failedLine_ = nullptr;
    Capsule6* cancelButton_ = nullptr;
    Capsule6* openButton_ = nullptr;
    Capsule6* browserButton_ = nullptr;
    Capsule6* retryButton_ = nullptr;
};
