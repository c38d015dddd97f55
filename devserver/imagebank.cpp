/*
 * Answers the request for a patient's viewer address and runs the upload sessions of 3D studies.
 * An upload goes through createSession, storeChunk for each piece, submitToPacs for each file and
 * then completeSession, or abortSession at a point before that; its state lives in the bank's
 * uploads map under the session id. On submission dicomPatientIdOf() reads the patient's code out
 * of the assembled file, and the file is taken only if that code is the one stored for the study's
 * patient. Both handlers share the one bank object that of() finds or makes.
 */
#include "devserver/imagebank.h"

#include "client/src/dicom/dicomnesting.h"
#include "data/core/personalcode.h"
#include "data/stream/requesttype.h"
#include "devserver/patients.h"
#include "devserver/server.h"

#include <QUrl>
#include <QUuid>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/oflog/oflog.h>

namespace {

// The limit is for one chunk, and a chunk of exactly this size is still taken; a file made of
// several chunks may be larger.
const int MaxChunk = 1048576;

} // namespace

// A DICOM file has a preamble of 128 bytes and then the letters DICM, so 132 bytes is the least
// that can be tested. The checks on size, mark and nesting come before dcmtk sees the data.
QByteArray dicomPatientIdOf(const QByteArray &data)
{
    // dcmtk recurses once per level of nesting: a file nested past the limit carries no code.
    if (data.size() < 132 || data.mid(128, 4) != "DICM" || !Dicom::nestsWithinLimit(data))
        return QByteArray();
    // The read stops before the pixel data on purpose: dcmtk's warning about it is noise. A PACS
    // reads an element stored as UN by its dictionary VR.
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    dcmEnableUnknownVRConversion.set(OFTrue);
    DcmFileFormat file;
    DcmInputBufferStream stream;
    stream.setBuffer(data.constData(), offile_off_t(data.size()));
    // The buffer holds the whole file. Marking the end of the stream tells dcmtk that no more data
    // will follow, so a file cut short ends the read instead of leaving it waiting for more.
    stream.setEos();
    file.transferInit();
    const OFCondition status = file.readUntilTag(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength, DCM_PixelData);
    file.transferEnd();
    OFString value;
    if (status.bad() || file.getDataset()->findAndGetOFString(DCM_PatientID, value).bad())
        return QByteArray();
    // DICOM pads values to an even length, so a code of 11 characters takes 12 bytes; untrimmed,
    // it would not equal the stored code.
    return QByteArray(value.c_str(), int(value.length())).trimmed();
}

