// The identity tool of the key store, answering the two commands the key Parts of the launcher
// give the system's identity tool:
//   list-ctk-identities
//   create-ctk-identity -l LABEL -k p-256-ne -t bio|none
// A list row is the key kind, the identity hash, the protection and the label, separated by
// white space.

#include "KeyStore.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

int usage()
{
    std::fputs("usage: list-ctk-identities\n"
               "       create-ctk-identity -l LABEL -k p-256-ne -t bio|none\n",
               stderr);
    return 64;
}

const char* const kind = "p-256-ne";

int list(KeyStore::Store& store)
{
    for (const KeyStore::Key& key : store.list())
        std::printf("%s  %s  %s  %s\n", kind, key.hash.c_str(), KeyStore::word(key.protection).c_str(),
                    key.label.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int create(KeyStore::Store& store, int argc, char** argv)
{
    std::map<std::string, std::string> given;
    for (int i = 2; i < argc; i += 2) {
        const std::string flag = argv[i];
        if ((flag != "-l" && flag != "-k" && flag != "-t") || i + 1 >= argc || given.count(flag))
            return usage();
        given[flag] = argv[i + 1];
    }
    if (given.size() != 3)
        return usage();
    if (given["-k"] != kind) {
        std::fprintf(stderr, "Only keys of kind %s can be made here.\n", kind);
        return 1;
    }
    const auto protection = KeyStore::protectionFromWord(given["-t"]);
    if (!protection) {
        std::fputs("The protection must be bio or none.\n", stderr);
        return 1;
    }
    const KeyStore::Key key = store.create(given["-l"], *protection);
    std::printf("%s  %s  %s  %s\n", kind, key.hash.c_str(), KeyStore::word(key.protection).c_str(),
                key.label.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    try {
        KeyStore::Store store(KeyStore::defaultFolder());
        if (command == "list-ctk-identities")
            return argc == 2 ? list(store) : usage();
        if (command == "create-ctk-identity")
            return create(store, argc, argv);
    } catch (const KeyStore::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return usage();
}
