#pragma once

#include "ProgressList.h"
#include "SetupRecords.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class Capsule6;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class SetupChecks;
class TextLink;
class ProgressSpinner;
class SetupText;
class Store;
class SymbolView;

// The first-run setup: five steps from a welcome to a running company. The company's address (or
// a folder of this computer), the checks of this computer with their fixes, getting the company
// (a clone, then the engine's preparation of the folder) with its progress rows, and a ready step
// that starts the company and opens its studio. The content of the window "setup"; it keeps all
// of its working state itself and dismisses its window when it is done.
class SetupView : public QWidget {
    Q_OBJECT
public:
    explicit SetupView(Store& store, QWidget* parent = nullptr);

    // The step names of the sidebar.
    static const QStringList& steps();

    int step() const { return step_; }
    QString address() const;
    const std::optional<QString>& folder() const { return folder_; }
    const std::vector<SetupCheck>& checks() const { return checks_; }
    const std::vector<ProgressRow>& progress() const { return progress_; }
    const std::optional<QString>& failed() const { return failed_; }
    bool working() const { return working_; }
    const std::optional<CompanySetupResult>& companySetup() const { return companySetup_; }
    const std::optional<QString>& setupLog() const { return setupLog_; }

    // What the step shows.
    QString title() const;
    QString subtitle() const;

    // The main button, "Go Back", "Done", "Show Installation Log", the folder chooser's link, the
    // address field, the checks, the progress rows and the log box.
    QAbstractButton* mainButton() const;
    QAbstractButton* backButton() const;
    QAbstractButton* doneButton() const;
    QAbstractButton* logButton() const;
    QAbstractButton* folderButton() const;
    QLineEdit* addressField() const { return addressField_; }
    SetupChecks* checksView() const { return checksView_; }
    ProgressList* progressView() const { return progressView_; }
    QPlainTextEdit* logBox() const { return logBox_; }
    QWidget* failedLine() const;

    // The main button's work; "Go Back"; reading the checks again; the folder chooser.
    void next();
    void goBack();
    void recheck();
    void chooseFolder();

    // Asks for a folder; nothing when the user cancels. Tests give their own.
    using FolderChooser = std::function<std::optional<QString>(QWidget* parent)>;
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
    // How long "Open Studio" waits for the company to run: rounds of a status read and a pause.
    void setStudioWait(int rounds, std::chrono::milliseconds pause);

signals:
    // The view closed its window.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> readChecks(QPointer<SetupView> view, int token);
    static QCoro::Task<> getCompany(QPointer<SetupView> view, QPointer<Store> store);
    static QCoro::Task<> openStudio(QPointer<SetupView> view, QPointer<Store> store, int rounds,
                                    std::chrono::milliseconds pause);
    static QCoro::Task<> readLog(QPointer<SetupView> view, QStringList words);

    // The words of the log command the unfinished preparation names, when "Show Installation
    // Log" is offered.
    std::optional<QStringList> logWords() const;
    bool onlyDone() const;
    // Return: the window's default button.
    void pressDefault();
    void failRunning(const QString& sentence);
    void dismiss();
    // Shows the state.
    void render();

    Store& store_;
    int step_ = 0;
    std::optional<QString> folder_;
    std::vector<SetupCheck> checks_;
    std::vector<ProgressRow> progress_;
    std::optional<QString> failed_;
    bool working_ = false;
    std::optional<CompanySetupResult> companySetup_;
    std::optional<QString> setupLog_;
    int checksToken_ = 0;
    int studioRounds_ = 240;
    std::chrono::milliseconds studioPause_{500};
    FolderChooser chooseFolder_;

    QWidget* sidebar_;
    SymbolView* symbol_;
    SetupText* title_;
    SetupText* subtitle_;
    QWidget* companyBody_;
    QLineEdit* addressField_;
    TextLink* folderLink_;
    SetupText* folderLine_;
    QWidget* checksBody_;
    SetupChecks* checksView_;
    QWidget* progressBody_;
    ProgressList* progressView_;
    QWidget* failedBox_;
    SetupText* failedText_;
    QWidget* logLinkBox_;
    TextLink* logLink_;
    QWidget* logBoxHolder_;
    QPlainTextEdit* logBox_;
    Capsule6* back_;
    ProgressSpinner* spinner_;
    Capsule6* main_;
    Capsule6* done_;
};
