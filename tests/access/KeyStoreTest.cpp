/*
 * Exercises one key store by three routes: its C++ class, the quorvane-sc-auth program, and the
 * ssh security-key library loaded at run time. The routes share state only through files, because
 * Home points XDG_DATA_HOME at a temporary folder that the child process and the library look up
 * too. The library tests follow the order ssh uses: a selection in KEYCHAIN_CERTIFICATES yields a
 * key handle, the handle goes into a signing call, and OpenSSL checks the result against the
 * stored public point. Environment variables belong to the whole process, so the fixtures put them
 * back and two of these tests must not run at once in one process.
 */
#include "KeyStore.h"
#include "SecurityKeyApi.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link would report its own mode and not that of its target. The mask
// drops the file type bits and keeps the permission, setuid, setgid and sticky bits, which lets
// callers compare with plain values such as 0600.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Hashes the whole point, its leading format byte included, and returns upper-case hex: 40 digits
// for SHA-1, 64 for SHA-256. The upper case matters, because the result is compared directly with
// Key::hash.
std::string hashOfPoint(const std::vector<std::uint8_t>& point, QCryptographicHash::Algorithm algorithm)
{
    const QByteArray bytes(reinterpret_cast<const char*>(point.data()), qsizetype(point.size()));
    return QCryptographicHash::hash(bytes, algorithm).toHex().toUpper().toStdString();
}

// A store in its own temporary data home, which the identity tool and the ssh library also find.
struct Home {
    QTemporaryDir dir;
    // Members are initialised before the constructor body runs, so this holds the value from
    // before the override. On destruction the body restores it first, and only then does dir
    // delete the temporary tree.
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    Home() { qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit()); }
    ~Home() { qputenv("XDG_DATA_HOME", savedData); }
    // Only names the path and creates nothing, so a test can start with the folder missing.
    QString folder() const { return dir.path() + "/quorvane/keys"; }
    // Each call builds a new Store on the same folder, so a check made after a change does not
    // lean on what an earlier object remembers.
    KeyStore::Store store() const { return KeyStore::Store(folder().toStdString()); }
};

// Turns a thrown KeyStore::Error into its text so that tests can search it for a phrase. Work that
// succeeds gives the marker "(no error)", which contains none of the phrases searched for. An
// exception of another type passes through and fails the test.
std::string errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const KeyStore::Error& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(KeyStore, MakesKeysInAPrivateFolderAndListsThemAsTheIdentityListNamesThem)
{
    Home home;
    KeyStore::Store store = home.store();
    EXPECT_TRUE(store.list().empty()) << "a missing folder holds no keys";

    const KeyStore::Key master = store.create("Quorvane Master", KeyStore::Protection::bio);
    const KeyStore::Key device = store.create("QVLocal2-acme-0001", KeyStore::Protection::none);
    // The counter file is expected straight after creation, before any signature has been made.
    EXPECT_EQ(modeOf(home.folder()), 0700u);
    EXPECT_EQ(modeOf(home.folder() + "/" + QString::fromStdString(master.hash) + ".key"), 0600u);
    EXPECT_EQ(modeOf(home.folder() + "/" + QString::fromStdString(master.hash) + ".counter"), 0600u);

    // An uncompressed P-256 point is the byte 0x04, then 32 bytes of X and 32 bytes of Y: 1 + 32 +
    // 32 = 65.
    ASSERT_EQ(master.point.size(), 65u);
    EXPECT_EQ(master.point[0], 0x04);
    EXPECT_EQ(master.hash, hashOfPoint(master.point, QCryptographicHash::Sha1));

    const std::vector<KeyStore::Key> keys = store.list();
    ASSERT_EQ(keys.size(), 2u);
    // The device key was created second yet is listed first. That fits byte order of the labels:
    // both begin with Q, then V (0x56) sorts before u (0x75).
    EXPECT_EQ(keys[0].label, "QVLocal2-acme-0001");
    EXPECT_EQ(keys[0].protection, KeyStore::Protection::none);
    EXPECT_EQ(keys[1].label, "Quorvane Master");
    EXPECT_EQ(keys[1].protection, KeyStore::Protection::bio);
    EXPECT_EQ(keys[1].point, master.point);

    // Found by either hash form, in either case.
    std::string lower = master.hash;
    for (char& c : lower)
        c = char(std::tolower(c));
    EXPECT_EQ(store.find(lower)->label, "Quorvane Master");
    EXPECT_EQ(store.find(hashOfPoint(device.point, QCryptographicHash::Sha256))->label, "QVLocal2-acme-0001");
    // Forty digits have the right form for a SHA-1 hash, so this covers a well-formed name that no
    // key has. The next line covers text that is no hash at all; both give an empty result and not
    // an exception.
    EXPECT_FALSE(store.find(std::string(40, 'A')).has_value());
    EXPECT_FALSE(store.find("../../etc/passwd").has_value());
}

