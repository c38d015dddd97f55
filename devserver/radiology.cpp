/*
 * Keeps a registry of imaging devices and the radiology studies ordered on them, and mirrors open
 * orders as DICOM worklist files for the modalities. Devices and studies live in tables of the
 * server's store, a study as one JSON record under its accession number. RadiologyWorklist::of
 * creates the tables when it makes the object, so it has to be called before any query here. An
 * order checks the doctor, device, procedure and patient, stores the study and then writes its
 * file; cancelling or completing updates the record and removes the file. The RadiologyWorklist
 * object also carries the settings and failure hooks that the handlers read at each request.
 */
#include "devserver/radiology.h"

#include "data/records/rights.h"
#include "data/records/xraydata.h"
#include "data/stream/requesttype.h"
#include "devserver/patients.h"
#include "data/records/radiologycodetable.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Managing devices is the administrators' right.

QSqlDatabase database(DevServer *server)
{
    return server->store()->database();
}

// Safe to repeat on a filled store, since each table is created only if it is absent.
// radiologySeeded holds no data of its own: a row in it means the demo devices were once written.
void createTables(DevServer *server)
{
    QSqlQuery query(database(server));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS radiologyDevices (roomId TEXT PRIMARY KEY, clinicId INTEGER, "
                              "deviceId TEXT, deviceName TEXT, codes TEXT, position INTEGER)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS radiologyStudies (accessionNumber TEXT PRIMARY KEY, "
                              "patientId INTEGER, record TEXT, running INTEGER)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS radiologySeeded (done INTEGER)"));
}

// Reads columns by position, so the SELECT must give roomId, clinicId, deviceId, deviceName and
// codes in this order. The codes are a JSON array of strings; text that does not parse gives a
// device without procedures.
Data::RadiologyDevice deviceOf(const QSqlQuery &query)
{
    Data::RadiologyDevice device;
    device.setRoomId(query.value(0).toString());
    device.setClinicId(query.value(1).toUInt());
    device.setDeviceId(query.value(2).toString());
    device.setDeviceName(query.value(3).toString());
    QStringList codes;
    for (const QJsonValue &code : QJsonDocument::fromJson(query.value(4).toByteArray()).array())
        codes << code.toString();
    device.setProcedureCodes(codes);
    return device;
}

// A negative clinicId stands for all clinics, which is the default. With 2, the demo data gives
// KL-RTG1 and then KL-OPG, in the order they were added. The value is bound twice because the
// statement has two placeholders.
Data::RadiologyDeviceList devices(DevServer *server, qint64 clinicId = -1)
{
    QSqlQuery query(database(server));
    query.prepare(QStringLiteral("SELECT roomId, clinicId, deviceId, deviceName, codes FROM radiologyDevices "
                                 "WHERE ? < 0 OR clinicId = ? ORDER BY position, roomId"));
    query.addBindValue(clinicId);
    query.addBindValue(clinicId);
    query.exec();
    Data::RadiologyDeviceList list;
    while (query.next())
        list.append(deviceOf(query));
    return list;
}

// Both statements take their values in the same order, with roomId last, so one set of binds
// serves them; a new column has to keep that. An insert puts the device after the last position
// and an update leaves its position alone. The result is false when no row was changed, for
// example when an update names an unknown room.
bool writeDevice(DevServer *server, const Data::RadiologyDevice &device, bool insert)
{
    QSqlQuery query(database(server));
    if (insert)
        query.prepare(QStringLiteral("INSERT INTO radiologyDevices (clinicId, deviceId, deviceName, codes, roomId, position) "
                                     "VALUES (?, ?, ?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM radiologyDevices))"));
    else
        query.prepare(QStringLiteral("UPDATE radiologyDevices SET clinicId = ?, deviceId = ?, deviceName = ?, codes = ? "
                                     "WHERE roomId = ?"));
    query.addBindValue(device.clinicId());
    query.addBindValue(device.deviceId());
    query.addBindValue(device.deviceName());
    query.addBindValue(QJsonDocument(QJsonArray::fromStringList(device.procedureCodes())).toJson(QJsonDocument::Compact));
    query.addBindValue(device.roomId());
    return query.exec() && query.numRowsAffected() == 1;
}

