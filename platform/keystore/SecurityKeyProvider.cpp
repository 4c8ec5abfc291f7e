// The ssh security-key library for the key store's keys. ssh-sk-helper loads it for
// `ssh-keygen -K -w …` and `ssh -o SecurityKeyProvider=…`, in a process that carries the
// caller's environment. KEYCHAIN_CERTIFICATES names the identities (comma-separated hashes) whose
// keys are offered as resident keys; a key handle names one key of the store by its hash.

#include "KeyStore.h"
#include "SecurityKeyApi.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Passed on to the approval program, which looks at DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// to tell whether it can show a prompt.
extern char** environ;

namespace {

// sk_sign accepts this application alone, and its hash is part of the signed bytes.
const char* const application = "ssh:";
// The prefix is 20 bytes, so a handle is 60 with the hash. Handles end up in the key files
// ssh-keygen saves, so a changed prefix would make those files useless.
const std::string handlePrefix = "quorvane-keystore-1:";
// How long the owner may take to answer before the key is refused.
const int approvalSeconds = 300;

// Messages go to standard error because ssh-sk-helper uses standard output for its replies to ssh.
void say(const std::string& sentence)
{
    std::fprintf(stderr, "%s\n", sentence.c_str());
    std::fflush(stderr);
}

std::string quoted(const std::string& text)
{
    return "\u201C" + text + "\u201D";
}

// A required option that this library does not know ends the call; others are ignored.
bool optionsAccepted(sk_option** options)
{
    // The array ends with a null pointer, and a null array means no options.
    for (sk_option** at = options; at && *at; ++at) {
        if ((*at)->required) {
            say(std::string("The key store does not support the required option ") + quoted((*at)->name ? (*at)->name : "") + ".");
            return false;
        }
    }
    return true;
}

// The hashes that KEYCHAIN_CERTIFICATES names. A value with any malformed part names nothing.
std::vector<std::string> selectedHashes()
{
    const char* value = std::getenv("KEYCHAIN_CERTIFICATES");
    std::vector<std::string> hashes;
    // An unset, empty or overlong value selects nothing, and so offers no keys without an error.
    if (!value || !*value || std::strlen(value) > 4096)
        return hashes;
    std::string text = value;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Empty parts are malformed too, so a trailing or doubled comma discards the hashes
        // already collected.
        if (!KeyStore::validHash(part))
            return {};
        hashes.push_back(part);
        if (comma == std::string::npos)
            return hashes;
        at = comma + 1;
    }
}

// calloc leaves every pointer null, so a record that was only partly filled can be freed field by
// field. It also suits the caller, who releases it with free.
template <typename T>
T* allocate()
{
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

std::uint8_t* copyBytes(const void* data, size_t size)
{
    // malloc(0) may return null, which the callers would take for lack of memory, so at least one
    // byte is asked for.
    auto* out = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
    if (out && size)
        std::memcpy(out, data, size);
    return out;
}

// Works on a partly built record as well, since free accepts the fields that are still null.
void freeResident(sk_resident_key* key)
{
    if (!key)
        return;
    std::free(key->application);
    std::free(key->key.public_key);
    std::free(key->key.key_handle);
    std::free(key->user_id);
    std::free(key);
}

std::string handleFor(const KeyStore::Key& key)
{
    return handlePrefix + key.hash;
}

// The store hash a handle names, or empty for a handle of any other shape.
std::string hashOfHandle(const std::uint8_t* handle, size_t size)
{
    // The handle is raw bytes without a terminating zero, so the exact size is checked before
    // anything is read.
    if (!handle || size != handlePrefix.size() + 40)
        return {};
    const std::string text(reinterpret_cast<const char*>(handle), size);
    if (text.compare(0, handlePrefix.size(), handlePrefix) != 0)
        return {};
    const std::string hash = text.substr(handlePrefix.size());
    // Only the upper-case form that handleFor writes is accepted, so each key has a single valid
    // handle.
    const bool upperHex = std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    });
    return upperHex ? hash : std::string();
}