TEST(KeyStore, RefusesLooseModesSymbolicLinksDuplicatesAndOddLabels)
{
    Home home;
    const KeyStore::Key key = home.store().create("first", KeyStore::Protection::none);
    const QString keyFile = home.folder() + "/" + QString::fromStdString(key.hash) + ".key";
    const QByteArray keyPath = QFile::encodeName(keyFile);

    // The second request asks for another protection, which shows that the label alone decides
    // what counts as a duplicate.
    EXPECT_NE(errorOf([&] { home.store().create("first", KeyStore::Protection::bio); }).find("exists already"),
              std::string::npos);
    // Labels end up in line-based text, both in the key file and in the rows of the identity tool,
    // so line breaks and tabs are refused. The list also covers an empty label, spaces at either
    // end, 129 characters, and a 0xff byte, which cannot occur in UTF-8.
    for (const std::string& label : {std::string(), std::string("two\nlines"), std::string(" leading"),
                                     std::string("trailing "), std::string(129, 'x'), std::string("bad \xff utf-8"),
                                     std::string("tab\there")})
        EXPECT_NE(errorOf([&] { home.store().create(label, KeyStore::Protection::none); }), "(no error)") << label;

    ::chmod(keyPath.constData(), 0640);
    // Read access for the group on one key file is enough to make the whole listing fail; the file
    // is not just skipped.
    EXPECT_NE(errorOf([&] { home.store().list(); }).find("must be private"), std::string::npos);
    ::chmod(keyPath.constData(), 0600);

    ::chmod(QFile::encodeName(home.folder()).constData(), 0750);
    // The folder is held to the same rule as its files, and it stops creation as well as listing.
    EXPECT_NE(errorOf([&] { home.store().list(); }).find("must be a folder private"), std::string::npos);
    EXPECT_NE(errorOf([&] { home.store().create("second", KeyStore::Protection::none); }), "(no error)");
    ::chmod(QFile::encodeName(home.folder()).constData(), 0700);

    // A key file that is a link to a private file elsewhere.
    const QString elsewhere = home.dir.path() + "/elsewhere.key";
    // A rename keeps mode 0600, so the link's target would pass the mode check. The link itself is
    // then the one thing left to refuse.
    ASSERT_TRUE(QFile::rename(keyFile, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, keyFile));
    EXPECT_NE(errorOf([&] { home.store().list(); }).find("symbolic link"), std::string::npos);
    // Removing the path deletes the link and leaves its target, which then moves back. The listing
    // succeeds again afterwards, so the refusal came from the link and not from harm done to the
    // key.
    ASSERT_TRUE(QFile::remove(keyFile));
    ASSERT_TRUE(QFile::rename(elsewhere, keyFile));
    EXPECT_EQ(home.store().list().size(), 1u);

    // The store's folder itself replaced by a link to a private folder.
    const QString moved = home.dir.path() + "/moved";
    // The moved folder keeps mode 0700, so following the link would lead to an acceptable folder.
    // The store must look at the link itself, and it answers with the same message as for a loose
    // mode.
    ASSERT_TRUE(QDir().rename(home.folder(), moved));
    ASSERT_TRUE(QFile::link(moved, home.folder()));
    EXPECT_NE(errorOf([&] { home.store().list(); }).find("must be a folder private"), std::string::npos);

    // A key file whose content was changed does not pass for its name.
    QFile::remove(home.folder());
    QDir().rename(moved, home.folder());
    QFile file(keyFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    // Both the label and the first PEM marker change, while the file keeps its name and its mode
    // 0600. The privacy checks therefore still pass, and the error has to come from reading the
    // content.
    text.replace("label first", "label other");
    text.replace("-----BEGIN", "-----BEGIN-");
    file.resize(0);
    file.write(text);
    file.close();
    EXPECT_NE(errorOf([&] { home.store().list(); }).find("damaged"), std::string::npos);
}

TEST(KeyStore, ConcurrentSignersEachGetTheirOwnCounter)
{
    Home home;
    const KeyStore::Key key = home.store().create("busy", KeyStore::Protection::none);
    constexpr int threads = 8;
    constexpr int each = 20;
    // Sized before any thread starts and not resized later. Thread t appends only to seen[t], so
    // the threads need no lock among themselves, and the only contention under test is in the
    // store's files.
    std::vector<std::vector<std::uint32_t>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because every thread is joined before those variables
        // leave scope.
        workers.emplace_back([&, t] {
            KeyStore::Store store = home.store(); // each signer opens the store itself
            // The callback returns three fixed bytes in place of a real signature, since only the
            // counter matters here.
            for (int i = 0; i < each; ++i)
                seen[t].push_back(store.sign(key.hash, [](std::uint32_t) { return std::vector<std::uint8_t>{1, 2, 3}; }).counter);
        });
    }
    for (std::thread& w : workers)
        w.join();
    std::set<std::uint32_t> all;
    for (const auto& list : seen) {
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(list[i - 1], list[i]) << "a signer's counters only grow";
        all.insert(list.begin(), list.end());
    }
    // 8 signers times 20 signatures make 160. A set of 160 values with lowest 1 and highest 160
    // must be exactly 1 to 160, so these three checks together rule out both repeated and skipped
    // counters.
    EXPECT_EQ(all.size(), size_t(threads * each));
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), std::uint32_t(threads * each));
    EXPECT_EQ(home.store().counter(key.hash), std::uint32_t(threads * each));
}