// The reason a device may not be stored under these ids, or empty. `ownRoom` is the room whose
// device the new one replaces or is: its ids are its own to keep.
QString refusedIds(const Data::RadiologyDevice &device, const Data::RadiologyDeviceList &stored, const QString &ownRoom,
                   bool adding)
{
    // These three are checked before any comparison, so an empty id is reported as missing and not
    // as already in use.
    if (device.roomId().isEmpty() || device.deviceId().isEmpty() || device.deviceName().isEmpty())
        return QStringLiteral("Room id, device id and name are required");
    for (const Data::RadiologyDevice &other : stored) {
        if (adding && other.roomId() == device.roomId())
            return QStringLiteral("Room id already in use");
        // Device ids are unique across the stored list. Changing KL-OPG while it keeps id B
        // passes, because its own room is skipped; giving it id A is refused, because KL-RTG1
        // holds that one.
        if (other.roomId() != ownRoom && other.roomId() != device.roomId() && other.deviceId() == device.deviceId())
            return QStringLiteral("Device id already in use");
    }
    return QString();
}

// An unknown accession number gives an empty object, and callers test for that with isEmpty().
QJsonObject storedStudy(DevServer *server, const QString &accessionNumber)
{
    QSqlQuery query(database(server));
    query.prepare(QStringLiteral("SELECT record FROM radiologyStudies WHERE accessionNumber = ?"));
    query.addBindValue(accessionNumber);
    if (!query.exec() || !query.next())
        return QJsonObject();
    return QJsonDocument::fromJson(query.value(0).toByteArray()).object();
}

// A running number of 0 or more inserts a new study; the default -1 updates the record of a stored
// one. The update leaves the patientId and running columns as they were, so a change of patient
// inside the JSON would not reach the column that the patient's list is selected by.
void storeStudy(DevServer *server, const QJsonObject &study, qint64 running = -1)
{
    QSqlQuery query(database(server));
    if (running >= 0) {
        query.prepare(QStringLiteral("INSERT INTO radiologyStudies (accessionNumber, patientId, record, running) "
                                     "VALUES (?, ?, ?, ?)"));
        query.addBindValue(study.value(QLatin1String("accessionNumber")).toString());
        // JSON numbers are doubles, so the id is read as one and then narrowed to a whole number.
        query.addBindValue(qint64(study.value(QLatin1String("patientId")).toDouble()));
        query.addBindValue(QJsonDocument(study).toJson(QJsonDocument::Compact));
        query.addBindValue(running);
    } else {
        query.prepare(QStringLiteral("UPDATE radiologyStudies SET record = ? WHERE accessionNumber = ?"));
        query.addBindValue(QJsonDocument(study).toJson(QJsonDocument::Compact));
        query.addBindValue(study.value(QLatin1String("accessionNumber")).toString());
    }
    query.exec();
}

// One more than the highest number stored, and 1 for an empty table. Cancelled studies keep their
// rows, so their numbers are not given out again. Nothing is reserved here: the study has to be
// stored before the next number is asked for.
qint64 nextRunningNumber(DevServer *server)
{
    QSqlQuery query(database(server));
    if (query.exec(QStringLiteral("SELECT COALESCE(MAX(running), 0) + 1 FROM radiologyStudies")) && query.next())
        return query.value(0).toLongLong();
    return 1;
}

// The file of one study: its accession number is the name, after a check that it cannot lead
// out of the folder.
QString worklistFile(const QString &folder, const QString &accessionNumber)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]+$"));
    // An empty path means that no file is kept for the study, and callers skip the file work then.
    // That covers an unset folder and also accession numbers with other characters, such as the
    // hyphen in those of the demo studies.
    if (folder.isEmpty() || !safe.match(accessionNumber).hasMatch())
        return QString();
    return QDir(folder).filePath(accessionNumber + QStringLiteral(".wl"));
}

