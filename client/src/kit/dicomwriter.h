#pragma once

#include <QByteArray>

// Writes a text value into the first data element of a DICOM Part 10 file held in memory that
// has the tag (group, element) and the value representation vr, in explicit VR little endian
// with a 16-bit length. The elements are walked from byte 132, so bytes inside another value
// (pixel data above all) are never taken for an element. A value of odd length is padded with
// a blank. The buffer is left as it was when no such element is found, when the element is empty
// (length 0), when the element has a 32-bit length, or when the value does not fit in 16 bits.
void setDicomValue(quint16 group, quint16 element, const char *vr, QByteArray &data, const QByteArray &value);
