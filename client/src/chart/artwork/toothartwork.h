#pragma once

// The chart's own artwork, drawn by program so that it can be regenerated and checked: the tooth
// document of the renderer and the small pictures of the menus and cursors.

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace ToothArtwork {

// The whole SVG document, byte for byte as committed under svg/teeth_optimized.svg.
QByteArray svgDocument();

// The names of the pictures (without ".png") written under images/.
QStringList pictureNames();
// One picture by its name; a null image for a name not in the list.
QImage picture(const QString &name);

// The image names of the demo catalogue's actions; each has a menu icon "toothmenu_<name>_16x16".
QStringList menuImageNames();

// The pictures of the occlusion chart written as JPEG under images/: the three parts of the face
// in profile ("head_1" to "head_3", 40 pixels high each) and both arches ("orto_teeth").
QStringList photoNames();
QImage photo(const QString &name);
// The JPEG file of a picture, byte for byte as committed; empty for a name not in the list.
QByteArray photoBytes(const QString &name);

// The detailed pictures of the endodontic chart (360 x 489, JPEG under images/detailedTooth/):
// one per tooth type of the stand-in's demo data, named as its toothTypes.imageName.
QStringList detailedToothNames();
QImage detailedTooth(const QString &name);
QByteArray detailedToothBytes(const QString &name);

} // namespace ToothArtwork