// The coding scheme of the procedure codes in the worklist entries.
const char *const RadiologyCodingScheme = "99ZUVELO";

// UTF-8 bytes, matching the character set ISO_IR 192 that each worklist entry declares.
OFString dicomText(const QString &value)
{
    return OFString(value.toUtf8().constData());
}

// Builds one modality worklist entry from the study and the patient and puts it at path, replacing
// an earlier file. The result is false if saving or renaming fails.
bool writeWorklistEntry(const QString &path, const QJsonObject &study, const Data::Patient &patient,
                        const QString &aeTitle)
{
    // The modality shows the procedure by its name and the doctor who ordered it.
    const QString code = study.value(QLatin1String("procedureCodes")).toString();
    // A code that is not in the table is shown as itself, so the description is not left empty.
    const QString procedureName = radiologyCodeTable().value(code, code);
    const QJsonObject orderer = study.value(QLatin1String("orderingDoctor")).toObject();
    const QString referring = orderer.value(QLatin1String("lastName")).toString() + QLatin1Char('^')
                              + orderer.value(QLatin1String("firstName")).toString();
    DcmFileFormat file;
    DcmDataset *set = file.getDataset();
    // ISO_IR 192 is DICOM's name for UTF-8. Without it a reader would take the text for plain
    // ASCII and garble letters such as õ or ä.
    set->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    // DICOM separates the parts of a person's name with ^, family name first.
    set->putAndInsertOFStringArray(DCM_PatientName, dicomText(patient.lastName() + QLatin1Char('^') + patient.firstName()));
    set->putAndInsertOFStringArray(DCM_PatientID, dicomText(QString::fromUtf8(patient.patientCode())));
    const QDate birth = patient.birthDate();
    // An unknown birth date is sent as an empty value, so the attribute is still present. The
    // temporary behind qPrintable lives until the call ends, which is long enough because DCMTK
    // copies the string.
    set->putAndInsertString(DCM_PatientBirthDate, birth.isValid() ? qPrintable(birth.toString(QStringLiteral("yyyyMMdd"))) : "");
    set->putAndInsertString(DCM_PatientSex, "");
    const QString accession = study.value(QLatin1String("accessionNumber")).toString();
    set->putAndInsertOFStringArray(DCM_AccessionNumber, dicomText(accession));
    char uid[100];
    // The UID is generated anew for each file and is not kept in the study's record. A DICOM UID
    // has at most 64 characters, so the buffer has room for it.
    set->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    // The accession number also serves as the id of the requested procedure and of its step, so
    // all three lead back to the same stored study.
    set->putAndInsertOFStringArray(DCM_RequestedProcedureID, dicomText(accession));
    set->putAndInsertOFStringArray(DCM_RequestedProcedureDescription, dicomText(procedureName));
    // The procedure as a coded entry too, for modalities that pick their protocol by its code:
    // the practice's own codes, a local scheme (DICOM names those "99...").
    DcmItem *procedure = nullptr;
    // Item number -2 tells DCMTK to append a new item, creating the sequence if it is absent. In
    // this new dataset that gives the first and only item.
    if (set->findOrCreateSequenceItem(DCM_RequestedProcedureCodeSequence, procedure, -2).good() && procedure) {
        procedure->putAndInsertOFStringArray(DCM_CodeValue, dicomText(code));
        procedure->putAndInsertString(DCM_CodingSchemeDesignator, RadiologyCodingScheme);
        procedure->putAndInsertOFStringArray(DCM_CodeMeaning, dicomText(procedureName));
    }
    // Without a doctor's names, joining them leaves a lone ^, which is turned into an empty value.
    set->putAndInsertOFStringArray(DCM_ReferringPhysicianName, dicomText(referring == QLatin1String("^") ? QString() : referring));

    // The modality follows from the start of the procedure code: KTKPE004 gives CT, OPTPE001 gives
    // PX, and RGIPE001, like any other code, gives IO. A new family of codes needs its own case
    // here, or it goes out as IO.
    const QString modality = code.startsWith(QLatin1String("KTK")) ? QStringLiteral("CT")
                           : code.startsWith(QLatin1String("OPT")) ? QStringLiteral("PX")
                                                                    : QStringLiteral("IO");
    const QString scheduled = study.value(QLatin1String("procedureScheduleTime")).toString();
    // Only the day counts: 2026-03-05T09:30:00 becomes 20260305, and the start time below is fixed
    // at midnight. A text that does not start with an ISO date leaves the start date empty.
    const QDate date = QDate::fromString(scheduled.left(10), Qt::ISODate);
    DcmItem *step = nullptr;
    if (set->findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, -2).good() && step) {
        step->putAndInsertOFStringArray(DCM_Modality, dicomText(modality));
        // Modalities commonly ask for the entries of their own AE title. The title comes from one
        // setting and is the same for all devices; the room is given in the step's location.
        step->putAndInsertOFStringArray(DCM_ScheduledStationAETitle, dicomText(aeTitle));
        step->putAndInsertString(DCM_ScheduledProcedureStepStartDate,
                                 date.isValid() ? qPrintable(date.toString(QStringLiteral("yyyyMMdd"))) : "");
        step->putAndInsertString(DCM_ScheduledProcedureStepStartTime, "000000");
        step->putAndInsertOFStringArray(DCM_ScheduledProcedureStepDescription, dicomText(procedureName));
        step->putAndInsertOFStringArray(DCM_ScheduledProcedureStepID, dicomText(accession));
        step->putAndInsertOFStringArray(DCM_ScheduledProcedureStepLocation,
                                        dicomText(study.value(QLatin1String("modalityRoom")).toString()));
        step->putAndInsertString(DCM_ScheduledPerformingPhysicianName, "");
    }
    // Written under another name first and then renamed, so whoever reads the folder does not meet
    // a half-written .wl file.
    const QString temporary = path + QStringLiteral(".part");
    if (file.saveFile(QFile::encodeName(temporary).constData(), EXS_LittleEndianExplicit).bad())
        return false;
    // QFile::rename does not overwrite, so an earlier file of the same study has to go first.
    QFile::remove(path);
    return QFile::rename(temporary, path);
}

