// libFuzzer target: bytes from a file the user picks or a peer uploads, measured by the DICOM
// depth scan that runs before dcmtk reads any file. Nothing may crash, overflow, hang or take
// memory beyond its window; and the scan must tell the same of the bytes whichever way they are
// handed to it (an array, a file that seeks, a stream that does not).
//
// ZUVELO_FUZZ_SEEDS=DIR writes real files (as dcmtk writes them, in every syntax and length
// form, a DICOMDIR) and the hostile forms (nests in the data set and the meta group, a deflated
// flood) into DIR to start a corpus from.

#include "client/src/dicom/dicomnesting.h"
#include "tests/support/deepdicom.h"
#include "tests/support/dicomdir.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A stream that cannot seek: values are passed over by reading, as from a socket.
class Stream final : public QIODevice
{
public:
    explicit Stream(const QByteArray &bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *to, qint64 most) override
    {
        const qint64 count = qMin<qint64>(most, m_bytes.size() - m_at);
        if (count <= 0)
            return -1;
        std::memcpy(to, m_bytes.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_at = 0;
};

void save(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

// A structured report as dcmtk writes it: `depth` Content Sequences one in the other.
void writeByDcmtk(const QString &path, E_TransferSyntax syntax, E_EncodingType lengths, int depth)
{
    DcmFileFormat file;
    DcmDataset *set = file.getDataset();
    set->putAndInsertString(DCM_SOPClassUID, UID_ComprehensiveSRStorage);
    set->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.99.88");
    set->putAndInsertString(DCM_Modality, "SR");
    set->putAndInsertString(DCM_PatientID, "49403136526");
    set->putAndInsertString(DCM_PatientName, "Tamm^Mari");
    DcmItem *holder = set;
    for (int level = 0; level < depth; ++level) {
        DcmItem *item = nullptr;
        if (holder->findOrCreateSequenceItem(DCM_ContentSequence, item).bad() || !item)
            return;
        item->putAndInsertString(DCM_TextValue, "sisu");
        holder = item;
    }
    const Uint8 pixels[] = {0, 64, 128, 255};
    set->putAndInsertUint16(DCM_Rows, 2);
    set->putAndInsertUint16(DCM_Columns, 2);
    set->putAndInsertUint8Array(DCM_PixelData, pixels, sizeof pixels);
    file.saveFile(QFile::encodeName(path).constData(), syntax, lengths, EGL_recalcGL, EPD_noChange, 0, 0,
                  EWM_fileformat);
}

void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QList<QPair<const char *, E_TransferSyntax>> syntaxes = {{"explicit", EXS_LittleEndianExplicit},
                                                                   {"implicit", EXS_LittleEndianImplicit},
                                                                   {"big", EXS_BigEndianExplicit},
                                                                   {"deflated", EXS_DeflatedLittleEndianExplicit}};
    for (const auto &syntax : syntaxes) {
        for (const E_EncodingType lengths : {EET_ExplicitLength, EET_UndefinedLength}) {
            const QString name = QStringLiteral("dcmtk-%1-%2").arg(QLatin1String(syntax.first))
                                     .arg(lengths == EET_ExplicitLength ? QStringLiteral("defined") : QStringLiteral("undefined"));
            writeByDcmtk(dir.filePath(name), syntax.second, lengths, 4);
        }
    }
    writeDicomDir(folder, {QStringLiteral("DICOM\\IMG1"), QStringLiteral("DICOM\\IMG2")});

    int n = 0;
    auto shape = [&](DeepDicom::Syntax syntax, bool undefined, DeepDicom::Place place, int depth) {
        DeepDicom::Shape s;
        s.syntax = syntax;
        s.undefinedLengths = undefined;
        s.place = place;
        s.depth = depth;
        s.pixelData = true;
        s.sequenceAfterPixels = true;
        save(dir.filePath(QStringLiteral("form-%1").arg(n++)), DeepDicom::file(s));
        return s;
    };
    for (DeepDicom::Syntax syntax : {DeepDicom::Syntax::ExplicitLittle, DeepDicom::Syntax::ImplicitLittle,
                                     DeepDicom::Syntax::ExplicitBig, DeepDicom::Syntax::Deflated}) {
        for (bool undefined : {true, false}) {
            for (DeepDicom::Place place :
                 {DeepDicom::Place::DataSet, DeepDicom::Place::MetaGroup, DeepDicom::Place::MetaAfterGroupLength})
                shape(syntax, undefined, place, Dicom::MaxNesting + 2);
            shape(syntax, undefined, DeepDicom::Place::DataSet, 3);
        }
    }
    DeepDicom::Shape unknown;
    unknown.unknownVr = true;
    unknown.depth = Dicom::MaxNesting + 2;
    save(dir.filePath(QStringLiteral("unknown-vr")), DeepDicom::file(unknown));
    DeepDicom::Shape encapsulated;
    encapsulated.encapsulated = true;
    encapsulated.depth = 2;
    save(dir.filePath(QStringLiteral("encapsulated")), DeepDicom::file(encapsulated));
    DeepDicom::Shape bare;
    bare.bare = true;
    bare.depth = 5;
    save(dir.filePath(QStringLiteral("bare")), DeepDicom::file(bare));
    save(dir.filePath(QStringLiteral("deflated-small")), DeepDicom::floodedDeflated("49403136526", 1u << 20));
    save(dir.filePath(QStringLiteral("deflated-flood")), DeepDicom::floodedDeflated("49403136526", 80u << 20));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    if (const char *seeds = std::getenv("ZUVELO_FUZZ_SEEDS")) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const int depth = Dicom::nestingDepth(input);
    if (depth < -1 || depth > Dicom::MaxNesting + 1)
        std::abort();
    Stream stream(input);
    if (Dicom::nestingDepth(stream) != depth)
        std::abort();
    return 0;
}
