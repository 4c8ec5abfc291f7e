/*
 * Makes, stores and reads the master and recovery keys by driving the identity tool and
 * ssh-keygen. create finds or makes the identity, exports its handle into a scratch folder and
 * moves the resulting pair into the key folder. makeRecovery draws a passphrase, lets
 * runAnsweringPrompts type it into ssh-keygen, and returns the key texts and the passphrase in
 * memory; keepRecovery later stores the public line alone. Both making paths must finish with
 * their scratch files before they return, because the Scratch destructor deletes the folder.
 */
#include "MasterKey.h"

#include "KeyFiles.h"
#include "SystemError.h"
#include "ToolPaths.h"
#include "Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using Failure = MasterKey::Failure;

// Removes a scratch folder on every way out; a failure to remove it is ignored.
class Scratch {
public:
    Scratch() : path_(KeyFiles::makeScratchFolder(QStringLiteral("quorvane-key-"))) {}
    ~Scratch() { KeyFiles::removeTree(path_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// Gives none when the file cannot be read and also when strictUtf8 refuses its bytes, so a caller
// cannot tell the two apart. A file of blanks alone gives an empty text, not none.
std::optional<QString> readTrimmed(const QString& path)
{
    const std::optional<QByteArray> bytes = KeyFiles::read(path);
    if (!bytes)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(*bytes);
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

void makeKeyFolder()
{
    // Missing folders are made with mode 0700; an existing one is used as it stands.
    const QString folder = MasterKey::folder();
    [[maybe_unused]] const bool isPrivate = KeyFiles::makePrivateFolder(folder, folder);
}

// A rename, or across file systems a copy with the same mode and then the removal.
void moveFile(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) == 0)
        return;
    // errno is saved at once, since building the message may change it.
    const int err = errno;
    // EXDEV means that source and target lie on different file systems, as a scratch folder and
    // the home folder can. Any other error would meet the copy as well, so it is thrown.
    if (err != EXDEV)
        throw SystemError(QStringLiteral("The file “%1” could not be moved: %2.")
                              .arg(from, QString::fromLocal8Bit(std::strerror(err))));
    struct stat info {};
    if (::stat(source.constData(), &info) != 0) {
        const int statErr = errno;
        throw SystemError(QStringLiteral("The file “%1” could not be moved: %2.")
                              .arg(from, QString::fromLocal8Bit(std::strerror(statErr))));
    }
    // The source is removed last, so a write that throws leaves it in place. The mask 07777 drops
    // the file type from the mode: 0100600 becomes 0600.
    KeyFiles::writeAtomically(to, KeyFiles::readOrThrow(from));
    KeyFiles::setMode(to, info.st_mode & 07777);
    KeyFiles::removeIfExists(from);
}

// Runs a tool on a pseudo-terminal of its own and answers each passphrase prompt it shows with
// `answer`, so the secret never stands in any process's argument list or environment. At most
// `answers` prompts are answered; a tool that asks again is ended.
MasterKey::Result runAnsweringPrompts(const QString& path, const QStringList& arguments, const QByteArray& answer,
                                      int answers)
{
    // argv points into these byte arrays, so words is filled completely first and left alone
    // afterwards. All of this happens before the fork, because the child of a program with several
    // threads may make only async-signal-safe calls.
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(path));
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int terminal = -1;
    // The new terminal becomes the child's controlling terminal and its standard input, output and
    // error, so a prompt written to /dev/tty arrives here too.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) {
        const int err = errno;
        return {1, QString::fromLocal8Bit(std::strerror(err))};
    }
    // execv returns only when it fails. The child then leaves through _exit, which runs none of
    // the exit handlers and flushes none of the buffers copied from the parent.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        const char failed[] = "The tool could not be started.\n";
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, failed, sizeof failed - 1);
        ::_exit(127);
    }

    QByteArray out;
    // out keeps the whole text for the result, while pending holds just what has not yet been
    // searched for a prompt.
    QByteArray pending;
    int answered = 0;
    bool ended = false;
    for (;;) {
        pollfd watch{terminal, POLLIN, 0};
        if (::poll(&watch, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EIO once the tool has closed its side
        out.append(buffer, n);
        pending.append(buffer, n);
        // One read can bring several prompts, so the search repeats until none is complete. In
        // "Enter passphrase: " the word is found at 6 and the colon at 16, so 18 bytes are cut and
        // the same prompt is not answered twice.
        for (;;) {
            const qsizetype asked = pending.indexOf("passphrase");
            const qsizetype colon = asked < 0 ? -1 : pending.indexOf(": ", asked);
            if (colon < 0)
                break;
            pending.remove(0, colon + 2);
            // With answers at 2, a third prompt finds answered at 2 and the tool is told to end,
            // so it cannot keep asking forever.
            if (answered == answers) {
                ::kill(pid, SIGTERM);
                ended = true;
                break;
            }
            const QByteArray line = answer + '\n';
            qsizetype done = 0;
            // write may take just part of the line; the rest is sent from done onward.
            while (done < line.size()) {
                const ssize_t w = ::write(terminal, line.constData() + done, static_cast<size_t>(line.size() - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    break;
                done += w;
            }
            ++answered;
        }
        // Keep enough to see a prompt split across two reads.
        if (pending.size() > 256)
            pending = pending.right(256);
        // The break above leaves the prompt search alone; this one leaves the reading loop.
        if (ended)
            break;
    }
    ::close(terminal);
    int status = 0;
    // Waiting also clears the ended child from the process table. A signal that interrupts the
    // wait just starts it again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit status of 1 stays 1, and a death by signal 15 becomes 128 + 15 = 143, so a killed
    // tool does not read as success.
    const qint32 code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The terminal turned line ends into CR LF; give the tool's text as it wrote it.
    QString text = strictUtf8(out).value_or(QString());
    text.remove(u'\r');
    // Echo is off while the tool reads, but never hand the secret on should a tool echo it.
    if (!answer.isEmpty())
        text.replace(QString::fromUtf8(answer), QString());
    return {code, text};
}

// With flags of 0 the call waits until the kernel's random source is ready. An interrupted call is
// repeated; any other failure gives none, which drawPassphrase turns into a Failure.
std::optional<quint8> secureByte()
{
    quint8 byte = 0;
    for (;;) {
        const ssize_t n = ::getrandom(&byte, 1, 0);
        if (n == 1)
            return byte;
        if (n < 0 && errno == EINTR)
            continue;
        return std::nullopt;
    }
}
} // namespace

std::optional<QString> MasterKey::identityHash()
{
    // The exit code is not looked at: output without a line that carries the label reads as no
    // identity.
    const Result listed = runNow(ToolPaths::scAuth(), {QStringLiteral("list-ctk-identities")});
    for (const QString& line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.contains(label))
            continue;
        // Fields are apart by spaces; a tab between them counts as one too.
        static const QRegularExpression blank(QStringLiteral("[ \\t]+"));
        const QStringList pieces = line.split(blank, Qt::SkipEmptyParts);
        // The second field is the hash. The first line with the label decides, so one with fewer
        // than two fields gives none and later lines are not tried.
        if (pieces.size() >= 2)
            return pieces[1];
        return std::nullopt;
    }
    return std::nullopt;
}

QString MasterKey::create()
{
    // An identity that is already listed is used again, so a repeated call just exports its handle
    // anew.
    if (!identityHash()) {
        const Result made = runNow(ToolPaths::scAuth(),
                                   {QStringLiteral("create-ctk-identity"), QStringLiteral("-l"), label, QStringLiteral("-k"),
                                    QStringLiteral("p-256-ne"), QStringLiteral("-t"), QStringLiteral("bio")});
        if (made.code != 0)
            throw Failure(QStringLiteral("macOS did not make the key. ") + made.out);
    }
    // The list is read again after the making, because the hash comes from there and an exit code
    // of 0 is not taken as proof.
    const std::optional<QString> hash = identityHash();
    if (!hash)
        throw Failure(QStringLiteral("The key is not in the Secure Enclave."));

    const Scratch scratch;
    // What counts is what the export wrote, not its exit status.
    const Result exported = runNow(ToolPaths::sshKeygen(),
                                   {QStringLiteral("-K"), QStringLiteral("-w"), provider, QStringLiteral("-N"), QString()},
                                   scratch.path(), {{QStringLiteral("KEYCHAIN_CERTIFICATES"), *hash}});
    // If the folder cannot be listed, names stays empty and the Failure below reports the export's
    // own output.
    QStringList names;
    try {
        names = KeyFiles::list(scratch.path());
    } catch (const UserError&) {
    }
    QString chosen;
    // The name of the exported file is not assumed; its public half is found by its ending.
    for (const QString& name : names) {
        if (name.endsWith(QStringLiteral(".pub"))) {
            chosen = name;
            break;
        }
    }
    if (chosen.isEmpty())
        throw Failure(QStringLiteral("ssh could not read the key. ") + exported.out);

    // The stored pair is touched only now, when an export is at hand, so the failures above leave
    // it as it was. A removal that fails is passed over, since a rename replaces an existing file
    // anyway.
    makeKeyFolder();
    try {
        KeyFiles::removeIfExists(handle());
    } catch (const UserError&) {
    }
    try {
        KeyFiles::removeIfExists(publicFile());
    } catch (const UserError&) {
    }
    // chopped(4) takes ".pub" off, so "name.pub" leads to the handle "name" beside it.
    moveFile(scratch.path() + u'/' + chosen.chopped(4), handle());
    moveFile(scratch.path() + u'/' + chosen, publicFile());
    KeyFiles::writeAtomically(folder() + QStringLiteral("/master.hash"), (*hash + u'\n').toUtf8());
    return publicKey().value_or(QString());
}

QString MasterKey::drawPassphrase(const std::function<std::optional<quint8>()>& nextByte)
{
    const qsizetype size = recoveryAlphabet.size();
    // The alphabet has 31 characters, so the limit is 31 * 8 = 248. Bytes from 248 to 255 are
    // drawn again; their remainders 0 to 7 would make the first eight characters likelier than the
    // others.
    const int limit = static_cast<int>(size) * (256 / static_cast<int>(size));
    QString drawn;
    while (drawn.size() < 25) {
        const std::optional<quint8> byte = nextByte();
        if (!byte)
            throw Failure(QStringLiteral("This computer’s secure random source failed, so no recovery key was made."));
        if (*byte >= limit)
            continue;
        // A byte of 35 gives 35 % 31 = 4, the letter "e".
        drawn.append(recoveryAlphabet[*byte % size]);
    }
    QStringList groups;
    for (int i = 0; i < 5; ++i)
        groups.append(drawn.mid(i * 5, 5));
    return groups.join(u'-');
}

MasterKey::Made MasterKey::makeRecovery()
{
    const Scratch scratch;
    const QString passphrase = drawPassphrase(secureByte);
    const QString file = scratch.path() + QStringLiteral("/recovery");
    // The passphrase goes to ssh-keygen's two prompts on its own terminal, never as "-N".
    const Result made = runAnsweringPrompts(ToolPaths::sshKeygen(),
                                            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                             QStringLiteral("-C"), QStringLiteral("Quorvane recovery"),
                                             QStringLiteral("-f"), file},
                                            passphrase.toUtf8(), 2);
    // Shared by both checks below. The output it quotes has already had the passphrase taken out
    // by runAnsweringPrompts.
    const auto fail = [&made] { return Failure(QStringLiteral("ssh-keygen did not make the key. ") + made.out); };
    if (made.code != 0)
        throw fail();
    // Both files are read into memory here, before scratch goes out of scope and removes them.
    const std::optional<QByteArray> privateBytes = KeyFiles::read(file);
    const std::optional<QByteArray> publicBytes = KeyFiles::read(file + QStringLiteral(".pub"));
    const std::optional<QString> privateText = privateBytes ? strictUtf8(*privateBytes) : std::nullopt;
    const std::optional<QString> publicText = publicBytes ? strictUtf8(*publicBytes) : std::nullopt;
    if (!privateText || !publicText)
        throw fail();
    return {privateText->trimmed() + u'\n', publicText->trimmed(), passphrase};
}

void MasterKey::keepRecovery(const QString& publicLine)
{
    makeKeyFolder();
    KeyFiles::writeAtomically(recoveryFile(), (publicLine + u'\n').toUtf8());
}

std::optional<QString> MasterKey::publicKey()
{
    return readTrimmed(publicFile());
}

std::optional<QString> MasterKey::recoveryPublicKey()
{
    return readTrimmed(recoveryFile());
}
