#pragma once

// A referral as consolidated CDA documents are written (data/consolidated_referral.xml): the
// patient role holds, besides the patient's own address and telecoms, the provider
// organisation's and the guardian's.

#include <QByteArray>
#include <QFile>
#include <QtTest>

inline QByteArray consolidatedReferral()
{
    QFile file(QFINDTESTDATA("data/consolidated_referral.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document with one piece of it replaced; null when the piece is not there.
inline QByteArray consolidatedReferralWith(const QByteArray &piece, const QByteArray &replacement)
{
    QByteArray xml = consolidatedReferral();
    return xml.contains(piece) ? xml.replace(piece, replacement) : QByteArray();
}
