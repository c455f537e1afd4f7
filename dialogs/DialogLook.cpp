/*
 * Gives dialog labels their skin font and caption behaviour and fills placeholders in translated
 * texts. setSkinFont() notes the id on the widget itself, where skinFont() reads it back, so no
 * table of labels is needed.
 */
#include "dialogs/DialogLook.h"

#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/cResourceManager.h"

#include <QVariant>

namespace
{

const char *const kProperty = "skinFont";

} // namespace

void DialogLook::setSkinFont(Label *label, int fontId)
{
    if (!label)
        return;
    if (Font *font = cResourceManager::instance()->GetFont(fontId))
        label->setFont(font);
    // The id is noted even when the skin has no such font and the label keeps its old one.
    label->setProperty(kProperty, fontId);
}

int DialogLook::skinFont(const QWidget *widget)
{
    const QVariant value = widget ? widget->property(kProperty) : QVariant();
    return value.isValid() ? value.toInt() : -1;
}

void DialogLook::captionFor(Label *label, QWidget *control)
{
    label->setFocusProxy(control);
    control->setAccessibleName(label->text());
    QObject::connect(
        label, &Label::clicked, control, [control] { control->setFocus(Qt::MouseFocusReason); });
}

QString DialogLook::filled(const QString &text, const QString &value)
{
    if (!text.contains(QLatin1String("%1")))
        return text;
    return text.arg(value);
}
