/*
 * Turns setting values into their stored form and back. encode() and decode() choose between plain
 * and enciphered; both raw calls meet in cipherBlocks(), which pads, asks cipherReady() and runs
 * the cipher. Deciphering leaves the padding on, and textUpToZero() cuts it off, so a value with a
 * zero byte of its own ends there.
 */
#include "store/SettingsCodec.h"

#include "core/AppConfig.h"
#include "store/CBlowFish.h"

namespace
{

QByteArray paddedToBlock(const QByteArray &bytes)
{
    QByteArray padded = bytes;
    // 13 bytes leave a rest of 5 and gain 3 zeros; 16 bytes, or none, stay as they are.
    const int rest = padded.size() % 8;
    if (rest != 0)
        padded.append(8 - rest, '\0');
    return padded;
}

enum class CipherDirection { Encipher, Decipher };

// Runs the settings cipher over whole blocks; empty when there is nothing to run it over or no
// key is configured.
QByteArray cipherBlocks(const QByteArray &bytes, CipherDirection direction)
{
    QByteArray buffer = paddedToBlock(bytes);
    if (buffer.isEmpty() || !SettingsCodec::cipherReady())
        return QByteArray();
    const QByteArray key = AppConfig::instance().cipherKey();
    CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()),
        static_cast<unsigned long>(key.size()), SBlock(0, 0));
    // data() detaches the buffer from the caller's bytes, so the cipher can write over its own
    // input.
    auto *data = reinterpret_cast<unsigned char *>(buffer.data());
    const auto size = static_cast<unsigned long>(buffer.size());
    if (direction == CipherDirection::Encipher)
        cipher.Encrypt(data, data, size, CBlowFish::ECB);
    else
        cipher.Decrypt(data, data, size, CBlowFish::ECB);
    return buffer;
}

} // namespace

bool SettingsCodec::cipherReady()
{
    return AppConfig::instance().cipherKey().size() == 16 && CBlowFish::hasKeyPattern();
}

QByteArray SettingsCodec::encipherRaw(const QByteArray &clear)
{
    return cipherBlocks(clear, CipherDirection::Encipher);
}

QByteArray SettingsCodec::decipherRaw(const QByteArray &enciphered)
{
    return cipherBlocks(enciphered, CipherDirection::Decipher);
}

QString SettingsCodec::textUpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    if (text.isValidUtf8())
        return QString::fromUtf8(text);
    return QString::fromLatin1(text);
}

bool SettingsCodec::encode(const QString &value, bool encrypted, QString *stored)
{
    // An empty value stays plain even when `encrypted` is set, so it needs no key; null becomes
    // "".
    if (!encrypted || value.isEmpty()) {
        *stored = value.isNull() ? QStringLiteral("") : value;
        return true;
    }
    // Without this check encipherRaw() would return no bytes, and an empty text would be stored as
    // a success.
    if (!cipherReady())
        return false;
    *stored = QString::fromLatin1(encipherRaw(value.toUtf8()).toBase64());
    return true;
}

QString SettingsCodec::decode(const QByteArray &stored, bool encrypted)
{
    if (!encrypted)
        return textUpToZero(stored);
    return textUpToZero(decipherRaw(QByteArray::fromBase64(stored)));
}
