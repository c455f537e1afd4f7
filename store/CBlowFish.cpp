/*
 * Derives the cipher's working tables from a key and runs single blocks or whole buffers through
 * them. The constructor needs the process-wide pattern to be set beforehand, and marks the object
 * usable only after the full key schedule. Public calls check that mark, then go through
 * encryptBlock or decryptBlock. Buffer calls start from a copy of the stored chain block, so no
 * call changes the object.
 */
#include "store/CBlowFish.h"

#include "core/LogCategories.h"

#include <QtDebug>
#include <atomic>
#include <cstring>

namespace
{

// Both pattern bytes and a "configured" flag in one word, so a reader on another thread never
// sees half of a pattern.
constexpr quint32 kPatternSet = 0x10000u;
std::atomic<quint32> g_keyPattern {0};

// Blowfish reads at most 56 key bytes; longer keys are cut.
constexpr unsigned long kMaxKeyBytes = 56;

SBlock readBlock(const unsigned char *p)
{
    // The casts come before the shifts because a plain byte promotes to signed int, where a top
    // bit shifted by 24 would land in the sign. Bytes 01 02 03 04 give 0x01020304.
    return SBlock((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3],
        (quint32(p[4]) << 24) | (quint32(p[5]) << 16) | (quint32(p[6]) << 8) | p[7]);
}

void writeBlock(const SBlock &b, unsigned char *p)
{
    p[0] = uchar(b.m_uil >> 24);
    p[1] = uchar(b.m_uil >> 16);
    p[2] = uchar(b.m_uil >> 8);
    p[3] = uchar(b.m_uil);
    p[4] = uchar(b.m_uir >> 24);
    p[5] = uchar(b.m_uir >> 16);
    p[6] = uchar(b.m_uir >> 8);
    p[7] = uchar(b.m_uir);
}

SBlock operator^(const SBlock &a, const SBlock &b)
{
    return SBlock(a.m_uil ^ b.m_uil, a.m_uir ^ b.m_uir);
}

bool validLength(const unsigned char *in, const unsigned char *out, unsigned long n)
{
    // There is no padding here: 12 bytes are refused because 12 % 8 is 4, so callers bring whole
    // blocks.
    return in && out && n != 0 && n % 8 == 0;
}

} // namespace

void CBlowFish::setKeyPattern(unsigned char first, unsigned char second)
{
    // The flag sits above both bytes, so even the pattern 0, 0 counts as configured. First 0x12
    // and second 0x34 store 0x11234.
    g_keyPattern.store(kPatternSet | (quint32(first) << 8) | second);
}

bool CBlowFish::hasKeyPattern()
{
    return g_keyPattern.load() & kPatternSet;
}

void CBlowFish::clearKeyPattern()
{
    g_keyPattern.store(0);
}

CBlowFish::CBlowFish(const unsigned char *key, unsigned long length, const SBlock &chain)
    : m_initialChain(chain)
    , m_chain(chain)
{
    std::memcpy(m_p, scm_auiInitP, sizeof m_p);
    std::memcpy(m_s, scm_auiInitS, sizeof m_s);

    // Loaded once, so the flag tested and the bytes used below come from the same store.
    const quint32 pattern = g_keyPattern.load();
    if (!(pattern & kPatternSet)) {
        qCWarning(
            lcStore, "CBlowFish: the key pattern is not configured; the cipher stays unusable");
        return;
    }
    if (!key || length == 0) {
        qCWarning(lcStore, "CBlowFish: no key bytes; the cipher stays unusable");
        return;
    }

    const unsigned long used = qMin(length, kMaxKeyBytes);
    unsigned char work[kMaxKeyBytes];
    std::memcpy(work, key, used);
    const unsigned char patternBytes[2] = {uchar(pattern >> 8), uchar(pattern)};
    for (unsigned long i = 0; i < used; ++i)
        work[i] ^= patternBytes[i % 2];

    unsigned long k = 0;
    // Key bytes repeat until all 18 words (72 bytes) are covered, so even a 56-byte key wraps. A
    // three-byte key a, b, c gives abca, then bcab.
    for (quint32 &p : m_p) {
        quint32 data = 0;
        for (int b = 0; b < 4; ++b) {
            data = (data << 8) | work[k];
            k = (k + 1) % used;
        }
        p ^= data;
    }

    // Each result replaces table entries that the next encryption already uses, so the order is
    // fixed. encryptBlock is called directly because the checked Encrypt would still refuse.
    SBlock block(0, 0);
    for (int i = 0; i < 18; i += 2) {
        encryptBlock(block);
        m_p[i] = block.m_uil;
        m_p[i + 1] = block.m_uir;
    }
    for (auto &box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            encryptBlock(block);
            box[i] = block.m_uil;
            box[i + 1] = block.m_uir;
        }
    }
    std::memset(work, 0, sizeof work);
    m_usable = true;
}