// The identity tool, as the key Parts run it and read its rows.
class KeyStoreTool : public ::testing::Test {
protected:
    // The child process inherits XDG_DATA_HOME from this one, so the tool works on the same
    // temporary store that the tests open directly.
    Home home;

    // Standard error is merged into the returned text, so tests can look for error messages there.
    // It also means that an expected empty output proves the tool printed nothing on either
    // stream.
    std::pair<int, QString> run(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QCoreApplication::applicationDirPath() + "/quorvane-sc-auth", arguments);
        EXPECT_TRUE(tool.waitForFinished(30000));
        return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
    }
};

TEST_F(KeyStoreTool, ListsRowsOfKindHashProtectionAndLabel)
{
    EXPECT_EQ(run({"list-ctk-identities"}), std::make_pair(0, QString()));
    EXPECT_EQ(run({"create-ctk-identity", "-l", "Quorvane Master", "-k", "p-256-ne", "-t", "bio"}).first, 0);
    EXPECT_EQ(run({"create-ctk-identity", "-t", "none", "-k", "p-256-ne", "-l", "QVLocal2-acme-k1"}).first, 0);

    const auto [code, out] = run({"list-ctk-identities"});
    EXPECT_EQ(code, 0);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Splitting on any white space gives exactly four pieces here because this label has no space
    // in it. The label "Quorvane Master" would give five, which is why the other row is checked by
    // position and by searching the line.
    const QStringList device = lines[0].split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    ASSERT_EQ(device.size(), 4);
    EXPECT_EQ(device[0], "p-256-ne");
    EXPECT_TRUE(QRegularExpression("^[A-F0-9]{40}$").match(device[1]).hasMatch());
    EXPECT_EQ(device[2], "none");
    EXPECT_EQ(device[3], "QVLocal2-acme-k1");
    // The master row: the line holding the label, its second piece the hash.
    EXPECT_TRUE(lines[1].contains("Quorvane Master"));
    // Splits on spaces alone, so this also requires the columns to be separated by spaces and not
    // tabs. Piece 0 is the kind, piece 1 the hash and piece 2 the protection.
    const QStringList master = lines[1].split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(master[2], "bio");
    EXPECT_EQ(home.store().find(master[1].toStdString())->label, "Quorvane Master");
}

