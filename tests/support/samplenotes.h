#pragma once

// The patient notes of a large answer, as the typed-JSON benchmark sends them and the golden
// JSON test pins them: one shape, so the test holds every kind of value the benchmark writes.

#include "data/core/blob.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace SampleNotes {

// Note `i`, its text `length` letters after the caption.
inline Data::Blob note(int i, int length)
{
    Data::Blob blob(QByteArray("note-") + QByteArray::number(i), QByteArrayLiteral("txt"),
                    QStringLiteral("Patsiendi märkus %1: ").arg(i) + QString(length, QLatin1Char('a' + i % 26)));
    blob.setId(i);
    blob.setDataId(i * 7);
    blob.setTitle(QStringLiteral("Märkmed %1").arg(i));
    blob.setCreatedDateTime(QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime(9, i % 60)));
    blob.setSMapValue(QStringLiteral("visit"), QString::number(i));
    return blob;
}

} // namespace SampleNotes
