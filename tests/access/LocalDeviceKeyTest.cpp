#include "EnclaveStandIn.h"
#include "LocalDeviceKey.h"
#include "MasterKey.h"
#include "SystemError.h"
#include "Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
using P = LocalDeviceProfile;

const QString company = "acme-shop";
// A script step that prints one overwrite question. The trailing blank belongs to it, so a second
// question can be appended directly to get two of them in one read.
const QString prompt = "say Overwrite (y/n)? ";

// Turns success and failure into one comparable text, so a table can hold both in the same column.
// The "system: " prefix keeps a SystemError from passing for a MasterKey::Failure with the same
// words. Other exceptions go through and fail the test.
QString sentenceOf(const std::function<void()>& work)
{
    try {
        work();
        return "(no failure)";
    } catch (const MasterKey::Failure& f) {
        return f.userText();
    } catch (const SystemError& e) {
        return "system: " + e.userText();
    }
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that can't be opened apart from one that is merely empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    // lstat reports on a symbolic link itself, not on its target. The mask drops the file type and
    // keeps the permission bits: 0100600 becomes 0600. When the path can't be examined the result
    // is 07777, a mode that none of these tests expects.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

// Lists the folders in which exports run. An empty list after create() shows that the scratch
// folder was removed.
QStringList scratchFolders()
{
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).entryList({"quorvane-device-*"}, QDir::AllEntries | QDir::Hidden);
}

QString argsLine(const QString& tool, const QStringList& args)
{
    QString out = tool;
    for (const QString& a : args)
        out += " [" + a + "]";
    return out;
}

// One key to make: its id, target, and the stand-in ready to make and export it.
struct Making {
    EnclaveStandIn enclave;
    QUuid keyID = QUuid::createUuid();
    // Set the target before calling ready(): the label is computed from it, and ready() files the
    // certificate under that label.
    LocalDeviceTarget target = LocalDeviceTarget::ordinary;
    P profile = P::userVerification;

    QString label() const { return target.keyLabel(company, keyID); }
    QString folder() const { return target.keyDirectory(MasterKey::folder(), company, keyID); }
    LocalDeviceKey::Identity create() const { return LocalDeviceKey::create(company, profile, keyID, target); }
    QString failure() const
    {
        // The identity is dropped; use create() directly when the result matters.
        return sentenceOf([&] { create(); });
    }

    // The usual first time: sc_auth makes the identity, the export writes the one handle.
    StandInKey ready(const QString& comment = "made by test")
    {
        // The listed hash, the certificate and the resident key all have to belong to this one
        // key, or create() refuses. Tests call ready() first and then replace single parts of it.
        StandInKey key = EnclaveStandIn::newKey(comment);
        enclave.setCreateHash(key.sha256Hash);
        enclave.certify(label(), key);
        enclave.addResident(1, key);
        enclave.setExport({"ask", "put 1"});
        return key;
    }
    // Keeps the order in which the answers were logged, so a test can compare the whole sequence.
    QStringList answers() const { return enclave.calls().filter(QRegularExpression("^answer ")); }
    // Counts only the -K runs, which export handles; the -y runs that check a handle are left out.
    // The brackets are escaped because they are special in a regular expression.
    qsizetype exports() const { return enclave.calls().filter(QRegularExpression("^ssh-keygen \\[-K\\]")).size(); }
};
}

