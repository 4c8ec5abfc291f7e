/*
 * Shows a window-modal dialog in which a part and a commit of one stack are chosen, and hands the
 * finished request to a callback. The choice lives in part_ and sha_: a click on a part sets both
 * and rebuilds the commit list, a click on a commit sets only the sha, and refresh then brings the
 * buttons in line. Texts, lists and the check before confirming come from AppsWords, and the
 * dialog itself sends nothing.
 */
#include "CommitPicker.h"

#include "FormControls.h"
#include "LookFont.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace A = AppsWords;

CommitPicker::CommitPicker(const AppStack& stack, bool back, std::function<void(const ServerAppsAsk&)> done, QWidget* parent)
    : QDialog(parent), stack_(stack), back_(back), done_(std::move(done))
{
    setWindowTitle(A::pickerTitle(stack_, back_));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(FormControls::text(A::pickerTitle(stack_, back_), lookFont(15, Weight::semibold), Ink::primary, true, this));

    auto* partRow = new QHBoxLayout;
    partRow->setSpacing(0);
    parts_ = new QButtonGroup(this);
    QList<std::pair<QString, QString>> choices;
    // Going back has a separate list of earlier commits for each part, so the joint choice is
    // offered for deploys only.
    if (!back_)
        choices.append({QStringLiteral("Backend and frontend"), QStringLiteral("both")});
    choices.append({QStringLiteral("Backend"), QStringLiteral("backend")});
    choices.append({QStringLiteral("Frontend"), QStringLiteral("frontend")});
    for (const auto& [title, value] : choices) {
        auto* choice = new QToolButton(this);
        choice->setText(title);
        choice->setCheckable(true);
        // The value travels with the button as a property; the click handler and refresh both read
        // it there, so the visible title can change freely.
        choice->setProperty("part", value);
        parts_->addButton(choice);
        partRow->addWidget(choice);
    }
    partRow->addStretch(1);
    FormControls::segmented(this);
    // buttonClicked comes from clicks, not from setChecked, so refresh can set the buttons without
    // starting another choosePart.
    connect(parts_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { choosePart(button->property("part").toString()); });
    column->addLayout(partRow);

    commits_ = new QWidget(this);
    commitsLayout_ = new QVBoxLayout(commits_);
    commitsLayout_->setContentsMargins(0, 0, 0, 0);
    commitsLayout_->setSpacing(6);
    column->addWidget(commits_);

    column->addWidget(FormControls::text(A::pickerNote(stack_, back_), lookFont(11), Ink::secondary, true, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take the
    // Return key from the confirm button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    confirm_ = new QPushButton(back_ ? QStringLiteral("Go Back") : QStringLiteral("Deploy"), this);
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &CommitPicker::confirm);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    // Back starts on the backend; then the first commit of the list is chosen.
    if (back_)
        part_ = QStringLiteral("backend");
    const std::vector<AppCommit>& list = A::pickerCommits(stack_, back_, part_);
    // Must be set before rebuildCommits, which checks the radio button whose commit equals sha_.
    sha_ = list.empty() ? QString() : list.front().sha;
    rebuildCommits();
    refresh();
}

void CommitPicker::choosePart(const QString& part)
{
    part_ = part;
    const std::vector<AppCommit>& list = A::pickerCommits(stack_, back_, part_);
    // The former choice is dropped, as the new part may have another list. An empty list leaves an
    // empty sha, which disables the confirm button.
    sha_ = list.empty() ? QString() : list.front().sha;
    rebuildCommits();
    refresh();
}

void CommitPicker::chooseSha(const QString& sha)
{
    sha_ = sha;
    refresh();
}

void CommitPicker::confirm()
{
    if (!A::pickerCanConfirm(stack_, back_, part_, sha_))
        return;
    // The request is built while the choice still stands, then the dialog closes, and only then
    // does the callback run, so a window it opens does not meet a picker that is still modal.
    const ServerAppsAsk ask = A::pickerAsk(stack_, back_, part_, sha_);
    accept();
    if (done_)
        done_(ask);
}

void CommitPicker::rebuildCommits()
{
    // takeAt hands over the layout item but not its widget, which still belongs to commits_; both
    // have to be released. deleteLater leaves the widget alive until control is back in the event
    // loop.
    while (QLayoutItem* item = commitsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const std::vector<AppCommit>& list = A::pickerCommits(stack_, back_, part_);
    if (list.empty()) {
        commitsLayout_->addWidget(FormControls::text(A::pickerEmpty(stack_, back_, part_), lookFont(13), Ink::secondary, true, commits_));
        return;
    }
    auto* group = new QButtonGroup(commits_);
    for (const AppCommit& commit : list) {
        auto* choice = new QRadioButton(A::pickerChoice(commit, back_), commits_);
        // Checked before the signal is connected, so preselecting a commit does not call chooseSha
        // during the rebuild.
        choice->setChecked(commit.sha == sha_);
        group->addButton(choice);
        const QString sha = commit.sha;
        connect(choice, &QRadioButton::toggled, this, [this, sha](bool on) {
            // A change toggles two buttons, the old one off and the new one on; only the second
            // carries the choice.
            if (on)
                chooseSha(sha);
        });
        commitsLayout_->addWidget(choice);
    }
}

void CommitPicker::refresh()
{
    // In an exclusive group the checked button ignores setChecked(false); it goes off when the
    // button of part_ is checked, so the loop ends right in either order.
    for (QAbstractButton* button : parts_->buttons())
        button->setChecked(button->property("part").toString() == part_);
    confirm_->setEnabled(A::pickerCanConfirm(stack_, back_, part_, sha_));
}