TEST_F(KeyStoreTool, RefusesWhatItCannotMake)
{
    // Two exit codes are told apart. 64 answers a command line of the wrong shape: no command or
    // an unknown one, an extra argument, or an option that is missing, repeated or unknown. 1
    // answers a well-formed request that cannot be carried out, such as another key type, an
    // unknown protection or an empty label.
    const struct {
        QStringList arguments;
        int code;
    } cases[] = {
        {{}, 64},
        {{"unknown"}, 64},
        {{"list-ctk-identities", "extra"}, 64},
        {{"create-ctk-identity", "-l", "x", "-k", "p-256-ne"}, 64},
        {{"create-ctk-identity", "-l", "x", "-l", "y", "-k", "p-256-ne", "-t", "bio"}, 64},
        {{"create-ctk-identity", "-l", "x", "-k", "p-256-ne", "-t", "bio", "-x", "1"}, 64},
        {{"create-ctk-identity", "-l", "x", "-k", "rsa-2048", "-t", "bio"}, 1},
        {{"create-ctk-identity", "-l", "x", "-k", "p-256-ne", "-t", "touch"}, 1},
        {{"create-ctk-identity", "-l", "", "-k", "p-256-ne", "-t", "none"}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.arguments).first, c.code) << c.arguments.join(' ').toStdString();
    // No refused call may leave a key behind. The label x, used in most of those calls, must still
    // be free for the creation that follows.
    EXPECT_TRUE(home.store().list().empty());

    EXPECT_EQ(run({"create-ctk-identity", "-l", "x", "-k", "p-256-ne", "-t", "none"}).first, 0);
    const auto [code, out] = run({"create-ctk-identity", "-l", "x", "-k", "p-256-ne", "-t", "none"});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(out.contains("exists already")) << out.toStdString();
}

// The ssh security-key library, loaded as ssh-sk-helper loads it.
class Provider : public ::testing::Test {
protected:
    Home home;
    void* library = nullptr;
    // These pointer types come from the header's declarations through decltype, which does not
    // evaluate its operand. The test therefore follows the header's signatures without linking
    // against the library.
    decltype(&sk_api_version) version = nullptr;
    decltype(&sk_load_resident_keys) load = nullptr;
    decltype(&sk_sign) sign = nullptr;
    decltype(&sk_enroll) enroll = nullptr;
    // Read when the fixture is constructed, before a test changes the selection.
    QByteArray savedSelection = qgetenv("KEYCHAIN_CERTIFICATES");

    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols from being used to resolve those of libraries
        // loaded later. A failed ASSERT in SetUp makes gtest skip the test body, so no test calls
        // a null pointer.
        library = dlopen(QUORVANE_SK_PROVIDER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        version = reinterpret_cast<decltype(version)>(dlsym(library, "sk_api_version"));
        load = reinterpret_cast<decltype(load)>(dlsym(library, "sk_load_resident_keys"));
        sign = reinterpret_cast<decltype(sign)>(dlsym(library, "sk_sign"));
        enroll = reinterpret_cast<decltype(enroll)>(dlsym(library, "sk_enroll"));
        ASSERT_TRUE(version && load && sign && enroll);
    }
    void TearDown() override
    {
        // The selection is put back and the approval program unset, so one test's approver cannot
        // answer for the next test.
        qputenv("KEYCHAIN_CERTIFICATES", savedSelection);
        qunsetenv("QUORVANE_KEY_APPROVAL");
    }

    // Sets the selection, then asks the library for the matching keys. The caller owns the
    // returned entries and must pass them to release(). The selection stays set after the call,
    // until another call or TearDown changes it.
    std::vector<sk_resident_key*> residents(const QByteArray& selection, int* result = nullptr)
    {
        qputenv("KEYCHAIN_CERTIFICATES", selection);
        sk_resident_key** list = nullptr;
        size_t count = 99;
        const int r = load(nullptr, nullptr, &list, &count);
        if (result)
            *result = r;
        // On a failed load the count is not used and the result is empty. Only the array of
        // pointers is freed here, since the entries it pointed to live on in the vector.
        std::vector<sk_resident_key*> out(list, list + (r == 0 ? count : 0));
        std::free(list);
        return out;
    }

    static void release(std::vector<sk_resident_key*>& keys)
    {
        // The library hands over memory through a C interface, so each buffer is freed with
        // std::free, and before the structure that points to it.
        for (sk_resident_key* k : keys) {
            std::free(k->application);
            std::free(k->key.public_key);
            std::free(k->key.key_handle);
            std::free(k->user_id);
            std::free(k);
        }
        keys.clear();
    }