namespace {

// A file name of the upload: a plain name, never a path.
bool plainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

NationalImageBank::NationalImageBank(DevServer &server) : QObject(&server)
{
    // The name must be the one that of() searches for; otherwise each call would make another bank
    // with its own accounts and uploads.
    setObjectName(QStringLiteral("nationalImageBank"));
    accounts.insert(1, QStringLiteral("PP1001"));
}

NationalImageBank *NationalImageBank::of(DevServer &server)
{
    if (auto *existing = server.findChild<NationalImageBank *>(QStringLiteral("nationalImageBank"), Qt::FindDirectChildrenOnly))
        return existing;
    return new NationalImageBank(server);
}

NationalImageBank::Answer NationalImageBank::address(uint clinicId, const QString &personalCode) const
{
    const QString account = accounts.value(clinicId);
    if (account.isEmpty())
        return {false, QStringLiteral("Image bank login failed: unknown user or wrong password")};
    if (!Data::isValidPersonalCode(personalCode))
        return {false, QStringLiteral("No pictures found for the patient")};
    // Both places are filled by one arg() call. With two calls in a row, an account containing a
    // slash, encoded as "%2F", would offer its "%2" as the place for the personal code.
    return {true, viewer.arg(QString::fromLatin1(QUrl::toPercentEncoding(account)),
                             QString::fromLatin1(QUrl::toPercentEncoding(personalCode)))};
}

void installImageBank(DevServer &server)
{
    DevServer *self = &server;
    NationalImageBank *bank = NationalImageBank::of(server);
    server.setHandler(Data::HTTPType, [self, bank](ServerSession *session, const Data::Request &request) {
        if (request.parameter(QStringLiteral("type")).toString() != QLatin1String("pildipank")) {
            Data::Response response = answerTo(request, Data::StatusFailed);
            response.setData(QStringLiteral("Unknown address type"));
            self->answer(session, response);
            return;
        }
        const NationalImageBank::Answer answer = bank->address(request.parameter(QStringLiteral("clinicId")).toUInt(),
                                                       request.parameter(QStringLiteral("ssid")).toString());
        Data::Response response = answerTo(request, answer.ok ? Data::StatusSuccess : Data::StatusFailed);
        response.setData(answer.text);
        self->answer(session, response);
    }, DevServer::Access::reads());
}

void installImageBankUploads(DevServer &server)
{
    DevServer *self = &server;
    NationalImageBank *bank = NationalImageBank::of(server);
    server.setHandler(Data::Dicom3DSubmission, [self, bank](ServerSession *session, const Data::Request &request) {
        const QString task = request.parameter(QStringLiteral("task")).toString();
        const QString sessionId = request.parameter(QStringLiteral("sessionId")).toString();
        const QString fileName = request.parameter(QStringLiteral("fileName")).toString();
        const QByteArray data = request.parameter(QStringLiteral("data")).toByteArray();
        // The task is noted before any check, so refused and held tasks are in the list too. A
        // chunk of 500 bytes is noted as "storeChunk 500".
        bank->tasks << (task == QLatin1String("storeChunk") ? task + QLatin1Char(' ') + QString::number(data.size()) : task);
        // A held task gets no answer and changes no upload; it leaves only its entry in the task
        // list.
        if (bank->heldTasks.contains(task))
            return;
        auto fail = [&](const QString &error) { self->answer(session, refusal(request, error)); };
        if (bank->failingTasks.contains(task))
            return fail(QStringLiteral("The image bank refused the request"));
        Data::Response response = answerTo(request);
        if (task == QLatin1String("createSession")) {
            const QString prefix = request.parameter(QStringLiteral("accPrefix")).toString();
            bool known = false;
            // The prefix is compared with the first four characters of each account: "PP10" fits
            // the account "PP1001", while "PP1" and "PP1001" itself do not. An empty prefix fits
            // none.
            for (const QString &account : qAsConst(bank->accounts))
                known = known || (!prefix.isEmpty() && account.left(4) == prefix);
            if (!known)
                return fail(QStringLiteral("Image bank login failed: unknown user or wrong password"));
            const Data::Patient patient =
                storedPatient(*self->store(), request.parameter(QStringLiteral("patientId")).toUInt());
            if (patient.id() == 0)
                return fail(QStringLiteral("Unknown patient"));
            NationalImageBank::Upload upload;
            upload.study = request.parameters();
            upload.study.remove(QStringLiteral("task"));
            // The code comes from the stored patient, not from the request; submitToPacs later
            // compares each file with it.
            upload.patientCode = patient.patientCode();
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            bank->uploads.insert(id, upload);
            response.setParameter(QStringLiteral("sessionId"), id);
            return self->answer(session, response);
        }
        auto upload = bank->uploads.find(sessionId);
        // A session that was completed or aborted is answered like one that never existed, so no
        // later task can alter it.
        if (upload == bank->uploads.end() || upload->state != QLatin1String("open"))
            return fail(QStringLiteral("Unknown session"));
        if (task == QLatin1String("storeChunk")) {
            if (!plainName(fileName) || data.isEmpty() || data.size() > MaxChunk || upload->submitted.contains(fileName))
                return fail(QStringLiteral("Bad chunk"));
            // Chunks carry no position and are joined in order of arrival, so the client must send
            // them in sequence. The first chunk creates the file's entry. Files already submitted
            // are refused above, because their bytes would otherwise change after the patient
            // check.
            upload->files[fileName].append(data);
        } else if (task == QLatin1String("submitToPacs")) {
            if (!upload->files.contains(fileName))
                return fail(QStringLiteral("No such file"));
            // The bank files a study under the code its data carry: another patient's is refused.
            const QByteArray code = dicomPatientIdOf(upload->files.value(fileName));
            // An empty code is refused on its own account: if the stored patient has no code
            // either, the two would compare equal and a file that is no DICOM would pass.
            if (code.isEmpty() || code != upload->patientCode)
                return fail(QStringLiteral("The file is not of the study's patient"));
            upload->submitted << fileName;
        } else if (task == QLatin1String("completeSession")) {
            // One submitted file is enough to complete the session; files uploaded but not
            // submitted do not hold it back.
            if (upload->submitted.isEmpty())
                return fail(QStringLiteral("Nothing was submitted"));
            upload->state = QStringLiteral("completed");
        } else if (task == QLatin1String("abortSession")) {
            upload->state = QStringLiteral("aborted");
        } else {
            return fail(QStringLiteral("Unknown task"));
        }
        self->answer(session, response);
    }, DevServer::Access::writes());
}
