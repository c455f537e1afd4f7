/*
 * Configures a QTextEdit entirely in its constructor, taking font and text colour from the skin
 * and border and scroll bars from a style sheet.
 */
#include "MultiTextEdit.h"

#include "widgets/Font.h"
#include "widgets/SkinStyleText.h"
#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

MultiTextEdit::MultiTextEdit(int fontId, const QString &text, QWidget *parent)
    : QTextEdit(parent)
{
    Font *font = cResourceManager::instance()->GetFont(fontId);
    // Status 0 comes before weight and colour are read, as another user of this shared font may
    // have left it in another status.
    font->setStatus(0);
    font->applyWeight();
    setFont(*font);
    setAutoFillBackground(false);
    WidgetColours::set(this, font->GetColor(), {QPalette::Text});
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(SkinStyleText::read(QStringLiteral(":/channel_scrollbar")) +
        QStringLiteral("QTextEdit{ border: 1px solid gray; background: white }"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}