TEST(LocalDeviceKey, FirstMakeRunsEveryStepAndLeavesACompleteFolder)
{
    // Both variables start with wrong values on purpose. The export line below must show LC_ALL=C
    // and the key's own hash, which proves that create() sets them for the tool and doesn't pass
    // on what it inherited.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("KEYCHAIN_CERTIFICATES", "stale");
    Making m;
    const StandInKey key = m.ready();
    const LocalDeviceKey::Identity id = m.create();
    // Cleared before the first ASSERT, since that can leave the test early and would carry the
    // values into later tests.
    qunsetenv("LC_ALL");
    qunsetenv("KEYCHAIN_CERTIFICATES");

    EXPECT_EQ(id.publicKey, key.publicLine);
    EXPECT_EQ(id.handle, m.folder() + "/key");
    EXPECT_EQ(id.keychainHash, key.sha256Hash);

    const QStringList calls = m.enclave.calls();
    // ASSERT because the lines below index into the list. The seven entries are five tool runs
    // plus two lines logged during the export: its surroundings and the answer it read.
    ASSERT_EQ(calls.size(), 7) << calls.join('\n').toStdString();
    EXPECT_EQ(calls[0], "sc_auth [list-ctk-identities]");
    EXPECT_EQ(calls[1], argsLine("sc_auth", {"create-ctk-identity", "-l", m.label(), "-k", "p-256-ne", "-t", "bio"}));
    // The list is read again after the identity is made, because that is where its hash is found;
    // a key that was made but isn't listed is a failure.
    EXPECT_EQ(calls[2], "sc_auth [list-ctk-identities]");
    EXPECT_EQ(calls[3], "ssh-keygen [-K] [-w] [" + MasterKey::provider + "] [-N] []");
    // The scratch folder ends in a random UUID, so a pattern is needed. The runtime path is
    // escaped because a dot in it would match any character, and the anchors rule out further text
    // on the line.
    const QRegularExpression exportLine(
        "^export cwd=" + QRegularExpression::escape(qEnvironmentVariable("XDG_RUNTIME_DIR"))
        + "/quorvane-device-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12} KEYCHAIN_CERTIFICATES="
        + key.sha256Hash + " LC_ALL=C$");
    EXPECT_TRUE(exportLine.match(calls[4]).hasMatch()) << calls[4].toStdString();
    EXPECT_EQ(calls[5], "answer []");
    // Just the start is compared, which leaves open which path the new handle has while it is
    // checked.
    EXPECT_TRUE(calls[6].startsWith("ssh-keygen [-y] [-P] [] [-f] [")) << calls[6].toStdString();

    EXPECT_EQ(contents(m.folder() + "/key"), key.handle);
    // The files end in a newline, while the strings in Identity don't.
    EXPECT_EQ(contents(m.folder() + "/key.pub"), (key.publicLine + "\n").toUtf8());
    EXPECT_EQ(contents(m.folder() + "/keychain.hash"), (key.sha256Hash + "\n").toUtf8());
    EXPECT_EQ(modeOf(m.folder() + "/key"), 0600u);
    // Each level is checked, not just the last one, because create() also refuses a key folder
    // that lies below an open one.
    for (const QString& dir : {MasterKey::folder(), MasterKey::folder() + "/devices",
                               MasterKey::folder() + "/devices/" + company, m.folder()})
        EXPECT_EQ(modeOf(dir), 0700u) << dir.toStdString();
    // Hidden entries are included, so a leftover temporary file would fail here. entryList sorts
    // by name, which gives the order of the expected list.
    EXPECT_EQ(QDir(m.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"key", "key.pub", "keychain.hash"}));
    EXPECT_TRUE(scratchFolders().isEmpty()) << scratchFolders().join(' ').toStdString();
}

