#pragma once

// A DICOMDIR listing files below a folder as image records, written by dcmtk's library as a
// medium's index is (its tool dcmmkdir reads every file it lists, so it cannot list a file that
// ends a reader).

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

inline bool writeDicomDir(const QString &folder, const QStringList &fileIds)
{
    DcmFileFormat file;
    DcmDataset *data = file.getDataset();
    data->putAndInsertString(DCM_MediaStorageSOPClassUID, UID_MediaStorageDirectoryStorage);
    auto *records = new DcmSequenceOfItems(DCM_DirectoryRecordSequence);
    for (const QString &id : fileIds) {
        auto *item = new DcmItem();
        item->putAndInsertString(DCM_DirectoryRecordType, "IMAGE");
        item->putAndInsertString(DCM_ReferencedFileID, id.toLatin1().constData());
        records->insert(item);
    }
    data->insert(records);
    file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPClassUID, UID_MediaStorageDirectoryStorage);
    return file.saveFile(OFFilename(QFile::encodeName(QDir(folder).filePath(QStringLiteral("DICOMDIR"))).constData()),
                         EXS_LittleEndianExplicit)
        .good();
}