// The body may arrive as bytes or as text. If it does not parse as a JSON object the result is
// empty, and the handlers then refuse it through their checks of room or accession number.
QJsonObject bodyOf(const Data::Request &request)
{
    const QVariant body = request.parameter(QStringLiteral("jsonBody"));
    const QByteArray bytes = body.type() == QVariant::ByteArray ? body.toByteArray() : body.toString().toUtf8();
    return QJsonDocument::fromJson(bytes).object();
}

Data::Response studyAnswer(const Data::Request &request, const QJsonObject &study)
{
    Data::Response response = answerTo(request, Data::StatusSuccess);
    response.setData(QJsonDocument(study).toJson(QJsonDocument::Compact));
    return response;
}

} // namespace

RadiologyWorklist::RadiologyWorklist(DevServer &server) : QObject(&server)
{
    // of() finds the object by this name, so the two strings must stay the same.
    setObjectName(QStringLiteral("radiologyWorklist"));
    createTables(&server);
}

RadiologyWorklist *RadiologyWorklist::of(DevServer &server)
{
    if (auto *existing = server.findChild<RadiologyWorklist *>(QStringLiteral("radiologyWorklist"), Qt::FindDirectChildrenOnly))
        return existing;
    return new RadiologyWorklist(server);
}

QJsonObject RadiologyWorklist::study(const QString &accessionNumber) const
{
    // The cast holds because the constructor makes the server the parent; the object must not be
    // moved to another one.
    return storedStudy(static_cast<DevServer *>(parent()), accessionNumber);
}