TEST(LocalDeviceKey, SecondCallOnlyListsAndChecksAndWritesNothing)
{
    Making m;
    const StandInKey key = m.ready();
    const LocalDeviceKey::Identity first = m.create();

    struct stat before[3] {};
    // Inode and modification time together reveal a write: a file that was replaced gets a new
    // inode, and one rewritten in place gets a new time.
    const QString files[3] = {m.folder() + "/key", m.folder() + "/key.pub", m.folder() + "/keychain.hash"};
    for (int i = 0; i < 3; ++i)
        ::stat(QFile::encodeName(files[i]).constData(), &before[i]);
    // Without this the log would still hold the first make, and the exact comparison below would
    // fail.
    m.enclave.clearCalls();

    const LocalDeviceKey::Identity again = m.create();
    EXPECT_EQ(again.publicKey, first.publicKey);
    EXPECT_EQ(again.handle, first.handle);
    EXPECT_EQ(again.keychainHash, first.keychainHash);
    // The identity is still looked up and the handle still checked, but nothing is made or
    // exported.
    EXPECT_EQ(m.enclave.calls(),
              (QStringList{"sc_auth [list-ctk-identities]", argsLine("ssh-keygen", {"-y", "-P", "", "-f", first.handle})}));
    for (int i = 0; i < 3; ++i) {
        struct stat now {};
        ::stat(QFile::encodeName(files[i]).constData(), &now);
        EXPECT_EQ(now.st_ino, before[i].st_ino) << files[i].toStdString();
        EXPECT_EQ(now.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec) << files[i].toStdString();
    }
}

TEST(LocalDeviceKey, HashFileDecidesWhetherTheFolderIsReused)
{
    struct Case {
        const char* name;
        // Gets the key because most contents are variations of its real hash.
        std::function<QByteArray(const StandInKey&)> hashFile;  // null: remove it
        // Only white space at the end is forgiven. The hash followed by two blanks and line ends
        // is still a match, whereas the same digits in upper case are not and lead to a new
        // export.
        bool reused;
    } cases[] = {
        {"trailing white space", [](const StandInKey& k) { return (k.sha256Hash + "  \r\n\n").toUtf8(); }, true},
        {"another hash", [](const StandInKey&) { return QByteArray(64, 'b') + "\n"; }, false},
        {"other case", [](const StandInKey& k) { return k.sha256Hash.toUpper().toUtf8() + "\n"; }, false},
        {"not UTF-8", [](const StandInKey&) { return QByteArray("\xff\xfe"); }, false},
        {"missing (unfinished folder)", nullptr, false},
    };
    for (const Case& c : cases) {
        Making m;
        const StandInKey key = m.ready();
        m.create();
        const QString hashFile = m.folder() + "/keychain.hash";
        if (c.hashFile) {
            QFile f(hashFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.hashFile(key));
        } else {
            QFile::remove(hashFile);
        }
        m.enclave.clearCalls();
        m.create();
        // The number of exports tells the two outcomes apart: 0 means the folder was taken as it
        // is, 1 means the handle was fetched again.
        EXPECT_EQ(m.exports(), c.reused ? 0 : 1) << c.name;
        // A reused folder isn't written to, so its file keeps the extra white space and would fail
        // this comparison.
        if (!c.reused) {
            EXPECT_EQ(contents(hashFile), (key.sha256Hash + "\n").toUtf8()) << c.name;
        }
    }
}

