/*
 * Keeps P-256 keys as text files in one private folder and signs with them through libcrypto. For
 * each new key, create writes two files named by the SHA-1 of its public point: one holds the
 * label, protection and PEM, the other the signature counter. Reads pass from openPrivate through
 * readAll to parseKeyFile or parseCounter, and a wrong owner, mode or content throws an Error.
 * Writes go through writeAtomically under Lock; the reading methods take no lock, so create and
 * advanceCounter can call them while holding it. A signature moves the counter first and uses the
 * private key after.
 */
#include "KeyStore.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KeyStore {

namespace {

// parseKeyFile compares the whole first line with this, so changing the text makes every existing
// key file count as damaged.
const char* const fileMagic = "quorvane-key 1";
const char* const keySuffix = ".key";
const char* const counterSuffix = ".counter";

// These deleters let unique_ptr own the libcrypto objects, so they are released on the paths where
// fail throws as well as on a normal return.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct SigFree {
    void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string quoted(const std::string& text)
{
    return "\u201C" + text + "\u201D";
}

// Being noreturn, it lets callers end a branch with it and go on without a return value or an
// else.
[[noreturn]] void fail(const std::string& sentence)
{
    throw Error(sentence);
}

// The error number comes in as an argument because later calls, such as close, may overwrite errno
// before the sentence is built.
[[noreturn]] void failErrno(const std::string& what, const std::string& path, int err)
{
    fail(what + " " + quoted(path) + ": " + std::strerror(err) + ".");
}

// The mask 077 covers all group and other bits: mode 0600 gives 0 and passes, while 0640 leaves
// 040 and is refused. The type test keeps a folder from passing as a file and the reverse.
bool isPrivateStat(const struct stat& st, bool directory)
{
    const bool rightType = directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    return rightType && (st.st_mode & 077) == 0 && st.st_uid == ::getuid();
}

// A private file of this user, opened without following a final symbolic link.
int openPrivate(const std::string& path, int flags, bool* missing = nullptr)
{
    // The mode 0600 matters only when the caller passes O_CREAT, as Lock does; O_CLOEXEC keeps the
    // descriptor out of programs this process starts.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        // A missing file is an ordinary result only for callers that pass missing; for the others
        // it is an error like any other.
        if (err == ENOENT && missing) {
            *missing = true;
            return -1;
        }
        // ELOOP is what O_NOFOLLOW gives when the last part of the path is a symbolic link.
        if (err == ELOOP)
            fail("The key store file " + quoted(path) + " must not be a symbolic link.");
        failErrno("The key store could not open", path, err);
    }
    // The check looks at the open descriptor, not the path, so it describes the very file that
    // will be read even if the name is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !isPrivateStat(st, false)) {
        ::close(fd);
        fail("The key store file " + quoted(path) + " must be private to its owner.");
    }
    return fd;
}

// Collects the file in pieces of up to 4096 bytes until read reports the end. The descriptor stays
// the caller's to close, also when this throws.
std::string readAll(int fd, const std::string& path)
{
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failErrno("The key store could not read", path, errno);
        if (n == 0)
            return out;
        out.append(buf, static_cast<size_t>(n));
        // The limit of 65536 bytes bounds memory use and keeps the size within the int that
        // parseKeyFile passes to BIO_new_mem_buf.
        if (out.size() > 64 * 1024)
            fail("The key store file " + quoted(path) + " is too large.");
    }
}

