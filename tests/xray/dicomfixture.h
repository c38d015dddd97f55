#pragma once

// DICOM files made at test time with dcmtk's own tools (dump2dcm, dcmmkdir) or its library,
// never taken from elsewhere.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvrui.h>

namespace {

// Runs one of dcmtk's tools in `folder`; its error output when it fails or is missing.
QString runDcmtk(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return program + QStringLiteral(" did not start (dcmtk is installed by scripts/install-deps)");
    process.waitForFinished(60000);
    const QString output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? QString() : output;
}

// A file from dump2dcm's text form; `options` choose the transfer syntax ("+te", "+ti").
QString dumpToDicom(const QString &folder, const QString &name, const QString &dump, const QString &options = "+te")
{
    const QString dumpPath = QDir(folder).filePath(name + QStringLiteral(".dump"));
    QFile file(dumpPath);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + dumpPath;
    file.write(dump.toLatin1());
    file.close();
    return runDcmtk(QStringLiteral("dump2dcm"), {options, dumpPath, QDir(folder).filePath(name)}, folder);
}

// A CT slice of exactly `size` bytes on the disk (its pixel data fills it up), of a patient and
// a series, in explicit VR little endian.
bool makeCtFile(const QString &path, qint64 size, const QByteArray &patientCode, const QByteArray &series,
                const QByteArray &modality = "CT")
{
    auto write = [&](qint64 pixels) {
        DcmFileFormat file;
        DcmDataset *set = file.getDataset();
        // A fixed instance UID per path keeps the header's size the same in both writes.
        const QByteArray instance = "1.2.826.0.1.3680043.10.99." + QByteArray::number(qHash(path));
        set->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
        set->putAndInsertString(DCM_SOPInstanceUID, instance.constData());
        set->putAndInsertString(DCM_Modality, modality.constData());
        set->putAndInsertString(DCM_PatientName, "Tamm^Mari");
        if (!patientCode.isNull())
            set->putAndInsertString(DCM_PatientID, patientCode.constData());
        set->putAndInsertString(DCM_SeriesInstanceUID, series.constData());
        QByteArray data(int(pixels), '\x55');
        set->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8 *>(data.constData()),
                                    unsigned(data.size()));
        return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
    };
    if (!write(2))
        return false;
    const qint64 fixed = QFileInfo(path).size() - 2;
    return size - fixed >= 2 && (size - fixed) % 2 == 0 && write(size - fixed) && QFileInfo(path).size() == size;
}

} // namespace
