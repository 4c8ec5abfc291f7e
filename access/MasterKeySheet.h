#pragma once

#include "KeyWords.h"
#include "MasterKey.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class ProgressSpinner;

// The sheet in which the server administrator makes and checks the master key and the recovery
// key. A made recovery key lives only here, in memory, until the user has saved both parts.
class MasterKeySheet : public QDialog {
    Q_OBJECT
public:
    explicit MasterKeySheet(QWidget* parent = nullptr);
    ~MasterKeySheet() override;

    bool working() const { return working_; }
    std::optional<QString> problem() const { return problem_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    friend struct MasterKeySheetTasks;

    void rebuild();
    void fitHeight();
    QWidget* keyBox(const QString& title, const QString& key);
    void copySecret(const QString& text);
    // Clears the clipboard when it still holds a secret this sheet put there.
    void forgetCopied();
    void begin();
    void end();

    std::optional<QString> master_;
    std::optional<QString> recoveryKept_;
    std::optional<MasterKey::Made> recovery_;
    std::map<QString, KeyWords> words_;
    bool working_ = false;
    std::optional<QString> problem_;
    bool loadedWords_ = false;

    QWidget* masterPart_ = nullptr;
    QWidget* recoveryPart_ = nullptr;
    QLabel* problemLine_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QVBoxLayout* masterLayout_ = nullptr;
    QVBoxLayout* recoveryLayout_ = nullptr;
};
