#pragma once

#include <QFontMetrics>
#include <QString>

// Cutting and drawing texts from outside (names, titles) in the room a row or a page gives them:
// a text that does not fit ends in "…", the work never grows with the text's length (only the
// characters the room could show are measured), and with outside() the drawn text cannot
// reorder what stands beside it (see core/OutsideText.h).
//
// Thread: GUI thread (font metrics).
namespace ElidedText
{

// `text` as it fits `width` pixels in `metrics`: whole, or cut with "…" at the end (or where
// `mode` puts it). A negative width counts as none.
QString cut(const QString &text, const QFontMetrics &metrics, int width,
    Qt::TextElideMode mode = Qt::ElideRight);
// Whether cut() would shorten `text`.
bool isCut(const QString &text, const QFontMetrics &metrics, int width);
// cut(), isolated from its neighbours: for an outside text drawn in one line with others or
// beside them.
QString outside(const QString &text, const QFontMetrics &metrics, int width,
    Qt::TextElideMode mode = Qt::ElideRight);

} // namespace ElidedText
