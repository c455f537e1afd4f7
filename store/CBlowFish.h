#pragma once

#include <QtGlobal>

// One 64-bit cipher block as two 32-bit halves, the left half first. In byte buffers each half is
// stored most significant byte first, which is the usual big-endian Blowfish block.
struct SBlock {
    SBlock(quint32 left = 0, quint32 right = 0)
        : m_uil(left)
        , m_uir(right)
    {
    }

    bool operator==(const SBlock &other) const
    {
        return m_uil == other.m_uil && m_uir == other.m_uir;
    }
    bool operator!=(const SBlock &other) const { return !(*this == other); }

    quint32 m_uil;
    quint32 m_uir;
};

// The program's one symmetric cipher: Blowfish with 16 rounds whose key bytes are first XORed
// alternately with the installation's two-byte key pattern. Buffer operations in ECB, CBC and CFB.
//
// Threads: an object belongs to the thread that built it (users build one for each job on
// their own stack). The key pattern is process-wide: the configuration loader sets it once at
// start-up and every constructor, on any thread, reads it atomically.
//
// Using the cipher before the key pattern is configured, or with an empty key, is a programming
// error: it is logged and every operation leaves its output untouched.
class CBlowFish
{
public:
    enum Mode { ECB = 0, CBC = 1, CFB = 2 };

    CBlowFish(const unsigned char *key, unsigned long length, const SBlock &chain = SBlock(0, 0));

    // The plain Blowfish block transformation, in place.
    void Encrypt(SBlock &block) const;
    void Decrypt(SBlock &block) const;

    // n bytes from in to out; n must be a non-zero multiple of 8, otherwise out is left as it
    // is. in and out may be the same buffer. Any mode other than CBC and CFB works as ECB.
    void Encrypt(
        const unsigned char *in, unsigned char *out, unsigned long n, int mode = ECB) const;
    void Decrypt(
        const unsigned char *in, unsigned char *out, unsigned long n, int mode = ECB) const;

    // False when the object was built without a configured pattern or without key bytes.
    bool isUsable() const { return m_usable; }

    // The process-wide key pattern (first byte XORs key bytes 0, 2, 4 ..., second byte 1, 3, ...).
    static void setKeyPattern(unsigned char first, unsigned char second);
    static bool hasKeyPattern();
    // Forgets the pattern again; meant for tests that check the unconfigured state.
    static void clearKeyPattern();

    static const quint32 scm_auiInitP[18];
    static const quint32 scm_auiInitS[4][256];

private:
    quint32 round(quint32 x) const;
    void encryptBlock(SBlock &block) const;
    void decryptBlock(SBlock &block) const;
    bool checkUsable(const char *operation) const;

    SBlock m_initialChain;
    SBlock m_chain;
    quint32 m_p[18];
    quint32 m_s[4][256];
    bool m_usable = false;
};
