#include "PamCheck.h"

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Wipes bytes so the optimiser cannot drop the writes as dead.
void wipe(void* data, size_t size)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    while (size--)
        *bytes++ = 0;
}

struct Conversation {
    const QByteArray* password = nullptr;
};

// Answers a hidden-input prompt with the password; shows nothing and answers no other prompt
// kind with anything but an empty reply, since there is no one to read them mid-check.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    auto* conversation = static_cast<Conversation*>(data);
    auto* replies = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    bool answered = false;
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style != PAM_PROMPT_ECHO_OFF)
            continue;
        // Only one hidden prompt is answered: a second one would be a module asking for a new or
        // second secret, which this check does not have.
        if (answered) {
            for (int j = 0; j < i; ++j) {
                if (replies[j].resp) {
                    wipe(replies[j].resp, strlen(replies[j].resp));
                    free(replies[j].resp);
                }
            }
            free(replies);
            return PAM_CONV_ERR;
        }
        const QByteArray& password = *conversation->password;
        char* copy = static_cast<char*>(malloc(size_t(password.size()) + 1));
        if (!copy) {
            free(replies);
            return PAM_BUF_ERR;
        }
        memcpy(copy, password.constData(), size_t(password.size()));
        copy[password.size()] = '\0';
        replies[i].resp = copy;
        answered = true;
    }
    *responses = replies;
    return PAM_SUCCESS;
}

int startTransaction(const QString& user, const QString& confDir, pam_conv* conv, pam_handle_t** handle)
{
    const QByteArray name = user.toLocal8Bit();
    const QByteArray serviceName = PamCheck::service.toLocal8Bit();
    if (confDir.isEmpty())
        return pam_start(serviceName.constData(), name.constData(), conv, handle);
    const QByteArray dir = confDir.toLocal8Bit();
    return pam_start_confdir(serviceName.constData(), name.constData(), conv, dir.constData(), handle);
}

} // namespace

PamCheck::Result PamCheck::check(const QString& user, QByteArray& password, const QString& confDir)
{
    Conversation conversation{&password};
    pam_conv conv{&converse, &conversation};
    pam_handle_t* handle = nullptr;
    Result result = Result::unavailable;
    if (!user.isEmpty() && startTransaction(user, confDir, &conv, &handle) == PAM_SUCCESS) {
        int code = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
        if (code == PAM_SUCCESS)
            code = pam_acct_mgmt(handle, PAM_SILENT);
        switch (code) {
        case PAM_SUCCESS:
            result = Result::accepted;
            break;
        case PAM_AUTH_ERR:
        case PAM_MAXTRIES:
        case PAM_PERM_DENIED:
        case PAM_ACCT_EXPIRED:
        case PAM_NEW_AUTHTOK_REQD:
        case PAM_USER_UNKNOWN:
            result = Result::rejected;
            break;
        default:
            // PAM_AUTHINFO_UNAVAIL, PAM_SYSTEM_ERR, a module that could not load, …: nothing
            // said whether the password is right.
            result = Result::unavailable;
            break;
        }
        pam_end(handle, code);
    }
    wipe(password.data(), size_t(password.size()));
    password.clear();
    return result;
}

bool PamCheck::canStart(const QString& user, const QString& confDir)
{
    if (user.isEmpty())
        return false;
    pam_conv conv{nullptr, nullptr};
    pam_handle_t* handle = nullptr;
    const int code = startTransaction(user, confDir, &conv, &handle);
    if (code != PAM_SUCCESS)
        return false;
    pam_end(handle, PAM_SUCCESS);
    return true;
}

QString PamCheck::currentUser()
{
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}
