#pragma once

// DICOM files for tests, made by dcmtk's tools from ordinary pictures.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A DICOM file made from the picture by img2dcm, with dcmodify's changes applied; empty when
// the tools are missing.
inline QByteArray makeDicom(const QImage &picture, const QStringList &modifications = {})
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("in.bmp"));
    const QString dcm = dir.filePath(QStringLiteral("out.dcm"));
    if (!picture.save(bmp, "BMP"))
        return {};
    if (QProcess::execute(QStringLiteral("img2dcm"), {QStringLiteral("-i"), QStringLiteral("BMP"), bmp, dcm}) != 0)
        return {};
    if (!modifications.isEmpty()) {
        QStringList arguments{QStringLiteral("-nb")};
        for (const QString &change : modifications)
            arguments << QStringLiteral("-i") << change;
        if (QProcess::execute(QStringLiteral("dcmodify"), arguments << dcm) != 0)
            return {};
    }
    QFile file(dcm);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

