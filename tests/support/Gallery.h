#pragma once

#include <QImage>

class QWidget;

namespace velmora::test
{

// The widget's picture (QWidget::grab) as an image; when VELMORA_GALLERY_DIR is set, also saved
// there as a PNG named after the running test function and data row (and `suffix`, if given).
QImage grabWidget(QWidget *widget, const QString &suffix = QString());
// Saves a picture painted without a widget the same way (nothing when the variable is unset).
void saveToGallery(const QImage &image, const QString &suffix = QString());

} // namespace velmora::test