TEST(LocalDeviceKey, RefusesBadInputBeforeAnythingRuns)
{
    // The first row has a valid company and fails on the pairing of target and profile. The others
    // break the company rule in one way each; "acme\n" is there because a pattern ending in $ can
    // accept a final newline.
    struct Case {
        QString company;
        LocalDeviceTarget target;
        P profile;
        const char* sentence;
    } cases[] = {
        {"shop", LocalDeviceTarget::preview, P::devicePossession, "The Test copy requires Touch ID for connections."},
        {QString(65, 'a'), LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
        {"acme--shop", LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
        {"-acme", LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
        {"acme-", LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
        {"Acme", LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
        {"acme\n", LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
        {"../acme", LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
        {"", LocalDeviceTarget::ordinary, P::userVerification, "Choose a valid company first."},
    };
    EnclaveStandIn enclave;
    for (const Case& c : cases) {
        const QString got = sentenceOf([&] { LocalDeviceKey::create(c.company, c.profile, QUuid::createUuid(), c.target); });
        EXPECT_EQ(got, QString::fromUtf8(c.sentence)) << c.company.toStdString();
    }
    EXPECT_TRUE(enclave.calls().isEmpty()) << enclave.calls().join('\n').toStdString();
    // No folder may appear either: the checks come before the first write.
    EXPECT_FALSE(QFileInfo::exists(MasterKey::folder()));

    // 64 characters is still a valid id.
    Making m;
    const StandInKey key = m.ready();
    const QString longest(64, 'a');
    // ready() filed the certificate under the label for the usual company. The longer id gives
    // another label, which needs its own certificate.
    m.enclave.certify(m.target.keyLabel(longest, m.keyID), key);
    EXPECT_NO_THROW(LocalDeviceKey::create(longest, P::userVerification, m.keyID, m.target));
}

TEST(LocalDeviceKey, IdentityListDecidesAndRefuses)
{
    struct Case {
        const char* name;
        // Runs after ready(), so each case departs from a set-up that would succeed.
        std::function<void(Making&, const StandInKey&)> arrange;
        QString sentence;
        // Separates a refusal based on the first listing from a failure after the identity was
        // made: "two rows" expects false, "made but not listed" expects true.
        bool created;  // sc_auth create-ctk-identity ran
    } cases[] = {
        {"listing fails", [](Making& m, const StandInKey&) { m.enclave.failList(); },
         "macOS could not list the Secure Enclave device keys.", false},
        {"two rows", [](Making& m, const StandInKey& k) {
             // The first row is the right key, yet a second one under the same label is enough to
             // refuse: create() doesn't pick between them.
             m.enclave.addIdentity(k.sha256Hash, "bio", m.label());
             m.enclave.addIdentity(QString(64, 'c'), "bio", m.label());
         }, "More than one Secure Enclave identity exists for this company.", false},
        {"other protection", [](Making& m, const StandInKey& k) { m.enclave.addIdentity(k.sha256Hash, "none", m.label()); },
         "The Secure Enclave key belongs to a different device access profile.", false},
        {"hash not hexadecimal", [](Making& m, const StandInKey&) { m.enclave.addIdentity(QString(64, 'g'), "bio", m.label()); },
         "macOS returned an invalid device identity.", false},
        {"hash of 39 digits", [](Making& m, const StandInKey&) { m.enclave.addIdentity(QString(39, 'a'), "bio", m.label()); },
         "macOS returned an invalid device identity.", false},
        {"hash of 65 digits", [](Making& m, const StandInKey&) { m.enclave.addIdentity(QString(65, 'a'), "bio", m.label()); },
         "macOS returned an invalid device identity.", false},
        {"making fails", [](Making& m, const StandInKey&) { m.enclave.failCreate(); },
         "macOS could not create the company’s device key.", true},
        {"made but not listed", [](Making& m, const StandInKey&) { m.enclave.setCreateHash(""); ::unlink(QFile::encodeName(m.enclave.folder() + "/create-hash")); },
         "The device key was not found in the Secure Enclave.", true},
        // Rows of another kind, or with the label elsewhere, do not count: the identity is made.
        {"unrelated rows", [](Making& m, const StandInKey& k) {
             // Near misses: another key type, the label behind an extra word, a label that merely
             // begins with the wanted one, and a heading. The first even carries the right hash,
             // so matching on hash or on part of a line would give the wrong result.
             m.enclave.addIdentity(k.sha256Hash, "bio", m.label(), "p-256");
             m.enclave.addRawIdentityLine("p-256-ne " + QString(64, 'd') + " bio other " + m.label());
             m.enclave.addIdentity(QString(64, 'e'), "bio", m.label() + "-x");
             m.enclave.addRawIdentityLine("Identities:");
         }, "(no failure)", true},
        // An existing identity with the right protection is never made again.
        {"existing row", [](Making& m, const StandInKey& k) { m.enclave.addIdentity(k.sha256Hash, "bio", m.label()); },
         "(no failure)", false},
    };
    for (const Case& c : cases) {
        Making m;
        const StandInKey key = m.ready();
        c.arrange(m, key);
        EXPECT_EQ(m.failure(), c.sentence) << c.name;
        EXPECT_EQ(!m.enclave.calls().filter("create-ctk-identity").isEmpty(), c.created) << c.name;
        // On failure, neither the export nor the key folder may have been started, so there is
        // nothing to clean up.
        if (c.sentence != "(no failure)") {
            EXPECT_EQ(m.exports(), 0) << c.name;
            EXPECT_FALSE(QFileInfo::exists(m.folder())) << c.name;
        }
    }
}

// Before the export, the listed hash must lead to exactly one public key among the certificates
// under the label. The cases vary the hash and the certificates separately.
TEST(LocalDeviceKey, CertificateMustNameTheIdentitysOnePoint)
{
    struct Case {
        const char* name;
        // Sets the listed hash and the certificates; gives the hash expected in the result.
        std::function<QString(Making&, const StandInKey&)> arrange;
        QString sentence;
    } cases[] = {
        {"no certificate list", [](Making& m, const StandInKey& k) {
             // nullopt means there is no list at all and has its own sentence; an empty list, the
             // next case, is reported as a mismatch.
             m.enclave.setCertificates(m.label(), std::nullopt);
             return k.sha256Hash;
         }, "macOS could not find the device certificate."},
        {"empty list", [](Making& m, const StandInKey& k) {
             m.enclave.setCertificates(m.label(), std::vector<DeviceCertificate>{});
             return k.sha256Hash;
         }, "The device certificate does not match its Secure Enclave identity."},
        {"certificate of another key", [](Making& m, const StandInKey& k) {
             m.enclave.certify(m.label(), EnclaveStandIn::newKey());
             return k.sha256Hash;
         }, "The device certificate does not match its Secure Enclave identity."},
        {"not an uncompressed point", [](Making& m, const StandInKey& k) {
             // An uncompressed P-256 point has 65 bytes: a leading byte and two coordinates of 32
             // bytes. Cut to 64, it is no longer a complete point, even though the label still
             // fits.
             m.enclave.setCertificates(m.label(), std::vector<DeviceCertificate>{{k.point.left(64), k.appLabel}});
             return k.sha256Hash;
         }, "The device certificate does not match its Secure Enclave identity."},
        {"upper-case digest", [](Making& m, const StandInKey& k) {
             // Letter case doesn't matter when the hash is matched with the certificate, but it is
             // kept: the result and the hash file must hold the upper-case form as it was listed.
             m.enclave.setCreateHash(k.sha256Hash.toUpper());
             return k.sha256Hash.toUpper();
         }, "(no failure)"},
        {"40 digits name the application label", [](Making& m, const StandInKey& k) {
             // A hash of 40 digits is matched with the certificate's application label. The next
             // case takes that label away, and the same point is then refused.
             m.enclave.setCreateHash(k.labelHash);
             return k.labelHash;
         }, "(no failure)"},
        {"40 digits without a label", [](Making& m, const StandInKey& k) {
             m.enclave.setCreateHash(k.labelHash);
             m.enclave.setCertificates(m.label(), std::vector<DeviceCertificate>{{k.point, std::nullopt}});
             return k.labelHash;
         }, "The device certificate does not match its Secure Enclave identity."},
        {"one point twice", [](Making& m, const StandInKey& k) {
             const StandInKey other = EnclaveStandIn::newKey();
             // The wanted point appears twice, with another key between. Repeats of one point
             // count as one, so this succeeds.
             m.enclave.setCertificates(m.label(), std::vector<DeviceCertificate>{{k.point, k.appLabel}, {other.point, other.appLabel},
                                                                                 {k.point, k.appLabel}});
             return k.sha256Hash;
         }, "(no failure)"},
        {"two points under one label", [](Making& m, const StandInKey& k) {
             const StandInKey other = EnclaveStandIn::newKey();
             m.enclave.setCreateHash(k.labelHash);
             // Here two different points share the application label. The 40-digit hash fits both,
             // so the key is ambiguous and create() refuses.
             m.enclave.setCertificates(m.label(), std::vector<DeviceCertificate>{{k.point, k.appLabel}, {other.point, k.appLabel}});
             return k.labelHash;
         }, "The device certificate does not match its Secure Enclave identity."},
    };
    for (const Case& c : cases) {
        Making m;
        const StandInKey key = m.ready();
        // The expected hash comes from the case itself, since some cases list a form other than
        // sha256Hash.
        const QString hash = c.arrange(m, key);
        QString got;
        std::optional<LocalDeviceKey::Identity> id;
        got = sentenceOf([&] { id = m.create(); });
        EXPECT_EQ(got, c.sentence) << c.name;
        // id is filled only when create() returns; if it throws, the assignment never happens. The
        // test is thus also the choice between success and refusal.
        if (id) {
            EXPECT_EQ(id->keychainHash, hash) << c.name;
            EXPECT_EQ(contents(m.folder() + "/keychain.hash"), (hash + "\n").toUtf8()) << c.name;
        } else {
            // A certificate that doesn't fit must stop the work before any handle is exported.
            EXPECT_EQ(m.exports(), 0) << c.name;
        }
    }
}

TEST(LocalDeviceKey, ExportAnswersEveryPromptAndKeepsTheMatchingHandle)
{
    struct Case {
        const char* name;
        // Steps the export plays in order: "ask" reads and logs an answer, "put 2" writes the
        // handle of resident 2, "say" prints text, "close" ends the reading of answers, and "exit
        // 3" ends with that status.
        QStringList script;
        bool matchFirst;  // resident 1 is the identity's key (else resident 2)
        // The overwrite question must be found however the output is cut up. Split over two reads
        // it gets one y; two questions in a single read get two, or the tool would be left waiting
        // for an answer.
        QStringList answers;
        // At most one check runs, even when two handles were exported. A handle that doesn't fit
        // the certificate is dropped before ssh-keygen -y is called, so "nothing matches" expects
        // 0.
        qsizetype checks;  // ssh-keygen -y runs
        QString sentence;
    } cases[] = {
        // The match is captured at the prompt, before the second key overwrites it.
        {"prompt split across reads", {"ask", "put 1", "say Overwr", "pause", "say ite (y/n)? ", "ask", "put 2"}, true,
         {"answer []", "answer [y]"}, 1, "(no failure)"},
        {"two prompts in one read", {"ask", "put 1", prompt + "Overwrite (y/n)? ", "ask", "ask", "put 2"}, true,
         {"answer []", "answer [y]", "answer [y]"}, 1, "(no failure)"},
        {"match after the last prompt", {"ask", "put 1", prompt, "ask", "put 2"}, false,
         {"answer []", "answer [y]"}, 1, "(no failure)"},
        // An answer the tool no longer reads is no failure: its status and folder tell.
        {"tool stops reading", {"ask", "put 1", "close", prompt, "pause"}, true, {"answer []"}, 1, "(no failure)"},
        {"tool fails", {"ask", "put 1", "exit 3"}, true, {"answer []"}, 0,
         "macOS could not export the device’s SSH handle (exit 3)."},
        {"nothing matches", {"ask", "put 2"}, true, {"answer []"}, 0,
         "The exported SSH handles did not match the device certificate."},
        {"exported handle not private", {"ask", "put 1", "loosen"}, true, {"answer []"}, 0,
         "The exported SSH handles did not match the device certificate."},
    };
    for (const Case& c : cases) {
        Making m;
        const StandInKey key = m.ready();
        const StandInKey other = EnclaveStandIn::newKey("other");
        // These replace the resident and the script from ready(). With matchFirst false the wanted
        // key is number 2, so "put 1" writes the other key and the match arrives only with the
        // last "put 2".
        m.enclave.addResident(c.matchFirst ? 1 : 2, key);
        m.enclave.addResident(c.matchFirst ? 2 : 1, other);
        m.enclave.setExport(c.script);
        std::optional<LocalDeviceKey::Identity> id;
        EXPECT_EQ(sentenceOf([&] { id = m.create(); }), c.sentence) << c.name;
        EXPECT_EQ(m.answers(), c.answers) << c.name;
        EXPECT_EQ(m.enclave.calls().filter("ssh-keygen [-y]").size(), c.checks) << c.name;
        if (id) {
            EXPECT_EQ(id->publicKey, key.publicLine) << c.name;
            // In the first case the other key was written last, so this shows that the handle kept
            // is the one that matched, not the one left at the end.
            EXPECT_EQ(contents(m.folder() + "/key"), key.handle) << c.name;
        } else {
            // The hash file marks a folder as complete. Without it, a later call exports again and
            // doesn't reuse a half-finished folder.
            EXPECT_FALSE(QFileInfo::exists(m.folder() + "/keychain.hash")) << c.name;
        }
        EXPECT_TRUE(scratchFolders().isEmpty()) << c.name;
    }
}

TEST(LocalDeviceKey, RefusesAKeyFolderThatIsNotPrivate)
{
    struct Case {
        const char* name;
        std::function<void(const Making&)> arrange;
        // Giving a folder to another user takes root rights, so that case is skipped for ordinary
        // users.
        bool needsRoot;
    } cases[] = {
        {"group-readable folder", [](const Making& m) {
             QDir().mkpath(m.folder());
             ::chmod(QFile::encodeName(m.folder()).constData(), 0750);
         }, false},
        {"folder of another user", [](const Making& m) {
             QDir().mkpath(m.folder());
             ::chmod(QFile::encodeName(m.folder()).constData(), 0700);
             EXPECT_EQ(::chown(QFile::encodeName(m.folder()).constData(), 65534, 65534), 0);
         }, true},
        {"open folder on the way", [](const Making&) {
             // The key folder itself doesn't exist yet; the open company folder above it is
             // already a reason to refuse.
             QDir().mkpath(MasterKey::folder() + "/devices/" + company);
             ::chmod(QFile::encodeName(MasterKey::folder() + "/devices/" + company).constData(), 0755);
         }, false},
        {"symbolic link", [](const Making& m) {
             // The link's target has mode 0700, so a check that followed the link would find a
             // private folder. The link itself has to be noticed.
             const QString elsewhere = m.enclave.folder() + "/elsewhere";
             QDir().mkpath(elsewhere);
             ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
             // Only the parent is made, because the name of the key folder must be free for the
             // link.
             QDir().mkpath(QFileInfo(m.folder()).path());
             QFile::link(elsewhere, m.folder());
         }, false},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::getuid() != 0)
            continue;
        Making m;
        m.ready();
        c.arrange(m);
        EXPECT_EQ(m.failure(), "This company’s device folder must be private.") << c.name;
        EXPECT_FALSE(QFileInfo::exists(m.folder() + "/key")) << c.name;
        // Looks behind the link as well, where a handle written through it would end up.
        EXPECT_FALSE(QFileInfo::exists(m.enclave.folder() + "/elsewhere/key")) << c.name;
        EXPECT_TRUE(scratchFolders().isEmpty()) << c.name;
    }
}

TEST(LocalDeviceKey, CompleteFolderThatIsNoLongerPrivateIsNotHandedOut)
{
    struct Case {
        const char* name;
        // A function rather than a path, because the key folder depends on the random id of the
        // Making.
        std::function<QString(const Making&)> opened;  // the folder whose mode is widened
        mode_t mode;
    } cases[] = {
        {"key folder group-readable", [](const Making& m) { return m.folder(); }, 0750},
        {"company folder open on the way", [](const Making&) { return MasterKey::folder() + "/devices/" + company; }, 0755},
    };
    for (const Case& c : cases) {
        Making m;
        const StandInKey key = m.ready();
        // The first call leaves a complete folder with the right hash, which a second call would
        // normally reuse. The refusal below shows that reuse depends on the modes too.
        m.create();
        ASSERT_EQ(::chmod(QFile::encodeName(c.opened(m)).constData(), c.mode), 0) << c.name;
        EXPECT_EQ(m.failure(), "This company’s device folder must be private.") << c.name;
        // Refused, not rewritten: the folder keeps what it held.
        EXPECT_EQ(contents(m.folder() + "/key"), key.handle) << c.name;
        EXPECT_EQ(contents(m.folder() + "/keychain.hash"), (key.sha256Hash + "\n").toUtf8()) << c.name;
        // The widened mode stays as it was: create() reports the open folder and doesn't tighten
        // it on its own.
        EXPECT_EQ(modeOf(c.opened(m)), c.mode) << c.name;
        EXPECT_TRUE(scratchFolders().isEmpty()) << c.name;
    }
}

TEST(LocalDeviceKey, TestCopyKeysLiveInTheirOwnFolder)
{
    Making m;
    // Has to come before ready(), which files the certificate under the label of the current
    // target.
    m.target = LocalDeviceTarget::preview;
    const StandInKey key = m.ready();
    const LocalDeviceKey::Identity id = m.create();
    EXPECT_EQ(id.handle, MasterKey::folder() + "/devices/" + company + "/test-copy/" + keyText(m.keyID) + "/key");
    // The label is spelled out here, whereas other tests use m.label() and would follow a change
    // in keyLabel() without failing.
    EXPECT_TRUE(m.enclave.calls().contains(
        argsLine("sc_auth", {"create-ctk-identity", "-l", "QVLocalTest2-acme-shop-" + keyText(m.keyID), "-k", "p-256-ne",
                             "-t", "bio"})));
    // The extra level between company and key must be as private as the others.
    EXPECT_EQ(modeOf(MasterKey::folder() + "/devices/" + company + "/test-copy"), 0700u);
}

TEST(LocalDeviceKey, DevicePossessionAsksForTheNoneProtection)
{
    Making m;
    m.profile = P::devicePossession;
    m.ready();
    m.create();
    // Entry 1 is the make, right after the first listing. value() gives an empty string when the
    // list is too short, so the comparison fails with a readable message and no index goes out of
    // range.
    EXPECT_EQ(m.enclave.calls().value(1),
              argsLine("sc_auth", {"create-ctk-identity", "-l", m.label(), "-k", "p-256-ne", "-t", "none"}));
}

TEST(LocalDeviceKey, InBackgroundKeepsTheEventLoopTurning)
{
    Making m;
    const StandInKey key = m.ready();
    // The pauses hold the export open long enough for the timer to fire many times while the key
    // is being made.
    m.enclave.setExport({"ask", "pause", "pause", "put 1"});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const LocalDeviceKey::Identity id =
        awaitWithWatchdog(LocalDeviceKey::createInBackground(company, m.profile, m.keyID, m.target));
    timer.stop();
    EXPECT_EQ(id.publicKey, key.publicLine);
    // At 10 ms per tick, 20 ticks need about 200 ms of a running event loop. If the work blocked
    // this thread, the timer couldn't fire during the pauses and the count would stay far lower.
    EXPECT_GE(ticks, 20);

    // The folder is complete by now, but the identities are listed first, so the second call fails
    // anyway. Its exception has to reach the waiting caller with its type intact.
    m.enclave.failList();
    EXPECT_THROW(awaitWithWatchdog(LocalDeviceKey::createInBackground(company, m.profile, m.keyID, m.target)),
                 MasterKey::Failure);
}
