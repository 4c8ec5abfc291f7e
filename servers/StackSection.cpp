/*
 * Builds the sections of the Apps page: one per stack, the recent deploys and the notice. The
 * words and tints come from AppsWords, and the sections only lay them out. A stack's buttons send
 * nothing themselves: they call the ask and pick functions given by the owner, while may decides
 * which are enabled. Everything is fixed at construction, so new data needs new sections.
 */
#include "StackSection.h"

#include "LookFont.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using namespace FormControls;
namespace A = AppsWords;

// Created without a parent; the layout it is inserted into gives it one. The stretch pushes the
// state word to the right edge.
QWidget* header(const AppStack& stack)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(8);
    layout->addWidget(text(stack.name(), lookFont(13, Weight::semibold), Ink::primary, false, row));
    layout->addWidget(text(A::branchName(stack), lookFont(13), Ink::secondary, false, row));
    layout->addStretch(1);
    QLabel* state = text(A::stateWord(stack), lookFont(11, Weight::semibold), tintInk(A::stateTint(stack)), false, row);
    state->setObjectName(QStringLiteral("state"));
    layout->addWidget(state);
    return row;
}

QWidget* rowOf(const QString& label, QWidget* value)
{
    return labelled(text(label, lookFont(13), Ink::primary, false), value);
}
} // namespace

// Shows a part's short words, or says plainly that the gate gave none, so a missing part is not
// mistaken for an empty one.
QWidget* partText(const std::optional<AppPart>& part)
{
    const std::optional<A::PartWords> words = A::part(part);
    if (!words)
        return text(QStringLiteral("Not said by the gate"), lookFont(13), Ink::secondary, false);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(text(words->sha, lookMonoFont(13), Ink::primary, false, row));
    // An empty time gets no label, which would otherwise still add the row's spacing of 6.
    if (!words->since.isEmpty())
        layout->addWidget(text(words->since, lookFont(13), Ink::secondary, false, row));
    return row;
}

// may is called only while the section is built, with the name of an action, so a later change of
// rights does not reach these buttons. ask and pick are copied into the click handlers and must
// stay callable as long as the section lives.
StackSection::StackSection(const AppStack& stack, std::function<bool(const QString&)> may,
                           std::function<void(const ServerAppsAsk&)> ask, std::function<void(bool)> pick, QWidget* parent)
    : FormSection(QString(), parent)
{
    setObjectName(QStringLiteral("stack-") + stack.slug);
    // The header stands above the box, as a section title does.
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    // Relies on FormSection using a QVBoxLayout, since the cast gives null for any other layout.
    // Index 0 puts the header before what the base class has already added.
    outer->insertWidget(0, header(stack));

    addRow(rowOf(QStringLiteral("Backend"), partText(stack.backend)));
    addRow(rowOf(QStringLiteral("Frontend"), partText(stack.frontend)));
    QLabel* rule = text(A::autoDeploy(stack), lookFont(13), tintInk(A::autoDeployTint(stack)), true);
    rule->setObjectName(QStringLiteral("autoDeploy"));
    addRow(rowOf(QStringLiteral("Auto-deploy"), rule));
    QLabel* containers = text(stack.containersLine(), lookFont(13), Ink::secondary, true);
    containers->setMaximumHeight(containers->fontMetrics().lineSpacing() * 2 + 2);
    addRow(rowOf(QStringLiteral("Containers"), containers));
    if (const std::optional<A::Label> last = A::lastLine(stack))
        addRow(label(last->symbol, last->text, tintInk(last->tint)));
    // Read once and kept, because it decides below whether there is a "Deploy Newest" button and
    // which commit that button asks for.
    const std::optional<AppCommit> newer = stack.newer();
    if (const std::optional<A::Label> line = A::newerLine(stack))
        addRow(label(line->symbol, line->text, tintInk(line->tint)));

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The helper may capture by reference because it runs only inside this constructor. The
    // actions passed to it outlive the constructor, so they capture their values by copy.
    auto add = [&](const QString& title, bool enabled, auto action) {
        auto* button = new QPushButton(title, buttons);
        button->setEnabled(enabled);
        // Inside a QDialog an auto-default button can be pressed with Enter; turning that off
        // keeps a stray key from starting a deploy.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, buttons, action);
        row->addWidget(button);
        return button;
    };
    if (newer) {
        // The commit is copied when the button is made, so a click asks for the commit known then,
        // even if another has arrived since.
        QPushButton* newest = add(QStringLiteral("Deploy Newest"), may(QStringLiteral("backend")),
                                  [ask, stack, commit = *newer] { ask(A::deployNewest(stack, commit)); });
        newest->setDefault(false);
        QFont bold = newest->font();
        bold.setBold(true);
        newest->setFont(bold);
    }
    add(QStringLiteral("Deploy…"), may(QStringLiteral("backend")), [pick] { pick(false); });
    // Needs both the right to roll back and a stack that mayBack() accepts; either one alone
    // leaves the button disabled.
    add(QStringLiteral("Back…"), may(QStringLiteral("rollback")) && A::mayBack(stack), [pick] { pick(true); });
    // The held state picks the title and the right together: a held stack shows "Resume" and
    // checks "resume", any other shows "Hold" and checks "hold". The handler gets a copy of that
    // same stack, so its request is built from the state the button showed.
    add(stack.held ? QStringLiteral("Resume") : QStringLiteral("Hold"),
        may(stack.held ? QStringLiteral("resume") : QStringLiteral("hold")), [ask, stack] { ask(A::holdOrResume(stack)); });
    row->addStretch(1);
    addRow(buttons);
}

HistorySection::HistorySection(const std::vector<AppDeploy>& history, QWidget* parent)
    : FormSection(QStringLiteral("Recent Deploys"), parent)
{
    // Takes entries from the front in the order given, up to historyRows. A shorter list is shown
    // whole, and an empty one leaves the title without rows.
    const size_t shown = std::min<size_t>(history.size(), A::historyRows);
    for (size_t i = 0; i < shown; ++i) {
        const AppDeploy& entry = history[i];
        auto* lines = new QWidget;
        auto* column = new QVBoxLayout(lines);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(text(A::historyTitle(entry), lookFont(13, Weight::medium), Ink::primary, true, lines));
        QLabel* detail = text(A::historyDetail(entry), lookFont(11), Ink::secondary, true, lines);
        // Limits the detail to two lines and 2 pixels, so one long entry cannot stretch the list.
        detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(detail);
        addRow(labelled(lines, text(A::historyResult(entry), lookFont(13), tintInk(A::historyTint(entry)), false)));
    }
}

// A single row without a title; its object name lets it be found among the page's sections.
NoticeSection::NoticeSection(const AppsWords::Label& notice, QWidget* parent) : FormSection(QString(), parent)
{
    setObjectName(QStringLiteral("notice"));
    addRow(label(notice.symbol, notice.text, tintInk(notice.tint)));
}