// Writes a temporary file beside the target and renames it over the target, so a reader that takes
// no lock sees either the whole old content or the whole new one.
void writeAtomically(const std::string& folder, const std::string& name, const std::string& bytes)
{
    // The same folder means the same file system, which rename needs. The leading dot and random
    // ending also keep a leftover temporary file from matching isKeyName.
    std::string temp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        failErrno("The key store could not write", folder + "/" + name, errno);
    size_t done = 0;
    int err = 0;
    while (done < bytes.size() && !err) {
        // write may take fewer bytes than asked, so done moves on by what was taken and the loop
        // sends the rest; an interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            done += static_cast<size_t>(n);
    }
    if (!err && ::fchmod(fd, 0600) != 0)
        err = errno;
    // The bytes are flushed before the rename; otherwise a crash could leave the final name
    // pointing at an empty or partial file.
    if (!err && ::fsync(fd) != 0)
        err = errno;
    // The first error is the one reported, so a failing close counts only when nothing failed
    // before it.
    if (::close(fd) != 0 && !err)
        err = errno;
    const std::string target = folder + "/" + name;
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    // The temporary file is removed on failure, and the target keeps its former content because
    // the rename did not happen.
    if (err) {
        ::unlink(temp.c_str());
        failErrno("The key store could not write", target, err);
    }
}

// The buffer starts at the largest digest size and is cut to the real one, for example 20 bytes
// for SHA-1 or 32 for SHA-256.
std::vector<std::uint8_t> digest(const EVP_MD* md, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data, size, out.data(), &length, md, nullptr) != 1)
        fail("The key store could not compute a digest.");
    out.resize(length);
    return out;
}

// Changes ASCII letters only, whatever the locale. Key file names use upper-case digits, so a hash
// in either case must pass through here before it becomes a path.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct Loaded {
    Key key;
    Pkey pkey;
};

// libcrypto allocates the encoded point, so it is copied and then freed here. On failure the
// length is 0 and the result is empty, which parseKeyFile rejects by its size.
std::vector<std::uint8_t> pointOf(EVP_PKEY* pkey)
{
    unsigned char* encoded = nullptr;
    const size_t length = EVP_PKEY_get1_encoded_public_key(pkey, &encoded);
    std::vector<std::uint8_t> point(encoded, encoded + length);
    OPENSSL_free(encoded);
    return point;
}

// "prime256v1" is OpenSSL's name for the curve that create requests as "P-256". The key type is
// tested first, as other types have no such group.
bool isP256(EVP_PKEY* pkey)
{
    char group[64] = {};
    size_t length = 0;
    return EVP_PKEY_get_base_id(pkey) == EVP_PKEY_EC
        && EVP_PKEY_get_utf8_string_param(pkey, "group", group, sizeof group, &length) == 1
        && std::strcmp(group, "prime256v1") == 0;
}

// Parses one key file: the magic line, "label …", "protection …", then the PEM private key.
Loaded parseKeyFile(const std::string& path, const std::string& hash, const std::string& text)
{
    // It always throws; the Loaded return type is there so that each check can be written as
    // return bad().
    const auto bad = [&]() -> Loaded { fail("The key store file " + quoted(path) + " is damaged."); };
    size_t at = 0;
    // Takes the text up to the next newline and moves past it. With the lines "quorvane-key 1",
    // "label work" and "protection bio", at goes from 0 to 15, 26 and 41, where the PEM begins. A
    // line without a newline fails.
    const auto line = [&](std::string& out) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        out = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string magic, labelLine, protectionLine;
    if (!line(magic) || magic != fileMagic || !line(labelLine) || !line(protectionLine))
        return bad();
    if (labelLine.rfind("label ", 0) != 0 || protectionLine.rfind("protection ", 0) != 0)
        return bad();
    Loaded loaded;
    // The prefix "label " is 6 characters and "protection " is 11, so these offsets must change
    // together with the words written by create.
    loaded.key.label = labelLine.substr(6);
    const auto protection = protectionFromWord(protectionLine.substr(11));
    if (!validLabel(loaded.key.label) || !protection)
        return bad();
    loaded.key.protection = *protection;

    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.data() + at, static_cast<int>(text.size() - at)));
    if (!bio)
        return bad();
    loaded.pkey.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!loaded.pkey || !isP256(loaded.pkey.get()))
        return bad();
    loaded.key.point = pointOf(loaded.pkey.get());
    // An uncompressed point is the byte 0x04 followed by two coordinates of 32 bytes, 65 in all.
    if (loaded.key.point.size() != 65 || loaded.key.point[0] != 0x04)
        return bad();
    // The name is computed again from the key itself, so a key file that was renamed or had its
    // PEM exchanged for another key is refused.
    loaded.key.hash = upperHex(digest(EVP_sha1(), loaded.key.point.data(), loaded.key.point.size()));
    if (loaded.key.hash != hash)
        return bad();
    return loaded;
}