    struct Signed {
        // Owns one response from the library. It is handed around through unique_ptr, because a
        // copy of this struct would free the same buffers twice. After a refusal the response is
        // expected to be null, and nothing is freed.
        int result = 0;
        sk_sign_response* response = nullptr;
        ~Signed()
        {
            if (response) {
                std::free(response->sig_r);
                std::free(response->sig_s);
                std::free(response);
            }
        }
    };

    std::unique_ptr<Signed> signWith(const std::string& handle, const std::string& message, uint8_t flags = QV_SK_USER_PRESENCE,
                                     uint32_t alg = QV_SK_ECDSA_P256, const char* application = "ssh:",
                                     sk_option** options = nullptr)
    {
        // The default arguments describe an ordinary request, so a test only spells out what it
        // changes. The handle travels as bytes with a length and no terminator, and no PIN is
        // given.
        auto out = std::make_unique<Signed>();
        out->result = sign(alg, reinterpret_cast<const uint8_t*>(message.data()), message.size(), application,
                           reinterpret_cast<const uint8_t*>(handle.data()), handle.size(), flags, nullptr, options,
                           &out->response);
        return out;
    }

    std::string handleOf(const KeyStore::Key& key)
    {
        // Gets the handle the way ssh does, by loading the key, and does not assemble it from the
        // hash. As a side effect, KEYCHAIN_CERTIFICATES now selects this key.
        std::vector<sk_resident_key*> keys = residents(QByteArray::fromStdString(key.hash));
        EXPECT_EQ(keys.size(), 1u);
        std::string handle = keys.empty() ? std::string()
                                          : std::string(reinterpret_cast<char*>(keys[0]->key.key_handle), keys[0]->key.key_handle_len);
        release(keys);
        return handle;
    }

    // What sshd checks: an ECDSA P-256 signature by the key over SHA-256 of (SHA-256 of the
    // application, the flags, the big-endian counter, SHA-256 of the message).
    static bool verifies(const std::vector<std::uint8_t>& point, const std::string& message, const sk_sign_response& r)
    {
        // The signed data is 32 + 1 + 4 + 32 = 69 bytes. The loop writes the counter from the
        // highest byte down, so counter 1 becomes 00 00 00 01. The application is fixed to "ssh:",
        // so a signature made for another one would not verify.
        std::vector<std::uint8_t> covered = KeyStore::sha256(reinterpret_cast<const uint8_t*>("ssh:"), 4);
        covered.push_back(r.flags);
        for (int shift = 24; shift >= 0; shift -= 8)
            covered.push_back(uint8_t(r.counter >> shift));
        const auto m = KeyStore::sha256(reinterpret_cast<const uint8_t*>(message.data()), message.size());
        covered.insert(covered.end(), m.begin(), m.end());

        // OpenSSL 3 builds a key from raw parts through a parameter list, here the curve name and
        // the uncompressed point. If it rejects the point, pkey stays null and the function
        // returns false further down.
        OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
        OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
        OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
        OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
        EVP_PKEY_CTX* fromData = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
        EVP_PKEY* pkey = nullptr;
        EVP_PKEY_fromdata_init(fromData);
        EVP_PKEY_fromdata(fromData, &pkey, EVP_PKEY_PUBLIC_KEY, params);

        ECDSA_SIG* sig = ECDSA_SIG_new();
        // The library returns r and s as bare big-endian numbers, while EVP_DigestVerify expects
        // them DER-encoded, hence the rebuild. ECDSA_SIG_set0 takes over both numbers, so freeing
        // sig frees them too; freeing them separately would be a double free.
        ECDSA_SIG_set0(sig, BN_bin2bn(r.sig_r, int(r.sig_r_len), nullptr), BN_bin2bn(r.sig_s, int(r.sig_s_len), nullptr));
        // Starting from null makes i2d_ECDSA_SIG allocate the buffer itself, which is then
        // released with OPENSSL_free.
        unsigned char* der = nullptr;
        const int derLength = i2d_ECDSA_SIG(sig, &der);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Compares with 1 because OpenSSL can report errors as negative values, which would
        // otherwise count as true. The 69 bytes are passed unhashed, since EVP_sha256 makes this
        // call hash them.
        const bool ok = pkey && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pkey) == 1
            && EVP_DigestVerify(ctx, der, size_t(derLength), covered.data(), covered.size()) == 1;
        EVP_MD_CTX_free(ctx);
        OPENSSL_free(der);
        ECDSA_SIG_free(sig);
        EVP_PKEY_free(pkey);
        EVP_PKEY_CTX_free(fromData);
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(bld);
        return ok;
    }

    // A stand-in approval program that answers `word` with exit status `code`.
    QString approver(const QString& word, int code)
    {
        // Word and exit code are part of the file name, so several approvers can stand side by
        // side in one home: ("approved", 1) gives approve-approved-1, and an empty word gives
        // approve-silent-0 for code 0.
        const QString path = home.dir.path() + QStringLiteral("/approve-%1-%2").arg(word.isEmpty() ? "silent" : word).arg(code);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The script first appends its first argument to a file named after itself with ".asked"
        // added, which lets a test read what it was asked. It then prints the word, if there is
        // one, and exits with the code.
        file.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> \"$0.asked\"\n%1exit %2\n")
                       .arg(word.isEmpty() ? QString() : "echo " + word + "\n")
                       .arg(code)
                       .toUtf8());
        // Closing flushes the script to disk, which has to happen before anyone runs it.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
};

