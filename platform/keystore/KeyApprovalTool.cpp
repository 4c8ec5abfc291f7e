// Asks the device owner before a key that needs the owner's approval signs. The key store's ssh
// library starts it with the key's label and reads one word from its standard output:
// "approved" (exit status 0), "cancelled", "failed" or "unavailable".

#include "OwnerApproval.h"

#include <QApplication>
#include <QCoroTask>

#include <cstdio>

namespace {

int answer(OwnerApproval::Outcome outcome)
{
    const char* word = "unavailable";
    switch (outcome) {
    case OwnerApproval::Outcome::approved:
        word = "approved";
        break;
    case OwnerApproval::Outcome::cancelled:
        word = "cancelled";
        break;
    case OwnerApproval::Outcome::failed:
        word = "failed";
        break;
    case OwnerApproval::Outcome::unavailable:
        break;
    }
    std::printf("%s\n", word);
    std::fflush(stdout);
    return outcome == OwnerApproval::Outcome::approved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0')
        return answer(OwnerApproval::Outcome::failed);
    // Without a desktop to show a prompt on, nobody can be asked.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return answer(OwnerApproval::Outcome::unavailable);
    const QString label = QString::fromUtf8(argv[1]);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    OwnerApproval& approval = OwnerApproval::current();
    if (!approval.canAsk())
        return answer(OwnerApproval::Outcome::unavailable);
    const QString reason = QStringLiteral("Use the key “%1” to sign in over ssh.").arg(label);
    const OwnerApproval::Outcome outcome = QCoro::waitFor(approval.ask(reason, QStringLiteral("Cancel")));
    return answer(outcome);
}