// The store's folder must be this user's own and closed to everyone else; a symbolic link in
// its place is refused, as lstat does not follow it.
bool folderExists(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        failErrno("The key store could not look at", folder, errno);
    }
    if (!isPrivateStat(st, true))
        fail("The key store folder " + quoted(folder) + " must be a folder private to its owner.");
    return true;
}

// Gives none only when the file does not exist; an unreadable, exposed or damaged file throws. The
// hash must already be upper-case, as it is used as the file name.
std::optional<Loaded> loadKey(const std::string& folder, const std::string& hash)
{
    const std::string path = folder + "/" + hash + keySuffix;
    bool missing = false;
    const int fd = openPrivate(path, O_RDONLY, &missing);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    try {
        text = readAll(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return parseKeyFile(path, hash, text);
}

// Accepts exactly 44 characters, 40 upper-case hex digits and ".key", which leaves out the lock
// file, the counters and temporary files.
bool isKeyName(const std::string& name)
{
    const size_t suffix = std::strlen(keySuffix);
    if (name.size() != 40 + suffix || name.compare(40, suffix, keySuffix) != 0)
        return false;
    return std::all_of(name.begin(), name.begin() + 40,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// An exclusive lock on the store, between processes and threads alike (each holder opens the
// lock file itself, so each has its own open file description).
class Lock {
public:
    explicit Lock(const std::string& folder)
    {
        fd_ = openPrivate(folder + "/.lock", O_RDWR | O_CREAT);
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // The constructor is about to throw and the destructor will not run for a
                // half-built object, so the descriptor is closed here.
                const int err = errno;
                ::close(fd_);
                failErrno("The key store could not lock", folder, err);
            }
        }
    }
    // Closing the descriptor also gives up the lock. The lock file itself stays in the folder, so
    // that all holders keep meeting on the same file.
    ~Lock() { ::close(fd_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    int fd_ = -1;
};

// Reads decimal digits and one final newline: "42\n" goes through 4 to 42. Signs, spaces and a
// bare newline give none.
std::optional<std::uint32_t> parseCounter(const std::string& text)
{
    // At most 11 digits get through, so the 64-bit sum cannot overflow before it is compared with
    // UINT32_MAX; "4294967296\n" is then refused.
    if (text.empty() || text.back() != '\n' || text.size() > 12)
        return std::nullopt;
    std::uint64_t value = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (text.size() == 1 || value > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<Protection> protectionFromWord(const std::string& word)
{
    if (word == "bio")
        return Protection::bio;
    if (word == "none")
        return Protection::none;
    return std::nullopt;
}

std::string word(Protection protection)
{
    return protection == Protection::bio ? "bio" : "none";
}

// A relative XDG_DATA_HOME is passed over in favour of HOME. The empty result is not an error yet;
// the Store constructor turns it into one.
std::string defaultFolder()
{
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/quorvane/keys";
}

bool validLabel(const std::string& label)
{
    if (label.empty() || label.size() > 128 || label.front() == ' ' || label.back() == ' ')
        return false;
    // Refusing control characters keeps the label on its one line of the key file. The unsigned
    // type matters, since bytes from 0x80 up could otherwise be negative and fail the test.
    for (unsigned char c : label)
        if (c < 0x20 || c == 0x7f)
            return false;
    // Whole UTF-8 sequences only.
    for (size_t i = 0; i < label.size();) {
        const unsigned char c = static_cast<unsigned char>(label[i]);
        // The lead byte tells the length: 0xC3 shifted right by 5 is 0x6, so two bytes follow the
        // pattern, and 0xA9 shifted by 6 is 0x2, a valid second byte. A sequence cut off by the
        // end of the label is refused.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > label.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(label[i + k]) >> 6) != 0x2)
                return false;
        i += length;
    }
    return true;
}

bool validHash(const std::string& hash)
{
    if (hash.size() != 40 && hash.size() != 64)
        return false;
    return std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

std::vector<std::uint8_t> sha256(const std::uint8_t* data, std::size_t size)
{
    return digest(EVP_sha256(), data, size);
}

// Each byte gives two digits, high half first, so 0x04 becomes "04" and 0xAF becomes "AF"; the
// leading zero keeps the length fixed at twice the byte count.
std::string upperHex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

Store::Store(std::string folder) : folder_(std::move(folder))
{
    if (folder_.empty() || folder_[0] != '/')
        fail("The key store needs an absolute folder; set HOME.");
    // With a slash at the end, lstat in folderExists would follow a symbolic link instead of
    // seeing it. The root "/" alone is kept.
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string Store::path(const std::string& name) const
{
    return folder_ + "/" + name;
}

// Builds the path from the top: for "/a/b" it makes "/a", then, when no further slash is found,
// the whole "/a/b".
void Store::ensureFolder() const
{
    // Missing folders on the way are made closed to others; existing ones are left as they are.
    for (size_t at = 1; at != std::string::npos;) {
        at = folder_.find('/', at + 1);
        const std::string part = folder_.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            failErrno("The key store could not make", part, errno);
    }
    // Called for its checks, not its result: mkdir also reports EEXIST for a file, a link or a
    // folder open to others, and this throws for those.
    folderExists(folder_);
}

std::vector<Key> Store::list() const
{
    std::vector<Key> keys;
    if (!folderExists(folder_))
        return keys;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir)
        failErrno("The key store could not list", folder_, errno);
    // The names are gathered and the directory closed before any key is loaded, because loadKey
    // may throw and would leave the directory open.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        if (!isKeyName(name))
            continue;
        // A key file that vanished since the folder was read is left out; a damaged one ends the
        // whole listing with an Error.
        if (auto loaded = loadKey(folder_, name.substr(0, 40)))
            keys.push_back(std::move(loaded->key));
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.label != b.label ? a.label < b.label : a.hash < b.hash;
    });
    return keys;
}

std::optional<Key> Store::find(const std::string& hash) const
{
    if (!validHash(hash))
        return std::nullopt;
    const std::string wanted = upper(hash);
    // The SHA-1 form is the file name, so one file is opened. The 64-digit form has to load every
    // key and hash its point, so one damaged key file makes that search throw.
    if (wanted.size() == 40) {
        if (!folderExists(folder_))
            return std::nullopt;
        auto loaded = loadKey(folder_, wanted);
        return loaded ? std::optional<Key>(std::move(loaded->key)) : std::nullopt;
    }
    for (Key& key : list())
        if (upperHex(sha256(key.point.data(), key.point.size())) == wanted)
            return std::move(key);
    return std::nullopt;
}

Key Store::create(const std::string& label, Protection protection)
{
    if (!validLabel(label))
        fail("The key label must be 1 to 128 characters of text without line breaks.");
    // The folder must exist before the lock, whose file lives in it. The label check and both
    // writes stay under that lock, or two processes could make the same label at once.
    ensureFolder();
    Lock lock(folder_);
    for (const Key& key : list())
        if (key.label == label)
            fail("A key with the label " + quoted(label) + " exists already.");

    Pkey pkey(EVP_EC_gen("P-256"));
    if (!pkey)
        fail("The key store could not make a P-256 key.");
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the PEM can be read back without asking for one.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        fail("The key store could not write the new key.");
    char* pem = nullptr;
    // pem points into the BIO's own memory and has no terminating zero; the BIO must live until
    // the text is appended by length.
    const long pemLength = BIO_get_mem_data(bio.get(), &pem);

    Key key;
    key.label = label;
    key.protection = protection;
    key.point = pointOf(pkey.get());
    key.hash = upperHex(digest(EVP_sha1(), key.point.data(), key.point.size()));
    std::string text = std::string(fileMagic) + "\nlabel " + label + "\nprotection " + word(protection) + "\n";
    text.append(pem, static_cast<size_t>(pemLength));
    // The counter first: a key file never exists without its counter.
    writeAtomically(folder_, key.hash + counterSuffix, "0\n");
    writeAtomically(folder_, key.hash + keySuffix, text);
    // Wipes the private key from this buffer; unlike a plain memset, the compiler does not drop
    // the call.
    OPENSSL_cleanse(text.data(), text.size());
    return key;
}

// A missing counter file counts as 0, so the first signature gets 1. It takes no lock, because
// advanceCounter calls it while holding one and a second flock here would wait forever.
std::uint32_t Store::counter(const std::string& hash) const
{
    const std::string file = path(upper(hash) + counterSuffix);
    bool missing = false;
    const int fd = openPrivate(file, O_RDONLY, &missing);
    if (fd < 0)
        return 0;
    std::string text;
    try {
        text = readAll(fd, file);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    const auto value = parseCounter(text);
    if (!value)
        fail("The key store file " + quoted(file) + " is damaged.");
    return *value;
}

std::uint32_t Store::advanceCounter(const std::string& hash)
{
    if (!validHash(hash) || hash.size() != 40)
        fail("The key store has no key " + quoted(hash) + ".");
    if (!folderExists(folder_))
        fail("The key store has no key " + quoted(hash) + ".");
    // Reading and writing belong under one lock: two callers that both read 41 would otherwise
    // both return 42.
    Lock lock(folder_);
    const std::uint32_t now = counter(hash);
    // At the top value it refuses, since adding one would wrap to 0 and give out used counters
    // again.
    if (now == UINT32_MAX)
        fail("The key " + quoted(hash) + " has used up its signature counter.");
    // The new value is on file before it is returned, so a signature that fails later leaves a gap
    // in the numbers and not a repeat.
    writeAtomically(folder_, upper(hash) + counterSuffix, std::to_string(now + 1) + "\n");
    return now + 1;
}

// Returns r and s only; the counter stays 0 until the template sign fills it in.
Signature Store::signBytes(const std::string& hash, const std::vector<std::uint8_t>& message) const
{
    auto loaded = folderExists(folder_) ? loadKey(folder_, upper(hash)) : std::nullopt;
    if (!loaded)
        fail("The key store has no key " + quoted(hash) + ".");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    // The call without a buffer gives the largest possible size. The second call sets length to
    // the real one, which can be smaller, so the DER is parsed by length and not by the buffer's
    // size.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, loaded->pkey.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, message.data(), message.size()) != 1)
        fail("The key store could not sign.");
    std::vector<std::uint8_t> der(length);
    if (EVP_DigestSign(ctx.get(), der.data(), &length, message.data(), message.size()) != 1)
        fail("The key store could not sign.");
    const unsigned char* at = der.data();
    std::unique_ptr<ECDSA_SIG, SigFree> sig(d2i_ECDSA_SIG(nullptr, &at, static_cast<long>(length)));
    if (!sig)
        fail("The key store could not sign.");
    // Both numbers still belong to sig and must not be freed here.
    const BIGNUM* r = ECDSA_SIG_get0_r(sig.get());
    const BIGNUM* s = ECDSA_SIG_get0_s(sig.get());
    Signature out;
    // Leading zero bytes are not kept, so r or s is usually 32 bytes but may be shorter; the
    // vector's size carries the length.
    out.r.resize(static_cast<size_t>(BN_num_bytes(r)));
    out.s.resize(static_cast<size_t>(BN_num_bytes(s)));
    BN_bn2bin(r, out.r.data());
    BN_bn2bin(s, out.s.data());
    return out;
}

} // namespace KeyStore