TEST_F(Provider, SpeaksVersionTenAndMakesNoKeysOfItsOwn)
{
    // The major version sits in the upper 16 bits: 0x000a is 10.
    EXPECT_EQ(version(), 0x000a0000u);
    // Starts as a non-null pointer that must not be followed, so the null check below proves that
    // the library cleared it.
    sk_enroll_response* response = reinterpret_cast<sk_enroll_response*>(0x1);
    EXPECT_EQ(enroll(QV_SK_ECDSA_P256, nullptr, 0, "ssh:", QV_SK_USER_PRESENCE, nullptr, nullptr, &response),
              QV_SK_ERR_UNSUPPORTED);
    EXPECT_EQ(response, nullptr);
}

TEST_F(Provider, OffersOnlyTheKeysTheSelectionNames)
{
    KeyStore::Store store = home.store();
    const KeyStore::Key a = store.create("a", KeyStore::Protection::none);
    const KeyStore::Key b = store.create("b", KeyStore::Protection::bio);

    std::vector<sk_resident_key*> keys = residents(QByteArray::fromStdString(a.hash));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]->alg, uint32_t(QV_SK_ECDSA_P256));
    EXPECT_STREQ(keys[0]->application, "ssh:");
    EXPECT_EQ(keys[0]->flags, QV_SK_USER_PRESENCE);
    EXPECT_EQ(std::vector<std::uint8_t>(keys[0]->key.public_key, keys[0]->key.public_key + keys[0]->key.public_key_len), a.point);
    release(keys);

    // A selection may hold several hashes separated by commas, and the SHA-1 and SHA-256 forms can
    // be mixed in one list.
    const std::string bSha256 = hashOfPoint(b.point, QCryptographicHash::Sha256);
    keys = residents(QByteArray::fromStdString(a.hash + "," + bSha256));
    EXPECT_EQ(keys.size(), 2u);
    release(keys);

    // One bad part spoils the whole value: the valid hash of a followed by a newline, a comma or a
    // path selects nothing, not even a. Length counts too, with 39 and 41 digits both refused. A
    // bad selection is not an error, so each load still returns 0.
    const QByteArray malformed[] = {
        "",
        "not-a-hash",
        QByteArray::fromStdString(a.hash) + "\n",
        QByteArray::fromStdString(a.hash) + ",",
        QByteArray::fromStdString(a.hash) + ",../../keys/" + QByteArray::fromStdString(b.hash),
        QByteArray::fromStdString(a.hash.substr(1)),
        QByteArray::fromStdString(a.hash) + "0",
        "/etc/passwd",
        QByteArray::fromStdString(" " + a.hash),
    };
    for (const QByteArray& value : malformed) {
        int result = -9;
        keys = residents(value, &result);
        EXPECT_EQ(result, 0) << value.toStdString();
        EXPECT_TRUE(keys.empty()) << "selected by " << value.toStdString();
        release(keys);
    }
    qunsetenv("KEYCHAIN_CERTIFICATES");
    sk_resident_key** list = nullptr;
    // Begins at 9 so that the later zero must have been written by the library. An unset variable
    // has to act like an empty one.
    size_t count = 9;
    EXPECT_EQ(load(nullptr, nullptr, &list, &count), 0);
    EXPECT_EQ(count, 0u);
    std::free(list);
}

