/*
 * Gives rejected form rows their error look; either part of a row may be null, so a label can be
 * marked without a field and a field without a label.
 */
#include "dialogs/FormMarks.h"

#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/cResourceManager.h"

void FormMarks::markLabel(Label *label)
{
    if (!label)
        return;
    Font *font = cResourceManager::instance()->GetFont(ErrorFont);
    label->setFont(font);
    label->setColor(font->GetColor());
}

void FormMarks::markRow(Label *label, LineEdit *field, bool focus)
{
    markLabel(label);
    if (!field)
        return;
    field->isErrorText(true);
    if (focus) {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
    }
}