quint32 CBlowFish::round(quint32 x) const
{
    // The additions wrap modulo 2^32, and the order add, XOR, add matters.
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) +
        m_s[3][x & 0xFF];
}

void CBlowFish::Encrypt(SBlock &block) const
{
    if (checkUsable("Encrypt"))
        encryptBlock(block);
}

void CBlowFish::Decrypt(SBlock &block) const
{
    if (checkUsable("Decrypt"))
        decryptBlock(block);
}

void CBlowFish::encryptBlock(SBlock &block) const
{
    quint32 l = block.m_uil;
    quint32 r = block.m_uir;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= round(l);
        std::swap(l, r);
    }
    // Undoes the swap of the last round, so that the final two subkeys meet the right halves.
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    block.m_uil = l;
    block.m_uir = r;
}

void CBlowFish::decryptBlock(SBlock &block) const
{
    quint32 l = block.m_uil;
    quint32 r = block.m_uir;
    // Same steps as encryption with the subkeys in reverse: 17 down to 2 here, then 1 and 0 after
    // the loop.
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= round(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    block.m_uil = l;
    block.m_uir = r;
}

bool CBlowFish::checkUsable(const char *operation) const
{
    if (m_usable)
        return true;
    qCWarning(lcStore,
        "CBlowFish::%s on an unusable cipher (no key pattern or no key); output unchanged",
        operation);
    return false;
}

void CBlowFish::Encrypt(
    const unsigned char *in, unsigned char *out, unsigned long n, int mode) const
{
    if (!checkUsable("Encrypt") || !validLength(in, out, n))
        return;
    // Every call restarts from the stored chain, so in CBC or CFB a message split over two calls
    // differs from one written whole.
    SBlock chain = m_chain;
    for (unsigned long pos = 0; pos < n; pos += 8) {
        SBlock block = readBlock(in + pos);
        switch (mode) {
        case CBC:
            block = block ^ chain;
            encryptBlock(block);
            chain = block;
            break;
        case CFB:
            encryptBlock(chain);
            block = block ^ chain;
            chain = block;
            break;
        default:
            encryptBlock(block);
            break;
        }
        writeBlock(block, out + pos);
    }
}

void CBlowFish::Decrypt(
    const unsigned char *in, unsigned char *out, unsigned long n, int mode) const
{
    if (!checkUsable("Decrypt") || !validLength(in, out, n))
        return;
    SBlock chain = m_chain;
    for (unsigned long pos = 0; pos < n; pos += 8) {
        // Kept apart from the result because the next block chains on the ciphertext, which
        // writeBlock overwrites when in and out are the same buffer.
        const SBlock cipher = readBlock(in + pos);
        SBlock block = cipher;
        switch (mode) {
        case CBC:
            decryptBlock(block);
            block = block ^ chain;
            chain = cipher;
            break;
        // CFB runs the cipher forwards in both directions: the encrypted chain is a mask, and
        // XORing it again removes it.
        case CFB: {
            SBlock stream = chain;
            encryptBlock(stream);
            block = cipher ^ stream;
            chain = cipher;
            break;
        }
        default:
            decryptBlock(block);
            break;
        }
        writeBlock(block, out + pos);
    }
}
