#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// This computer's stand-in for a hardware key store: P-256 keys held by label in a private folder
// of the user's data home. A key is a file that programs of the same user can read; nothing here
// locks it in hardware. Plain C++ and libcrypto, so the ssh security-key library can use it too.
namespace KeyStore {

// A failure with a finished sentence.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Protection { bio, none };
std::optional<Protection> protectionFromWord(const std::string& word);
std::string word(Protection protection);

struct Key {
    std::string hash;                 // 40 upper-case hex digits: SHA-1 of the public point
    std::string label;
    Protection protection = Protection::none;
    std::vector<std::uint8_t> point;  // 65 bytes, uncompressed P-256
};

struct Signature {
    std::vector<std::uint8_t> r;
    std::vector<std::uint8_t> s;
    std::uint32_t counter = 0;
};

// The folder for this user: $XDG_DATA_HOME (when absolute), else $HOME/.local/share, then
// "quorvane/keys". Empty when neither gives an absolute path.
std::string defaultFolder();

// A label the store takes: 1 to 128 bytes of UTF-8 without control characters, not starting
// or ending with a space.
bool validLabel(const std::string& label);

// A hash of either form the identity list gives: 40 hex digits (the key's SHA-1 name) or 64
// (SHA-256 of its point). Either case.
bool validHash(const std::string& hash);

class Store {
public:
    explicit Store(std::string folder);

    const std::string& folder() const { return folder_; }

    // Every key, ordered by label then hash. Throws when the folder or a key file is not
    // private (another owner, group or other bits, a symbolic link) or cannot be read.
    // A missing folder holds no keys.
    std::vector<Key> list() const;

    // The key with this hash of either form, or none.
    std::optional<Key> find(const std::string& hash) const;

    // Makes a new key with `label`. Refuses a label that a key already has.
    Key create(const std::string& label, Protection protection);

    // Signs with the key (ECDSA over SHA-256) what `build` gives for the key's next counter.
    // The counter is advanced under the store's lock first, so every signature, from any process
    // or thread, has its own; the result carries it.
    template <typename Build>
    Signature sign(const std::string& hash, Build build)
    {
        const std::uint32_t counter = advanceCounter(hash);
        const std::vector<std::uint8_t> message = build(counter);
        Signature out = signBytes(hash, message);
        out.counter = counter;
        return out;
    }

    // The counter after one more signature; safe between processes and threads.
    std::uint32_t advanceCounter(const std::string& hash);
    std::uint32_t counter(const std::string& hash) const;

private:
    Signature signBytes(const std::string& hash, const std::vector<std::uint8_t>& message) const;
    void ensureFolder() const;
    std::string path(const std::string& name) const;

    std::string folder_;
};

std::vector<std::uint8_t> sha256(const std::uint8_t* data, std::size_t size);
std::string upperHex(const std::vector<std::uint8_t>& bytes);

} // namespace KeyStore
