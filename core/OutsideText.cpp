/*
 * Cuts texts to a length and fences off their writing direction before they are shown beside
 * others. Lengths count UTF-16 units, as QString does, so an emoji takes two.
 */
#include "OutsideText.h"

namespace
{

constexpr char16_t kEllipsis = 0x2026;
constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kRightToLeftIsolate = 0x2067;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool opensIsolate(char16_t c)
{
    return c == kLeftToRightIsolate || c == kRightToLeftIsolate || c == kFirstStrongIsolate;
}

} // namespace

namespace OutsideText
{

QString bounded(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    if (length <= 0)
        return QString();
    // One place is kept for the ellipsis: "abcdefgh" with length 5 keeps four characters and gives
    // "abcd…". With length 1 nothing but the ellipsis is left.
    qsizetype keep = length - 1;
    // A high surrogate without its low half would be a broken character.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    QString cut = text.left(keep);
    cut.append(QChar(kEllipsis));
    return cut;
}

QString name(const QString &text)
{
    return bounded(text, NameLength);
}

QString description(const QString &text)
{
    return bounded(text, DescriptionLength);
}

bool hasDirectionMarks(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

QString isolated(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out.append(QChar(kFirstStrongIsolate));
    // Counts the isolates opened inside the text and not yet ended, so it never drops below zero.
    int open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (opensIsolate(u)) {
            ++open;
        } else if (u == kPopDirectionalIsolate) {
            // Without an isolate of its own open, it would end ours.
            if (open == 0)
                continue;
            --open;
        }
        out.append(c);
    }
    // First the ends the text itself owes, then ours. A text with one unclosed isolate therefore
    // gets two ends.
    for (; open > 0; --open)
        out.append(QChar(kPopDirectionalIsolate));
    out.append(QChar(kPopDirectionalIsolate));
    return out;
}

} // namespace OutsideText
