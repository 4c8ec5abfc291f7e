#pragma once

// The calls and records through which OpenSSH's ssh-sk-helper drives an external security-key
// library (its middleware interface, major version 10). Written from OpenSSH's description of
// that interface; the field order and types are what the helper expects in memory.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QV_SK_API_VERSION = 0x000a0000,

    // Flags of a key and of a signature.
    QV_SK_USER_PRESENCE = 0x01,
    QV_SK_USER_VERIFIED = 0x04,
    QV_SK_RESIDENT = 0x20,

    // Algorithms.
    QV_SK_ECDSA_P256 = 0x00,
    QV_SK_ED25519 = 0x01,

    // Results.
    QV_SK_OK = 0,
    QV_SK_ERR_GENERAL = -1,
    QV_SK_ERR_UNSUPPORTED = -2,
    QV_SK_ERR_PIN_REQUIRED = -3,
    QV_SK_ERR_DEVICE_NOT_FOUND = -4,
};

struct sk_enroll_response {
    uint8_t flags;
    uint8_t* public_key;
    size_t public_key_len;
    uint8_t* key_handle;
    size_t key_handle_len;
    uint8_t* signature;
    size_t signature_len;
    uint8_t* attestation_cert;
    size_t attestation_cert_len;
    uint8_t* authdata;
    size_t authdata_len;
};

struct sk_sign_response {
    uint8_t flags;
    uint32_t counter;
    uint8_t* sig_r;
    size_t sig_r_len;
    uint8_t* sig_s;
    size_t sig_s_len;
};

struct sk_resident_key {
    uint32_t alg;
    size_t slot;
    char* application;
    struct sk_enroll_response key;
    uint8_t flags;
    uint8_t* user_id;
    size_t user_id_len;
};

// A named setting the caller passes; one marked required must be understood or the call fails.
struct sk_option {
    char* name;
    char* value;
    uint8_t required;
};

// Every buffer handed back is the library's malloc(); the caller frees it.
uint32_t sk_api_version(void);
int sk_enroll(uint32_t alg, const uint8_t* challenge, size_t challenge_len, const char* application, uint8_t flags,
              const char* pin, struct sk_option** options, struct sk_enroll_response** enroll_response);
int sk_sign(uint32_t alg, const uint8_t* data, size_t data_len, const char* application, const uint8_t* key_handle,
            size_t key_handle_len, uint8_t flags, const char* pin, struct sk_option** options,
            struct sk_sign_response** sign_response);
int sk_load_resident_keys(const char* pin, struct sk_option** options, struct sk_resident_key*** resident_keys,
                          size_t* resident_key_count);

#ifdef __cplusplus
}
#endif
