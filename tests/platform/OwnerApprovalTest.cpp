/*
 * Tests the owner's approval by password at three levels: the PAM check with configurations
 * written by the test, the dialog with a scripted check in place of PAM, and the replaceable
 * current approver. A last test covers the opener for secret links. The dialog tests start a
 * request, drive the dialog's widgets directly, and then await the task for its outcome. Objects
 * put in place as the current one are local to their test, so the former one is put back before it
 * ends.
 */
#include "FakeOwnerApproval.h"
#include "PamCheck.h"
#include "PasswordApproval.h"

#include "AwaitTask.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A PAM configuration of the test's own: the service file holds `lines`.
struct PamFolder {
    // Deletes the folder when this struct goes, so the struct has to outlive the check that reads
    // it.
    QTemporaryDir dir;

    explicit PamFolder(const QString& lines)
    {
        // PAM finds a configuration by file name, so the file must be named after the service that
        // PamCheck asks for. The file object closes at the end of the constructor, which puts the
        // lines on disk before a check runs.
        QFile file(dir.filePath(PamCheck::service));
        file.open(QIODevice::WriteOnly);
        file.write(lines.toUtf8());
    }
    QString path() const { return dir.path(); }
};

// A module that sees the typed password: pam_exec hands it to a script that accepts only one word.
QString scriptChecking(const QTemporaryDir& dir, const QString& word)
{
    // The script lives in the caller's folder, which has to last as long as the path is used. The
    // exit status of the final comparison is the script's own, so 0 means that the typed word
    // matched.
    const QString path = dir.filePath("check.sh");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(QStringLiteral("#!/bin/sh\nread -r typed\n[ \"$typed\" = \"%1\" ]\n").arg(word).toUtf8());
    // Closed before use: the content must be on disk, and Linux refuses to run a file that is
    // still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(PamCheck, AnswersByWhatTheModulesSay)
{
    const QString user = PamCheck::currentUser();
    ASSERT_FALSE(user.isEmpty());

    struct Case {
        const char* config;
        PamCheck::Result expected;
    };
    // Both the auth and the account stage have to pass, so the third case is rejected although its
    // auth stage succeeds. A module that cannot be loaded gives unavailable and not rejected,
    // which keeps a broken setup apart from a wrong password.
    const Case cases[] = {
        {"auth required pam_permit.so\naccount required pam_permit.so\n", PamCheck::Result::accepted},
        {"auth required pam_deny.so\naccount required pam_permit.so\n", PamCheck::Result::rejected},
        {"auth required pam_permit.so\naccount required pam_deny.so\n", PamCheck::Result::rejected},
        {"auth required pam_no_such_module_here.so\naccount required pam_permit.so\n", PamCheck::Result::unavailable},
    };
    for (const Case& c : cases) {
        PamFolder pam(QString::fromUtf8(c.config));
        // Made anew for each case, because the check empties the buffer it is given.
        QByteArray password("typed");
        EXPECT_EQ(PamCheck::check(user, password, pam.path()), c.expected) << c.config;
        EXPECT_TRUE(password.isEmpty()) << "the password is wiped after the check";
    }
}

TEST(PamCheck, HandsTheTypedPasswordToTheModule)
{
    QTemporaryDir scripts;
    const QString check = scriptChecking(scripts, "right horse");
    // pam_exec reports a refusing script as a system error; the stack turns it into a plain no.
    PamFolder pam(QStringLiteral("auth [success=1 default=ignore] pam_exec.so quiet expose_authtok %1\n"
                                 "auth requisite pam_deny.so\n"
                                 "auth required pam_permit.so\n"
                                 "account required pam_permit.so\n")
                      .arg(check));
    const QString user = PamCheck::currentUser();

    QByteArray right("right horse");
    EXPECT_EQ(PamCheck::check(user, right, pam.path()), PamCheck::Result::accepted);
    QByteArray wrong("wrong horse");
    EXPECT_EQ(PamCheck::check(user, wrong, pam.path()), PamCheck::Result::rejected);
    QByteArray empty;
    EXPECT_EQ(PamCheck::check(user, empty, pam.path()), PamCheck::Result::rejected);
}

TEST(PamCheck, NoAccountIsUnavailable)
{
    QByteArray password("typed");
    // The password must be wiped on this early way out as well, where there is no user to ask PAM
    // about.
    EXPECT_EQ(PamCheck::check(QString(), password, {}), PamCheck::Result::unavailable);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(PamCheck::canStart(QString()));
}

namespace {

// A password dialog whose check and readiness are set by the test. The two callbacks hold this
// object's address, so the approval is declared last: the members they use are built before it and
// destroyed after it.
struct DialogRun {
    // Atomic so that the test can poll the count even if the check runs on another thread.
    std::atomic<int> checks{0};
    QByteArray lastSeen;
    PamCheck::Result answer = PamCheck::Result::accepted;
    bool startable = true;

    PasswordApproval approval{[this](QByteArray& password) {
                                  // Keeps a copy for the test, then wipes the buffer as the real
                                  // check does. The two share their data at first, but fill
                                  // detaches the buffer before writing, so lastSeen keeps the
                                  // typed text.
                                  lastSeen = password;
                                  ++checks;
                                  password.fill('\0');
                                  password.clear();
                                  return answer;
                              },
                              [this] { return startable; }};
};

// Compares the whole text of the button and gives nullptr when none matches.
QPushButton* button(QDialog* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void type(QDialog* dialog, const QString& text)
{
    // A failed assertion leaves just this helper; the calling test goes on.
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setText(text);
}

// Waits at most about 30 s, as 3000 rounds of 10 ms, while events are processed. The condition is
// tested once more at the end, so one that comes true in the last round still counts.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 3000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

} // namespace

TEST(PasswordApproval, ApprovedShowsReasonAndCancelTitle)
{
    DialogRun run;
    auto task = run.approval.ask(QStringLiteral("Prepare an owner password link for Acme Live."), QStringLiteral("Cancel"));
    // Read straight after ask, with no events in between, so the dialog must already exist when
    // ask returns.
    QDialog* dialog = run.approval.dialog();
    ASSERT_NE(dialog, nullptr);
    bool reasonShown = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        reasonShown = reasonShown || label->text() == "Prepare an owner password link for Acme Live.";
    EXPECT_TRUE(reasonShown);
    ASSERT_NE(button(dialog, "Cancel"), nullptr);
    QPushButton* ok = button(dialog, "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled()) << "nothing typed yet";
    type(dialog, "secret words");
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    // Looked at before the task is awaited: the typed text must leave the field on the click, not
    // when the answer comes.
    EXPECT_TRUE(dialog->findChild<QLineEdit*>()->text().isEmpty()) << "the field is emptied at once";
    EXPECT_EQ(awaitTask(std::move(task), 30000), OwnerApproval::Outcome::approved);
    EXPECT_EQ(run.lastSeen, QByteArray("secret words"));
    EXPECT_EQ(run.checks, 1);
}

TEST(PasswordApproval, WrongPasswordMayBeTriedAgainThenFails)
{
    DialogRun run;
    run.answer = PamCheck::Result::rejected;
    auto task = run.approval.ask(QStringLiteral("Why"), QStringLiteral("Cancel"));
    // A QPointer turns null if the dialog is deleted.
    QPointer<QDialog> dialog = run.approval.dialog();
    ASSERT_TRUE(dialog);
    // Covers every attempt but the last, which ends the task and is made after the loop. If tries
    // were 3, attempts 1 and 2 would keep the dialog open and the third would give failed.
    for (int attempt = 1; attempt < PasswordApproval::tries; ++attempt) {
        type(dialog, "nope");
        button(dialog, "OK")->click();
        // The count goes up inside the check, before the dialog has dealt with the answer. Waiting
        // for the field to be enabled too makes sure that the next attempt can be typed.
        ASSERT_TRUE(waitFor([&] { return run.checks == attempt && dialog->findChild<QLineEdit*>()->isEnabled(); }));
        EXPECT_TRUE(dialog->isVisible()) << "still asking after " << attempt << " wrong answers";
    }
    type(dialog, "nope");
    button(dialog, "OK")->click();
    EXPECT_EQ(awaitTask(std::move(task), 30000), OwnerApproval::Outcome::failed);
}

TEST(PasswordApproval, CancelAndEscapeCancel)
{
    // The cancel button, here with a title other than "Cancel", and the Escape key must end the
    // same way, without a password being checked.
    for (bool escape : {false, true}) {
        DialogRun run;
        auto task = run.approval.ask(QStringLiteral("Why"), QStringLiteral("Not Now"));
        QDialog* dialog = run.approval.dialog();
        ASSERT_NE(dialog, nullptr);
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            button(dialog, "Not Now")->click();
        EXPECT_EQ(awaitTask(std::move(task), 30000), OwnerApproval::Outcome::cancelled);
        EXPECT_EQ(run.checks, 0);
    }
}

TEST(PasswordApproval, UnavailableWithoutAPromptWhenPamCannotStart)
{
    DialogRun run;
    run.startable = false;
    EXPECT_FALSE(run.approval.canAsk());
    auto task = run.approval.ask(QStringLiteral("Why"), QStringLiteral("Cancel"));
    // No dialog may appear when a check could not start, yet the task still has to finish with an
    // outcome.
    EXPECT_EQ(run.approval.dialog(), nullptr);
    EXPECT_EQ(awaitTask(std::move(task), 30000), OwnerApproval::Outcome::unavailable);
}

TEST(PasswordApproval, ACheckThatCannotDecideIsUnavailable)
{
    DialogRun run;
    // Unlike a rejection, this answer ends the request at the first attempt, with no retry.
    run.answer = PamCheck::Result::unavailable;
    auto task = run.approval.ask(QStringLiteral("Why"), QStringLiteral("Cancel"));
    type(run.approval.dialog(), "x");
    button(run.approval.dialog(), "OK")->click();
    EXPECT_EQ(awaitTask(std::move(task), 30000), OwnerApproval::Outcome::unavailable);
}

TEST(OwnerApprovalSeam, TestsPutAFakeInPlace)
{
    FakeOwnerApproval fake;
    fake.outcome = OwnerApproval::Outcome::cancelled;
    // Gives back the approver that was current, which must be restored below: the fake is a local,
    // and a pointer left to it would dangle.
    OwnerApproval* before = OwnerApproval::setCurrent(&fake);
    EXPECT_EQ(awaitTask(OwnerApproval::current().ask("Reason", "Cancel"), 30000), OwnerApproval::Outcome::cancelled);
    EXPECT_EQ(fake.reasons, QStringList{"Reason"});
    OwnerApproval::setCurrent(before);
    EXPECT_NE(&OwnerApproval::current(), &fake);
}

#include "FakeOpener.h"
#include "SecretLinkOpener.h"

TEST(SecretLinkOpener, OpensOnlySecureLinks)
{
    FakeOpener fallback;
    // Catches whatever would be handed to the desktop, so a link let through by mistake is
    // recorded and not launched.
    DesktopOpener* before = DesktopOpener::setCurrent(&fallback);
    // The first address looks like a proper link apart from its scheme, so the scheme alone has to
    // be the reason for refusal.
    for (const char* address : {"http://live.acme.example/?recovery=1#reset=abc", "file:///etc/passwd", "javascript:alert(1)"})
        EXPECT_FALSE(awaitTask(SecretLinkOpener::current().open(QUrl(address)), 30000)) << address;
    EXPECT_TRUE(fallback.opened.isEmpty());
    DesktopOpener::setCurrent(before);
}