TEST_F(Provider, SignsWithThePresenceFlagAndAFreshCounter)
{
    const KeyStore::Key key = home.store().create("plain", KeyStore::Protection::none);
    const std::string handle = handleOf(key);
    const auto first = signWith(handle, "session data one");
    ASSERT_EQ(first->result, 0);
    EXPECT_EQ(first->response->flags, QV_SK_USER_PRESENCE);
    EXPECT_EQ(first->response->counter, 1u);
    EXPECT_TRUE(verifies(key.point, "session data one", *first->response));
    // The same signature checked against another message must fail, which shows that verifies()
    // can tell them apart and does not accept everything.
    EXPECT_FALSE(verifies(key.point, "session data two", *first->response));

    const auto second = signWith(handle, "session data two");
    ASSERT_EQ(second->result, 0);
    EXPECT_EQ(second->response->counter, 2u);
    EXPECT_TRUE(verifies(key.point, "session data two", *second->response));
}

TEST_F(Provider, RefusesBadRequests)
{
    const KeyStore::Key key = home.store().create("plain", KeyStore::Protection::none);
    const std::string handle = handleOf(key);
    char name[] = "device";
    char value[] = "/dev/hidraw0";
    // The third field marks an option as required (1) or not (0). The option lists end with a null
    // pointer in place of a length.
    sk_option required {name, value, 1};
    sk_option optional {name, value, 0};
    sk_option* requiredList[] = {&required, nullptr};
    sk_option* optionalList[] = {&optional, nullptr};

    // Each row departs from a valid request in one respect, so the expected code belongs to that
    // respect. The lower-case handle is refused although Store::find accepts lower-case hashes, so
    // the library is stricter than the store it reads from.
    const struct {
        const char* what;
        std::string handle;
        uint32_t alg;
        const char* application;
        uint8_t flags;
        sk_option** options;
        int expected;
    } cases[] = {
        {"unknown hash", "quorvane-keystore-1:" + std::string(40, 'A'), QV_SK_ECDSA_P256, "ssh:", QV_SK_USER_PRESENCE, nullptr, QV_SK_ERR_DEVICE_NOT_FOUND},
        {"handle too short", handle.substr(0, handle.size() - 1), QV_SK_ECDSA_P256, "ssh:", QV_SK_USER_PRESENCE, nullptr, QV_SK_ERR_DEVICE_NOT_FOUND},
        {"handle too long", handle + "0", QV_SK_ECDSA_P256, "ssh:", QV_SK_USER_PRESENCE, nullptr, QV_SK_ERR_DEVICE_NOT_FOUND},
        {"handle naming a path", "quorvane-keystore-1:../../../../../etc/passwd00000000000", QV_SK_ECDSA_P256, "ssh:", QV_SK_USER_PRESENCE, nullptr, QV_SK_ERR_DEVICE_NOT_FOUND},
        {"lower-case handle", "quorvane-keystore-1:" + QString::fromStdString(key.hash).toLower().toStdString(), QV_SK_ECDSA_P256, "ssh:", QV_SK_USER_PRESENCE, nullptr, QV_SK_ERR_DEVICE_NOT_FOUND},
        {"a required unknown option", handle, QV_SK_ECDSA_P256, "ssh:", QV_SK_USER_PRESENCE, requiredList, QV_SK_ERR_UNSUPPORTED},
        {"Ed25519 asked", handle, QV_SK_ED25519, "ssh:", QV_SK_USER_PRESENCE, nullptr, QV_SK_ERR_UNSUPPORTED},
        {"another application", handle, QV_SK_ECDSA_P256, "ssh:other", QV_SK_USER_PRESENCE, nullptr, QV_SK_ERR_GENERAL},
        {"verification asked of a key without an owner check", handle, QV_SK_ECDSA_P256, "ssh:", QV_SK_USER_PRESENCE | QV_SK_USER_VERIFIED, nullptr, QV_SK_ERR_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        const auto r = signWith(c.handle, "data", c.flags, c.alg, c.application, c.options);
        EXPECT_EQ(r->result, c.expected) << c.what;
        EXPECT_EQ(r->response, nullptr) << c.what;
    }
    EXPECT_EQ(home.store().counter(key.hash), 0u) << "no refused request used up a counter";

    // An option that is not required is ignored.
    EXPECT_EQ(signWith(handle, "data", QV_SK_USER_PRESENCE, QV_SK_ECDSA_P256, "ssh:", optionalList)->result, 0);

    sk_resident_key** list = nullptr;
    size_t count = 0;
    qputenv("KEYCHAIN_CERTIFICATES", QByteArray::fromStdString(key.hash));
    // The selection names an existing key, so the empty result here comes from the required option
    // and not from a lack of keys.
    EXPECT_EQ(load(nullptr, requiredList, &list, &count), QV_SK_ERR_UNSUPPORTED);
    EXPECT_EQ(count, 0u);
}

TEST_F(Provider, AKeyWithTheOwnerCheckSignsOnlyAfterTheOwnerApproved)
{
    const KeyStore::Key key = home.store().create("Quorvane Master", KeyStore::Protection::bio);
    const std::string handle = handleOf(key);

    const QString yes = approver("approved", 0);
    qputenv("QUORVANE_KEY_APPROVAL", yes.toLocal8Bit());
    const auto approved = signWith(handle, "to the gate");
    ASSERT_EQ(approved->result, 0);
    // The request asked only for presence, yet the response carries the verified flag as well,
    // because the owner approved. The flags are part of the signed data, so the signature is
    // checked with that flag set.
    EXPECT_EQ(approved->response->flags, QV_SK_USER_PRESENCE | QV_SK_USER_VERIFIED);
    EXPECT_TRUE(verifies(key.point, "to the gate", *approved->response));
    QFile asked(yes + ".asked");
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    EXPECT_EQ(asked.readAll(), "Quorvane Master\n") << "the program is told which key";

    // The seam only names the program: its answer must still be the approval.
    for (const QString& program : {approver("approved", 1), approver("cancelled", 1), approver("failed", 1),
                                   approver("unavailable", 1), approver("", 0), approver("approvedX", 0),
                                   QString("/bin/true"), QString("relative/approve"), home.dir.path() + "/missing"}) {
        // Approval needs both the exact word and exit status 0. "approved" with status 1 has only
        // the word, while the silent script and /bin/true have only the status. "approvedX" shows
        // that a matching beginning is not enough. A relative path and a missing file are refused
        // too.
        qputenv("QUORVANE_KEY_APPROVAL", program.toLocal8Bit());
        const auto refused = signWith(handle, "to the gate");
        EXPECT_EQ(refused->result, QV_SK_ERR_GENERAL) << program.toStdString();
        EXPECT_EQ(refused->response, nullptr) << program.toStdString();
    }
    // The one approved signature took counter 1. The nine refusals after it took none, so a
    // counter is used up only once approval has been given.
    EXPECT_EQ(home.store().counter(key.hash), 1u);
}

TEST_F(Provider, WithoutAWayToAskTheOwnerAKeyWithTheOwnerCheckIsRefusedWithASentence)
{
    const KeyStore::Key key = home.store().create("Quorvane Master", KeyStore::Protection::bio);
    const std::string handle = handleOf(key);
    // The launcher's own approval program, found beside the library's tree, answers that this
    // computer cannot ask where no screen can show its prompt. The library says so on its
    // standard error.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "minimal");
    QTemporaryFile err;
    ASSERT_TRUE(err.open());
    // Redirects descriptor 2 itself, so text is caught whichever stream object the library writes
    // through. The original is duplicated first, as dup2 would otherwise close the only way back
    // to it.
    const int saved = ::dup(2);
    ::dup2(err.handle(), 2);
    const auto refused = signWith(handle, "to the gate");
    ::dup2(saved, 2);
    ::close(saved);
    qputenv("QT_QPA_PLATFORM", platform);
    EXPECT_EQ(refused->result, QV_SK_ERR_GENERAL);
    // The duplicated descriptor shares its file position with err, so after the library has
    // written, that position is at the end. Without the seek the read would find nothing.
    err.seek(0);
    EXPECT_EQ(QString::fromUtf8(err.readAll()).trimmed(),
              "This computer can’t ask its owner for approval here, so the key “Quorvane Master”, which needs that "
              "approval, was not used.");
}