// Done once per store. The marker row decides and not the number of devices, so demo devices that
// were deleted later do not come back at the next start.
void seedDemoRadiology(DevServer &server)
{
    // Called for its effect: it makes sure the tables exist before the query below.
    RadiologyWorklist::of(server);
    QSqlQuery query(database(&server));
    if (query.exec(QStringLiteral("SELECT 1 FROM radiologySeeded")) && query.next())
        return;
    auto device = [](quint32 clinic, const char *room, const char *id, const char *name, const QStringList &codes) {
        Data::RadiologyDevice d;
        d.setClinicId(clinic);
        d.setRoomId(QString::fromLatin1(room));
        d.setDeviceId(QString::fromLatin1(id));
        d.setDeviceName(QString::fromUtf8(name));
        d.setProcedureCodes(codes);
        return d;
    };
    QStringList intraoral;
    // Pads the number to three digits, giving RGIPE001 to RGIPE052.
    for (int i = 1; i <= 52; ++i)
        intraoral << QStringLiteral("RGIPE%1").arg(i, 3, 10, QLatin1Char('0'));
    const QStringList panoramic{QStringLiteral("OPTPE001"), QStringLiteral("OPTPE002"), QStringLiteral("KTKPE004"),
                                QStringLiteral("KTKPE008")};
    // The order here becomes the order in device lists, since each insert takes the next position.
    for (const Data::RadiologyDevice &d : {device(2, "KL-RTG1", "A", "Intraoraalne röntgen (kabinet 1)", intraoral),
                                           device(2, "KL-OPG", "B", "Panoraamröntgen ja koonuskimp", panoramic),
                                           device(3, "TR-RTG1", "C", "Intraoraalne röntgen (Tartu)", intraoral),
                                           device(3, "TR-OPG", "D", "Panoraamröntgen (Tartu)", panoramic)})
        writeDevice(&server, d, true);
    query.exec(QStringLiteral("INSERT INTO radiologySeeded VALUES (1)"));
}

void addDemoRadiologyStudy(DevServer &server, quint32 patientId)
{
    RadiologyWorklist::of(server);
    // The patient's id is part of the accession number, so each patient gets at most one demo
    // study: patient 1 has ZUV1001-DEMO1, and a second call finds it and stops.
    const QString accession = QStringLiteral("ZUV1001-DEMO%1").arg(patientId);
    if (!storedStudy(&server, accession).isEmpty())
        return;
    const QDateTime now = server.now();
    const QJsonObject study{{QStringLiteral("accessionNumber"), accession},
                            {QStringLiteral("patientId"), double(patientId)},
                            {QStringLiteral("clinicId"), 2},
                            {QStringLiteral("studyStatus"), QStringLiteral("Scheduled")},
                            {QStringLiteral("orderCreationTime"), now.addDays(-2).toString(Qt::ISODate)},
                            {QStringLiteral("procedureScheduleTime"), now.addDays(3).toString(Qt::ISODate)},
                            {QStringLiteral("procedureCodes"), QStringLiteral("OPTPE001")},
                            {QStringLiteral("studyReasonBody"), QStringLiteral("Tarkusehammaste asend")},
                            {QStringLiteral("modalityRoom"), QStringLiteral("KL-OPG")}};
    // The demo study uses up a running number like an ordered one. If it is the first in the store
    // it takes 1, and the first real order then ends in 000002.
    storeStudy(&server, study, nextRunningNumber(&server));
}