// dladdr finds the loaded file that contains sk_api_version, and realpath resolves links, so that
// the relative step to bin starts from where the library really lies. Empty on failure.
std::string thisLibrary()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&sk_api_version), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string();
}

// The program that asks the device owner: beside this library's tree (lib/quorvane/ → bin/), or,
// for tests, the absolute path in QUORVANE_KEY_APPROVAL. Either way its answer decides.
std::string approvalProgram()
{
    if (const char* named = std::getenv("QUORVANE_KEY_APPROVAL"); named && *named)
        return named[0] == '/' ? std::string(named) : std::string();
    const std::string library = thisLibrary();
    const size_t slash = library.rfind('/');
    if (slash == std::string::npos)
        return {};
    // For "/opt/q/lib/quorvane/x.so" this leads to "/opt/q/bin/quorvane-key-approval".
    return library.substr(0, slash) + "/../../bin/quorvane-key-approval";
}

// Only approved lets a signature go on; the other three differ in the sentence the user gets.
enum class Answer { approved, refused, unavailable, broken };

// Starts the approval program with the key's label and reads its one-word answer: only exit
// status 0 together with "approved" approves.
Answer askOwner(const std::string& label, std::string& word)
{
    const std::string program = approvalProgram();
    struct stat st {};
    if (program.empty() || ::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0)
        return Answer::broken;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy made on descriptor 1
    // does not inherit that mark and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return Answer::broken;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program gets an empty input and the pipe as output, which keeps it away from the
    // helper's own channels to ssh.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The label goes in as one argument without a shell, so spaces and quotes in it need no
    // escaping.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(label.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The write end was closed just before this; while the parent held it, read would not see the
    // end of the output after the program exits.
    if (spawned != 0) {
        ::close(out[0]);
        return Answer::broken;
    }

    std::string text;
    timespec start {};
    // The monotonic clock does not jump when the system time is set, so the waiting time stays as
    // intended.
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool timedOut = false;
    for (;;) {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative and still add up: from 10.9 s to 12.1 s is 2000 -
        // 800 = 1200 ms, which leaves 298800 of the 300000.
        const long left = approvalSeconds * 1000L - ((now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L);
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p {out[0], POLLIN, 0};
        // Waits at most one second at a time, then returns to the deadline check above.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, 1000L)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        char buf[64];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the program closed its output, which is the normal end of the answer.
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        // No valid answer is this long, so reading stops; such text matches no known word and
        // gives broken.
        if (text.size() > 64)
            break;
    }
    ::close(out[0]);
    // After a timeout the program is ended by force, so the waitpid below can collect it without
    // waiting for the owner.
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return Answer::refused;
    word = text;
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r'))
        word.pop_back();
    const bool exited = WIFEXITED(status);
    // The untrimmed text is compared, so extra output does not approve, nor does a program that
    // printed the word and then crashed or returned an error.
    if (exited && WEXITSTATUS(status) == 0 && text == "approved\n")
        return Answer::approved;
    if (word == "unavailable")
        return Answer::unavailable;
    // The exit status is not looked at here, as the approval tool returns 1 with these words.
    if (word == "cancelled" || word == "failed")
        return Answer::refused;
    return Answer::broken;
}

// Turns every answer but approved into false and one sentence for the user; broken leaves the
// switch and gets the last one.
bool ownerApproves(const KeyStore::Key& key)
{
    std::string word;
    switch (askOwner(key.label, word)) {
    case Answer::approved:
        return true;
    case Answer::unavailable:
        say("This computer can\u2019t ask its owner for approval here, so the key " + quoted(key.label)
            + ", which needs that approval, was not used.");
        return false;
    case Answer::refused:
        say("The key " + quoted(key.label) + " was not used: its owner did not approve.");
        return false;
    case Answer::broken:
        break;
    }
    say("The key " + quoted(key.label) + " was not used: the owner approval program could not be run.");
    return false;
}

// Highest byte first: 258 is appended as 0, 0, 1, 2.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) uint32_t sk_api_version(void)
{
    return QV_SK_API_VERSION;
}

__attribute__((visibility("default"))) int sk_enroll(uint32_t, const uint8_t*, size_t, const char*, uint8_t,
                                                     const char*, sk_option**, sk_enroll_response** response)
{
    // The caller's pointer is cleared even though the call is refused, so it cannot be mistaken
    // for a record.
    if (response)
        *response = nullptr;
    say("Keys of the key store are made with its own tool, not by ssh-keygen.");
    return QV_SK_ERR_UNSUPPORTED;
}

// Offers the selected keys as resident keys. The owner is not asked, because only public points
// and handles leave the store here.
__attribute__((visibility("default"))) int sk_load_resident_keys(const char*, sk_option** options,
                                                                 sk_resident_key*** keysOut, size_t* countOut)
{
    if (!keysOut || !countOut)
        return QV_SK_ERR_GENERAL;
    *keysOut = nullptr;
    *countOut = 0;
    if (!optionsAccepted(options))
        return QV_SK_ERR_UNSUPPORTED;
    std::vector<KeyStore::Key> keys;
    try {
        KeyStore::Store store(KeyStore::defaultFolder());
        for (const std::string& hash : selectedHashes()) {
            auto key = store.find(hash);
            // A well-formed hash that is not in the store is skipped, since the variable may name
            // identities kept elsewhere.
            if (!key)
                continue;
            // One key can be named twice, by its SHA-1 and its SHA-256 form; find returns the same
            // key for both, so the stored hash tells them apart.
            const bool seen = std::any_of(keys.begin(), keys.end(), [&](const KeyStore::Key& k) { return k.hash == key->hash; });
            if (!seen)
                keys.push_back(std::move(*key));
        }
    } catch (const std::exception& e) {
        // An exception must not pass through a C interface into the helper, so it becomes a
        // message and an error code.
        say(e.what());
        return QV_SK_ERR_GENERAL;
    }
    // The extra entry keeps the size above zero, so that an empty selection still gives a valid
    // list with count 0.
    auto** list = static_cast<sk_resident_key**>(std::calloc(keys.size() + 1, sizeof(sk_resident_key*)));
    if (!list)
        return QV_SK_ERR_GENERAL;
    for (size_t i = 0; i < keys.size(); ++i) {
        sk_resident_key* rk = allocate<sk_resident_key>();
        const std::string handle = handleFor(keys[i]);
        if (rk) {
            rk->alg = QV_SK_ECDSA_P256;
            rk->slot = i;
            rk->application = strdup(application);
            rk->flags = QV_SK_USER_PRESENCE;
            // A bio key is also marked with presence alone; sk_sign decides on the owner check
            // from the stored protection, not from this flag.
            rk->key.flags = QV_SK_USER_PRESENCE;
            rk->key.public_key = copyBytes(keys[i].point.data(), keys[i].point.size());
            rk->key.public_key_len = keys[i].point.size();
            rk->key.key_handle = copyBytes(handle.data(), handle.size());
            rk->key.key_handle_len = handle.size();
        }
        if (!rk || !rk->application || !rk->key.public_key || !rk->key.key_handle) {
            // Frees the unfinished record, then the i complete ones before it, then the list; the
            // caller's outputs are still null and 0.
            freeResident(rk);
            for (size_t k = 0; k < i; ++k)
                freeResident(list[k]);
            std::free(list);
            return QV_SK_ERR_GENERAL;
        }
        list[i] = rk;
    }
    *keysOut = list;
    *countOut = keys.size();
    return QV_SK_OK;
}

__attribute__((visibility("default"))) int sk_sign(uint32_t alg, const uint8_t* data, size_t dataLength,
                                                   const char* app, const uint8_t* keyHandle, size_t keyHandleLength,
                                                   uint8_t flags, const char*, sk_option** options,
                                                   sk_sign_response** response)
{
    if (!response)
        return QV_SK_ERR_GENERAL;
    *response = nullptr;
    if (!optionsAccepted(options))
        return QV_SK_ERR_UNSUPPORTED;
    if (alg != QV_SK_ECDSA_P256) {
        say("The key store holds only ECDSA P-256 keys.");
        return QV_SK_ERR_UNSUPPORTED;
    }
    // Null data is allowed only with length 0, the empty message.
    if (!app || std::strcmp(app, application) != 0 || (!data && dataLength > 0)) {
        say("The key store signs only for the application \u201Cssh:\u201D.");
        return QV_SK_ERR_GENERAL;
    }
    const std::string hash = hashOfHandle(keyHandle, keyHandleLength);
    if (hash.empty()) {
        say("The key handle does not name a key of the key store.");
        return QV_SK_ERR_DEVICE_NOT_FOUND;
    }
    try {
        KeyStore::Store store(KeyStore::defaultFolder());
        const auto key = store.find(hash);
        if (!key) {
            say("The key store has no key " + quoted(hash) + ".");
            return QV_SK_ERR_DEVICE_NOT_FOUND;
        }
        const bool bio = key->protection == KeyStore::Protection::bio;
        // A caller that demands verification is turned down for a key without protection, as no
        // owner check would stand behind the flag.
        if ((flags & QV_SK_USER_VERIFIED) && !bio) {
            say("The key " + quoted(key->label) + " has no owner check to verify.");
            return QV_SK_ERR_UNSUPPORTED;
        }
        // Approval comes before store.sign, so the store is not locked while the owner thinks, and
        // a refusal uses up no counter.
        if (bio && !ownerApproves(*key))
            return QV_SK_ERR_GENERAL;

        // Gives 0x05 for a bio key and 0x01 for the others.
        const std::uint8_t signedFlags = QV_SK_USER_PRESENCE | (bio ? QV_SK_USER_VERIFIED : 0);
        const std::vector<std::uint8_t> appHash = KeyStore::sha256(reinterpret_cast<const std::uint8_t*>(app), std::strlen(app));
        const std::vector<std::uint8_t> messageHash = KeyStore::sha256(data, dataLength);
        // The counter is known only once it has been advanced, so the message is built in this
        // callback: 32 bytes of application hash, 1 of flags, 4 of counter and 32 of data hash, 69
        // in all.
        const KeyStore::Signature signature = store.sign(key->hash, [&](std::uint32_t counter) {
            std::vector<std::uint8_t> covered = appHash;
            covered.push_back(signedFlags);
            putBigEndian(covered, counter);
            covered.insert(covered.end(), messageHash.begin(), messageHash.end());
            return covered;
        });

        sk_sign_response* out = allocate<sk_sign_response>();
        if (!out)
            return QV_SK_ERR_GENERAL;
        // The flags and counter must be the signed ones, because the verifier rebuilds the same 69
        // bytes from them.
        out->flags = signedFlags;
        out->counter = signature.counter;
        out->sig_r = copyBytes(signature.r.data(), signature.r.size());
        out->sig_r_len = signature.r.size();
        out->sig_s = copyBytes(signature.s.data(), signature.s.size());
        out->sig_s_len = signature.s.size();
        // The caller's pointer is set only after this check, so it gets a complete response or
        // null.
        if (!out->sig_r || !out->sig_s) {
            std::free(out->sig_r);
            std::free(out->sig_s);
            std::free(out);
            return QV_SK_ERR_GENERAL;
        }
        *response = out;
        return QV_SK_OK;
    } catch (const std::exception& e) {
        say(e.what());
        return QV_SK_ERR_GENERAL;
    }
}

} // extern "C"
