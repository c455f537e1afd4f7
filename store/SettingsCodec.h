#pragma once

#include <QByteArray>
#include <QString>

// The stored forms of a setting's value in sys_val, shared by the store and the timer helper.
//
// Plain: the value's text. Enciphered: the value's UTF-8 bytes, extended with zero bytes to a
// multiple of 8, enciphered with the program cipher in ECB mode and written as Base64. Rows of
// older versions that are not valid UTF-8 are read as Latin-1.
//
// Thread: stateless; any thread.
class SettingsCodec
{
public:
    // Whether the program cipher can run (the installation's key and pattern are loaded).
    static bool cipherReady();

    // The text to store for `value`. False, and nothing to store, when the value is to be
    // enciphered and the cipher cannot run: a clear text must never pass for an enciphered one.
    static bool encode(const QString &value, bool encrypted, QString *stored);
    // The value a row's bytes hold (read with CAST(value AS BLOB), so nothing was converted);
    // "" for an enciphered value when the cipher cannot run.
    static QString decode(const QByteArray &stored, bool encrypted);

    // The form of enciphered values that version "2" stores kept: the enciphered bytes themselves,
    // the clear bytes extended with zero bytes to a multiple of 8. Empty when the cipher cannot
    // run.
    static QByteArray encipherRaw(const QByteArray &clear);
    static QByteArray decipherRaw(const QByteArray &enciphered);

    // Bytes up to the first zero byte, as text: UTF-8 when valid, else Latin-1.
    static QString textUpToZero(const QByteArray &bytes);
};
