#pragma once

#include <QIcon>
#include <QString>

namespace Ui {
class PicturesDialog;
}

// The viewer's tool icons, drawn at start rather than shipped as files: "rotate_right_32x32",
// "zoom_in_32x32" and the other names of the dialog's buttons. An unknown name gives an empty icon.
QIcon pictureIcon(const QString &name);
void applyPictureIcons(Ui::PicturesDialog &ui);