void installRadiology(DevServer &server)
{
    DevServer *self = &server;
    RadiologyWorklist *worklist = RadiologyWorklist::of(server);

    // A request of a signed-in user that no failure hook turns down; else it is answered here.
    auto admitted = [self, worklist](ServerSession *session, const Data::Request &request) {
        // The refusal is sent from here, so a caller that gets false must return without answering
        // again.
        if (worklist->failures.contains(request.type())) {
            self->answer(session, refusal(request, worklist->failures.value(request.type())));
            return false;
        }
        return true;
    };

    server.setHandler(Data::RadiologyDeviceType, [self, worklist, admitted](ServerSession *session,
                                                                          const Data::Request &request) {
        if (!admitted(session, request))
            return;
        const QString task = request.parameter(QStringLiteral("task")).toString();
        // This hook fails single tasks, while admitted() turns down the whole request type.
        if (worklist->failingTasks.contains(task)) {
            self->answer(session, refusal(request, QStringLiteral("The device registry did not answer")));
            return;
        }
        // Handled before the check of rights, so reading the list is open to users who may not
        // change it. Without a clinicId the devices of all clinics are given. They travel in the
        // parameter "devices" and not in the answer's data.
        if (task == QLatin1String("getDevices")) {
            const QVariant clinic = request.parameter(QStringLiteral("clinicId"));
            Data::Response response = answerTo(request);
            response.setParameter(QStringLiteral("devices"),
                                  QVariant::fromValue(devices(self, clinic.isValid() ? clinic.toLongLong() : -1)));
            self->answer(session, response);
            return;
        }
        if (!Data::Rights::mayManageImagingDevices(Data::Rights::writerOf(session->user()))) {
            self->answer(session, refusal(request, QStringLiteral("No right to manage radiology devices")));
            return;
        }
        // Taken without a clinic, so that ids are compared with those of all clinics.
        const Data::RadiologyDeviceList stored = devices(self);
        const Data::RadiologyDevice device = request.parameter(QStringLiteral("device")).value<Data::RadiologyDevice>();
        QString refused;
        bool done = false;
        // A device stands in a clinic of the firm.
        const QString unknownClinic =
            WriteChecks::unknownReference(*self, {{"kliinik", WriteChecks::Named::Clinic, device.clinicId()}});
        // The clinic check counts for adding and modifying only. A deletion names its device by
        // the parameter roomId and ignores the clinic's result.
        if (task == QLatin1String("addDevice")) {
            refused = unknownClinic.isEmpty() ? refusedIds(device, stored, QString(), true) : unknownClinic;
            done = refused.isEmpty() && writeDevice(self, device, true);
        } else if (task == QLatin1String("modifyDevice")) {
            // Passing the device's own room lets it keep its device id. The room id is the key of
            // the row, so a modification cannot change it.
            refused = unknownClinic.isEmpty() ? refusedIds(device, stored, device.roomId(), false) : unknownClinic;
            done = refused.isEmpty() && writeDevice(self, device, false);
        } else if (task == QLatin1String("deleteDevice")) {
            QSqlQuery query(database(self));
            query.prepare(QStringLiteral("DELETE FROM radiologyDevices WHERE roomId = ?"));
            query.addBindValue(request.parameter(QStringLiteral("roomId")).toString());
            done = query.exec() && query.numRowsAffected() == 1;
        } else {
            refused = QStringLiteral("Unknown task");
        }
        // Reached when no check objected but no row was changed, as when a deletion names a room
        // that is not stored.
        if (!done && refused.isEmpty())
            refused = QStringLiteral("No such device");
        self->answer(session, done ? answerTo(request) : refusal(request, refused));
    }, DevServer::Access::writesWith(QStringLiteral("task"), {QStringLiteral("addDevice"), QStringLiteral("modifyDevice"), QStringLiteral("deleteDevice")}));

    server.setHandler(Data::PacistahlStudyType, [self, worklist, admitted](ServerSession *session,
                                                                         const Data::Request &request) {
        if (!admitted(session, request))
            return;
        // Whoever asks, only a doctor orders; the client offers the order to no one else.
        if (!Data::Rights::mayOrderRadiology(Data::Rights::writerOf(session->user()))) {
            self->answer(session, refusal(request, QStringLiteral("Only a doctor orders a radiology study")));
            return;
        }
        const QJsonObject body = bodyOf(request);
        const QString room = body.value(QLatin1String("modalityRoom")).toString();
        // Stays without a room id if none of the stored devices matches, which the check below
        // takes as an unknown room.
        Data::RadiologyDevice device;
        for (const Data::RadiologyDevice &d : devices(self)) {
            if (d.roomId() == room)
                device = d;
        }
        const qint64 patientId = qint64(body.value(QLatin1String("patientId")).toDouble());
        const QString code = body.value(QLatin1String("procedureCodes")).toString();
        // The procedure has to be one that this very device offers: OPTPE001 is accepted for
        // KL-OPG but refused for KL-RTG1.
        if (device.roomId().isEmpty() || !device.procedureCodes().contains(code)) {
            self->answer(session, refusal(request, QStringLiteral("Unknown room or procedure")));
            return;
        }
        const Data::Patient patient = storedPatient(*self->store(), quint32(patientId));
        // The sign is tested on the 64-bit value, because the cast to quint32 turns -1 into
        // 4294967295.
        if (patientId <= 0 || patient.id() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Unknown patient")));
            return;
        }
        const QString prefix = body.value(QLatin1String("accPrefix")).toString();
        // The prefix may be empty. Letters and digits are what worklistFile accepts, so another
        // character let in here would leave the study without a file. Five characters and six
        // digits make 11, within the 16 that DICOM allows for an accession number.
        static const QRegularExpression prefixForm(QStringLiteral("^[A-Za-z0-9]{0,5}$"));
        if (!prefixForm.match(prefix).hasMatch()) {
            self->answer(session, refusal(request, QStringLiteral("Invalid accession prefix")));
            return;
        }
        const qint64 running = nextRunningNumber(self);
        const QDateTime now = self->now();
        QJsonObject study;
        // Prefix ZUV and running number 42 give ZUV000042. Six digits are the least width; a
        // longer number is not cut.
        study.insert(QStringLiteral("accessionNumber"), prefix + QStringLiteral("%1").arg(running, 6, 10, QLatin1Char('0')));
        study.insert(QStringLiteral("studyStatus"), QStringLiteral("Scheduled"));
        // Converted to a fixed offset so that the text carries it, as in
        // 2026-03-05T09:30:00.000+02:00. Qt writes a local time without any offset.
        study.insert(QStringLiteral("orderCreationTime"), now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs));
        const QString scheduled = body.value(QLatin1String("procedureScheduleTime")).toString();
        // An order without a planned time is scheduled for the moment it was made.
        study.insert(QStringLiteral("procedureScheduleTime"),
                     scheduled.isEmpty() ? study.value(QLatin1String("orderCreationTime")).toString() : scheduled);
        study.insert(QStringLiteral("patientId"), patientId);
        // The clinic is that of the device, not one named in the request.
        study.insert(QStringLiteral("clinicId"), qint64(device.clinicId()));
        study.insert(QStringLiteral("procedureCodes"), code);
        study.insert(QStringLiteral("studyReasonBody"), body.value(QLatin1String("studyReasonBody")).toString());
        study.insert(QStringLiteral("modalityRoom"), room);
        study.insert(QStringLiteral("appointmentId"), body.value(QLatin1String("appointmentId")));
        QJsonValue orderer = body.value(QLatin1String("orderingDoctor"));
        // If the request does not describe the doctor as an object, the details are looked up by
        // the userId in its body.
        if (!orderer.isObject()) {
            const Data::User user = self->store()->user(quint32(body.value(QLatin1String("userId")).toDouble()));
            orderer = QJsonObject{{QStringLiteral("licenceNumber"), QString::fromUtf8(user.license())},
                                  {QStringLiteral("firstName"), user.firstName()},
                                  {QStringLiteral("lastName"), user.lastName()}};
        }
        study.insert(QStringLiteral("orderingDoctor"), orderer);
        study.insert(QStringLiteral("studyResultBody"), QString());
        // Stored before the file is written. If writing fails, the order still stands and is
        // answered as a success, with just a warning in the log.
        storeStudy(self, study, running);
        const QString file = worklistFile(worklist->worklistFolder, study.value(QLatin1String("accessionNumber")).toString());
        if (!file.isEmpty() && !writeWorklistEntry(file, study, patient, worklist->stationAeTitle))
            qWarning("radiology: the worklist entry could not be written");
        self->answer(session, studyAnswer(request, study));
    }, DevServer::Access::writes());

    // Cancelling and completing: the study must exist and still be open.
    auto finish = [self, worklist, admitted](ServerSession *session, const Data::Request &request, bool complete) {
        if (!admitted(session, request))
            return;
        const QJsonObject body = bodyOf(request);
        const QString accession = body.value(QLatin1String("accessionNumber")).toString();
        QJsonObject study = storedStudy(self, accession);
        const QString state = study.value(QLatin1String("studyStatus")).toString();
        const bool open = state == QLatin1String("Scheduled") || state == QLatin1String("InProgress");
        // Scheduled and InProgress studies are open. A Completed one may be completed again, which
        // replaces its result and reporting doctor, but it cannot be cancelled. A Cancelled one is
        // refused both ways, with the text "The study is Cancelled".
        if (study.isEmpty() || (!open && !(complete && state == QLatin1String("Completed")))) {
            self->answer(session, refusal(request, study.isEmpty() ? QStringLiteral("Unknown accession number")
                                                                   : QStringLiteral("The study is %1").arg(state)));
            return;
        }
        if (complete) {
            study.insert(QStringLiteral("studyStatus"), QStringLiteral("Completed"));
            study.insert(QStringLiteral("studyResultBody"), body.value(QLatin1String("studyResultBody")).toString());
            study.insert(QStringLiteral("reportingDoctor"), body.value(QLatin1String("reportingDoctor")));
        } else {
            study.insert(QStringLiteral("studyStatus"), QStringLiteral("Cancelled"));
        }
        // Without a running number this updates the stored row.
        storeStudy(self, study);
        const QString file = worklistFile(worklist->worklistFolder, accession);
        // A finished study must leave the worklist, or the modalities would go on offering it.
        // Removing a file that is not there does no harm.
        if (!file.isEmpty())
            QFile::remove(file);
        self->answer(session, studyAnswer(request, study));
    };
    server.setHandler(Data::PacistahlCancelType, [finish](ServerSession *session, const Data::Request &request) {
        finish(session, request, false);
    }, DevServer::Access::writes());
    server.setHandler(Data::PacistahlCompleteType, [finish](ServerSession *session, const Data::Request &request) {
        finish(session, request, true);
    }, DevServer::Access::writes());

    server.setHandler(Data::PacistahlRadiologyCodesType, [self, admitted](ServerSession *session,
                                                                        const Data::Request &request) {
        if (!admitted(session, request))
            return;
        Data::Response response = answerTo(request);
        // The answer is an empty JSON object, so it carries no codes.
        response.setData(QByteArray("{}"));
        self->answer(session, response);
    }, DevServer::Access::reads());

    // A patient's studies, newest first.
    server.setHandler(Data::PacistahlWorklistType, [self, admitted](ServerSession *session,
                                                                  const Data::Request &request) {
        if (!admitted(session, request))
            return;
        qint64 patientId = request.parameter(QStringLiteral("patientId")).toLongLong();
        // The patient may be named by a parameter or in the JSON body; the parameter wins unless
        // it is absent or 0.
        if (patientId == 0)
            patientId = qint64(bodyOf(request).value(QLatin1String("patientId")).toDouble());
        QSqlQuery query(database(self));
        query.prepare(QStringLiteral("SELECT record FROM radiologyStudies WHERE patientId = ? ORDER BY running DESC"));
        query.addBindValue(patientId);
        query.exec();
        // One member per study, under its accession number.
        QJsonObject list;
        while (query.next()) {
            const QJsonObject study = QJsonDocument::fromJson(query.value(0).toByteArray()).object();
            list.insert(study.value(QLatin1String("accessionNumber")).toString(), study);
        }
        Data::Response response = answerTo(request);
        response.setData(QJsonDocument(list).toJson(QJsonDocument::Compact));
        self->answer(session, response);
    }, DevServer::Access::reads());
}
