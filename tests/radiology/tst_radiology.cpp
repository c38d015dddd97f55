// The radiology area without a server: the study record read from the worklist's JSON, the
// procedure catalogue with its box and delegate, the device table and editor, the device
// answer, the accession prefix, and the study dialog's modes and checks.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/link/socket.h"
#include "client/src/radiology/radiologycodes.h"
#include "client/src/radiology/radiologydeviceeditor.h"
#include "client/src/radiology/radiologydevicetablemodel.h"
#include "client/src/radiology/radiologystudy.h"
#include "client/src/radiology/radiologystudydialog.h"
#include "client/src/radiology/radiologyworklist.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"
#include "tests/support/recordingnotifier.h"

#include "ui_radiologydeviceeditor.h"
#include "ui_radiologystudydialog.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using Zuvelo::RadiologyStudy;
using Zuvelo::RadiologyStudyDialog;

namespace {

// Parses a literal into an object. Text that is not valid JSON gives an empty object and no error,
// so a typing slip in a record shows up as default values in the checks that follow.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The first column, from the left, holding a pixel darker than the background.
int firstInkColumn(const QImage &image)
{
    // The walk goes column by column, so the first hit is the leftmost one wherever it sits in
    // height. On the white ground (gray 255) a pixel counts as ink below 200, which passes over
    // very faint edges.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 200)
                return x;
        }
    }
    // -1 stands for an image without ink. The caller rules this out for the group row before it
    // subtracts columns, since a difference taken from -1 would mean nothing.
    return -1;
}

// Returns the ink at its strongest, which stands for the pen colour better than a pixel at a
// glyph's edge would. A blank image gives white, the starting value.
QColor darkestInk(const QImage &image)
{
    QColor darkest(Qt::white);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = QColor(image.pixel(x, y));
        }
    }
    return darkest;
}

QStringList rowTexts(const QComboBox &box)
{
    QStringList texts;
    for (int row = 0; row < box.count(); ++row)
        texts << box.itemText(row);
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, pairing each test with the _data
// slot of the same name and running it once per row. The cache, host, socket and model live for
// the whole run, while every test builds its own studies, dialogs and notifier. A test that
// changes m_host must put it back, because the later ones read the same object.
class RadiologyTest : public QObject
{
    Q_OBJECT

private:
    // Built in initTestCase rather than with the class, so that Data::registerTypes has run before
    // it.
    std::unique_ptr<CacheDatabase> m_cache;
    FakeHost m_host;
    // Constructed with a pointer to m_host. It is declared after the host and therefore destroyed
    // before it, even if cleanupTestCase did not run.
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Model> m_model;

private slots:
    // Runs once before the tests. The clinic list set here is what later lookups by id resolve
    // against, and the current clinic and user set here are what a new order falls back on.
    void initTestCase()
    {
        Data::registerTypes();
        m_cache = std::make_unique<CacheDatabase>();
        Data::ClinicList clinics;
        for (quint16 id : {1, 2, 3}) {
            Data::Clinic clinic;
            clinic.setId(id);
            // Gives "Demo Hambaravi OÜ" for 1, then "Kliinik 2" and "Kliinik 3". Later checks
            // compare with "Kliinik 3", so this pattern and those checks change together.
            clinic.setName(id == 1 ? QStringLiteral("Demo Hambaravi OÜ") : QStringLiteral("Kliinik %1").arg(id));
            // Clinics 1 and 2 share a registration number, while 3 differs in both registration
            // and licence number.
            clinic.setRegNo(id == 3 ? "70000003" : "12345678");
            clinic.setLicenceNo(id == 3 ? "L3" : "");
            clinics << clinic;
        }
        ClinicListModel::setClinics(QVariant::fromValue(clinics));
        // The login's clinic is 2 while most studies here use clinic 3, so a check can tell the
        // study's own clinic from the fallback.
        m_host.currentClinic.setId(2);
        // The session's user is a doctor, who orders studies.
        m_host.currentUser.setId(2);
        m_host.currentUser.setLevel(Data::User::DoctorLevel);
        // Not started: it only answers the session's statics.
        m_socket = std::make_unique<Socket>(&m_host);
        m_model = std::make_unique<Model>();
    }

    void cleanupTestCase()
    {
        // Taken down in the reverse of the order in which they were made, so the cache outlives
        // the model and the socket.
        m_model.reset();
        m_socket.reset();
        m_cache.reset();
    }

    // ---- the study record ----

    void studyStatesFromJson_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("caption");
        QTest::newRow("in progress") << QByteArray(R"({"studyStatus":"InProgress"})") << 1 << QStringLiteral("AVATUD");
        QTest::newRow("completed") << QByteArray(R"({"studyStatus":"Completed"})") << 2 << QStringLiteral("LÕPETATUD");
        QTest::newRow("cancelled") << QByteArray(R"({"studyStatus":"Cancelled"})") << 3 << QStringLiteral("TÜHISTATUD");
        QTest::newRow("discontinued") << QByteArray(R"({"studyStatus":"Discontinued"})") << 4
                                      << QStringLiteral("TÜHISTATUD");
        QTest::newRow("scheduled") << QByteArray(R"({"studyStatus":"Scheduled"})") << 5 << QStringLiteral("EDASTATUD");
        QTest::newRow("lower case") << QByteArray(R"({"studyStatus":"scheduled"})") << 0
                                    << QStringLiteral("UUS TELLIMUS");
        QTest::newRow("not a string") << QByteArray(R"({"studyStatus":5})") << 0 << QStringLiteral("UUS TELLIMUS");
        QTest::newRow("empty object") << QByteArray("{}") << 0 << QStringLiteral("UUS TELLIMUS");
    }

    void studyStatesFromJson()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, status);
        QFETCH(QString, caption);
        // The object is built from the raw bytes of the row, so the value with the wrong type (5)
        // passes through the same reading path as the strings.
        const RadiologyStudy study(QJsonDocument::fromJson(record).object());
        QCOMPARE(int(study.status()), status);
        QCOMPARE(study.statusText(), caption);
    }

    // The static overload takes a plain number. The states tested above run from 0 to 5, and the
    // numbers just outside, 6 and -1, must give the fallback text.
    void captionOutsideTheStates()
    {
        QCOMPARE(RadiologyStudy::statusText(6), QStringLiteral("OH NO"));
        QCOMPARE(RadiologyStudy::statusText(-1), QStringLiteral("OH NO"));
    }

    void studyFieldsFromJson()
    {
        // In this raw literal the \n stays a backslash and a letter until the JSON parser turns it
        // into a line break, which is why the reason below is compared with a real one. The order
        // time, 01:30 at +02:00, is 23:30 on 4 March in UTC.
        const RadiologyStudy study(json(R"({"accessionNumber":"ZUV1A000042","studyStatus":"Completed",
            "orderCreationTime":"2026-03-05T01:30:00.000+02:00","procedureScheduleTime":"2026-03-09T00:00:00.000Z",
            "procedureCodes":"RGIPE011","studyReasonBody":"Valu\nalumises","modalityRoom":"KL-RTG1",
            "studyResultBody":"Kaaries 36","clinicId":3,
            "orderingDoctor":{"licenceNumber":"D12345","firstName":"Mari","lastName":"Maasikas"},
            "unknownKey":"ignored"})"));
        QCOMPARE(study.accessionNumber(), QStringLiteral("ZUV1A000042"));
        QCOMPARE(study.studyStatusText(), QStringLiteral("Completed"));
        // The date written in the text, not the day before that the moment falls on in UTC.
        QCOMPARE(study.orderCreationDate(), QDate(2026, 3, 5));
        // Midnight UTC is the edge in the other direction: converted to a zone west of UTC it
        // would fall on 8 March.
        QCOMPARE(study.procedureScheduleDate(), QDate(2026, 3, 9));
        QCOMPARE(study.procedureCode(), QStringLiteral("RGIPE011"));
        QCOMPARE(study.studyReasonBody(), QStringLiteral("Valu\nalumises"));
        QCOMPARE(study.modalityRoom(), QStringLiteral("KL-RTG1"));
        QCOMPARE(study.studyResultBody(), QStringLiteral("Kaaries 36"));
        QCOMPARE(study.orderingDoctor().value(QLatin1String("lastName")).toString(), QStringLiteral("Maasikas"));
        // The record carries just the number 3. The name in the next check comes from the clinic
        // list set in initTestCase.
        QCOMPARE(study.orderingClinic().id(), 3);
        QCOMPARE(study.orderingClinic().name(), QStringLiteral("Kliinik 3"));
        // One clinicId in the record serves as both the ordering and the performing clinic.
        QCOMPARE(study.performingClinic().id(), 3);
        // A study read from the worklist has no visit behind it, so callers must expect a null
        // appointment. Its user is likewise a default one with id 0.
        QVERIFY(!study.appointment());
        QCOMPARE(study.user().id(), 0);
    }

    // Each field has its own kind of damage: a number for a string, a date that is not in ISO
    // form, an empty date, a string for an object and an array for a string. Every one must fall
    // back to its empty value without spoiling the rest of the record, and the missing status
    // reads as New.
    void mistypedOrBrokenValuesGiveDefaults()
    {
        const RadiologyStudy study(json(R"({"accessionNumber":17,"orderCreationTime":"05.03.2026",
            "procedureScheduleTime":"","orderingDoctor":"Mari","procedureCodes":["RGIPE001"]})"));
        QVERIFY(study.accessionNumber().isEmpty());
        QVERIFY(study.orderCreationDate().isNull());
        QVERIFY(study.procedureScheduleDate().isNull());
        QVERIFY(study.orderingDoctor().isEmpty());
        QVERIFY(study.procedureCode().isEmpty());
        QCOMPARE(int(study.status()), int(RadiologyStudy::New));
    }

    void visitOrderTakesTheVisitsClinicUnlessUnsaved()
    {
        Data::Patient patient;
        // The first argument is the visit's id, and 7 marks it as saved. Its clinic, 3, differs
        // from the login's 2, so the checks show which one was taken.
        Data::Appoint saved(7, QDate(2026, 3, 5), patient, 0);
        saved.setAppClinicId(3);
        const RadiologyStudy forSaved(&saved);
        QCOMPARE(forSaved.orderingClinic().id(), 3);
        QCOMPARE(forSaved.performingClinic().id(), 3);
        QVERIFY(forSaved.appointment());
        QCOMPARE(forSaved.appointment()->appId(), 7u);

        // A visit of id 0 has no clinic yet: the order goes from the clinic of the login.
        Data::Appoint unsaved(0, QDate(2026, 3, 5), patient, 0);
        // Clinic 3 is set here too, to show that id 0 decides: the clinic on an unsaved visit is
        // passed over and the order gets 2.
        unsaved.setAppClinicId(3);
        const RadiologyStudy forUnsaved(&unsaved);
        QCOMPARE(forUnsaved.orderingClinic().id(), 2);
        QCOMPARE(int(forUnsaved.status()), int(RadiologyStudy::New));
        QVERIFY(forUnsaved.accessionNumber().isEmpty());
    }

    // ---- the procedure catalogue ----

    void catalogue()
    {
        const QMap<QString, QString> table = radiologyCodeTable();
        QCOMPARE(table.size(), 3 + 63);
        QCOMPARE(table.value(QStringLiteral("RGIPE001")), QStringLiteral("Hammas 11"));
        QCOMPARE(table.value(QStringLiteral("RGIPE009")), QStringLiteral("Hammas 21"));
        QCOMPARE(table.value(QStringLiteral("RGIPE032")), QStringLiteral("Hammas 48"));
        QCOMPARE(table.value(QStringLiteral("RGIPE033")), QStringLiteral("Hammas 51"));
        QCOMPARE(table.value(QStringLiteral("RGIPE038")), QStringLiteral("Hammas 61"));
        QCOMPARE(table.value(QStringLiteral("RGIPE052")), QStringLiteral("Hammas 85"));
        // 053 is one past the last tooth code. The two KTKPE codes after it are left out of the
        // catalogue on purpose of the expected size, 3 + 63.
        QVERIFY(!table.contains(QStringLiteral("RGIPE053")));
        QVERIFY(!table.contains(QStringLiteral("KTKPE002")));
        QVERIFY(!table.contains(QStringLiteral("KTKPE003")));
        QCOMPARE(table.value(QStringLiteral("KTKPE008")), QStringLiteral("Hambad koonuskimp"));
        QCOMPARE(table.value(QStringLiteral("OPTPE")), QStringLiteral("Peapiirkonna ortopantomograafia"));
    }

    // Expected rows are given as parallel lists of text and data, with the numbers of the rows
    // that cannot be chosen. The first case passes its codes unsorted and expects them sorted
    // under one heading per group, so the headings land on rows 1 and 4.
    void procedureBoxRows_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QList<int>>("disabledRows");
        QTest::newRow("two groups, sorted")
            << QStringList{"OPTPE002", "RGIPE001", "OPTPE001"}
            << QStringList{"(valimata)", "Peapiirkonna ortopantomograafia", "Ortopantomograafia", "Tsefalogramm",
                           "Peapiirkonna intraoraalsed röntgenülesvõtted", "Hammas 11"}
            << QStringList{"", "OPTPE", "OPTPE001", "OPTPE002", "RGIPE", "RGIPE001"} << QList<int>{1, 4};
        QTest::newRow("no codes") << QStringList() << QStringList{"(valimata)"} << QStringList{""} << QList<int>();
        // A code missing from the catalogue still gets a row, with empty text and the code as its
        // data. The heading is made of the leading capital letters: XYZ1 goes under XYZ, and x1,
        // which has none, under an empty heading that is disabled like the others.
        QTest::newRow("codes outside the catalogue")
            << QStringList{"KTKPE002", "XYZ1", "x1"}
            << QStringList{"(valimata)", "Peapiirkonna koonuskimp-kompuutertomograafia", "", "", "", "", ""}
            << QStringList{"", "KTKPE", "KTKPE002", "XYZ", "XYZ1", "", "x1"} << QList<int>{1, 3, 5};
    }

    void procedureBoxRows()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, data);
        QFETCH(QList<int>, disabledRows);
        QComboBox box;
        // The "not chosen" row is put in first and the filling appends after it, so it stays row 0
        // and stays selectable.
        box.addItem(QStringLiteral("(valimata)"), QString());
        fillRadiologyCodeBox(&box, radiologyCodeTable(), codes);
        // This comes before the loop because a wrong number of rows ends the test here, before
        // data.at(row) could run past the expected list.
        QCOMPARE(rowTexts(box), texts);
        for (int row = 0; row < box.count(); ++row) {
            QCOMPARE(box.itemData(row).toString(), data.at(row));
            const Qt::ItemFlags flags = box.model()->flags(box.model()->index(row, 0));
            // A heading must be neither enabled nor selectable, so that a group such as RGIPE
            // cannot be picked as if it were a procedure.
            QCOMPARE(flags.testFlag(Qt::ItemIsEnabled), !disabledRows.contains(row));
            QCOMPARE(flags.testFlag(Qt::ItemIsSelectable), !disabledRows.contains(row));
        }
    }

    // Three rows carry the same text and differ only in their data: a group, a code and an empty
    // string. Any difference between the drawn images therefore comes from how the delegate reads
    // that data, and not from the glyphs.
    void codeRowsIndentedGroupRowsGray()
    {
        QStandardItemModel model;
        for (const char *data : {"RGIPE", "RGIPE001", ""}) {
            auto *item = new QStandardItem(QStringLiteral("Hammas 11"));
            item->setData(QString::fromLatin1(data), Qt::UserRole);
            model.appendRow(item);
        }
        Zuvelo::RadiologyCodeDelegate delegate;
        QWidget host;
        const auto draw = [&](int row) {
            QImage image(220, 24, QImage::Format_RGB32);
            // A new QImage holds undefined pixels. Without the fill both ink helpers would measure
            // leftovers.
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(&host);
            option.rect = QRect(0, 0, 220, 24);
            // Solid glyphs: the gray row's faint edges would move its first column.
            option.font.setStyleStrategy(QFont::NoAntialias);
            option.palette.setColor(QPalette::Text, Qt::black);
            // Replaces the state taken from the host widget, so that focus, hover or selection
            // cannot change the colours being measured.
            option.state = QStyle::State_Enabled;
            delegate.paint(&painter, option, model.index(row, 0));
            // Painting has to be finished before the image is handed out and read.
            painter.end();
            return image;
        };
        const QImage group = draw(0);
        const QImage code = draw(1);
        const QImage none = draw(2);
        QVERIFY(firstInkColumn(group) >= 0);
        // A code row starts 20 pixels further right than its heading. The row with empty data is
        // not a code and stays flush with the heading.
        QCOMPARE(firstInkColumn(code) - firstInkColumn(group), 20);
        QCOMPARE(firstInkColumn(none), firstInkColumn(group));
        // Code rows in the text colour, the others in gray.
        QVERIFY2(qGray(darkestInk(code).rgb()) < 60, qPrintable(darkestInk(code).name()));
        const QColor gray = darkestInk(group);
        // The heading must be lighter than 90 and close to neutral, with red and blue less than 20
        // apart. It is also darker than 200, or firstInkColumn would have found nothing in it.
        QVERIFY2(qGray(gray.rgb()) > 90 && qAbs(gray.red() - gray.blue()) < 20, qPrintable(gray.name()));
        // The indent moves the text but does not widen the hint, which stays that of the plain Qt
        // delegate.
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(1, 0)),
                 QStyledItemDelegate().sizeHint(QStyleOptionViewItem(), model.index(1, 0)));
    }

    // ---- devices ----

    void deviceTable()
    {
        RadiologyDeviceTableModel model;
        // The tester follows the model's signals and fails the test if they do not fit its rows,
        // so it must be attached before setDevices.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ruumi ID"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Seadme nimi"));
        Data::RadiologyDevice first;
        first.setRoomId(QStringLiteral("R1"));
        first.setDeviceName(QStringLiteral("Röntgen"));
        Data::RadiologyDevice second;
        second.setRoomId(QStringLiteral("R2"));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setDevices({first, second});
        // Replacing the list is announced as one reset, not as separate row changes.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("R1"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Röntgen"));
        // Only display text is served; asking for the edit value gives an invalid variant.
        QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
        QCOMPARE(model.device(1), second);
        // Row 2 is one past the end and gives a default device, so a caller with a stale row gets
        // an empty record.
        QCOMPARE(model.device(2), Data::RadiologyDevice());
    }

    // Status 4 counts as success and 3 as failure. A successful answer whose list is missing or of
    // another type is still ok, with no devices, so ok alone does not mean there is something to
    // choose. The failed row carries a device to show that it is dropped.
    void devicesFromAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("devices");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        Data::RadiologyDevice device;
        device.setRoomId(QStringLiteral("R1"));
        QTest::newRow("list") << 4 << QVariant::fromValue(Data::RadiologyDeviceList{device, device}) << true << 2;
        QTest::newRow("no parameter") << 4 << QVariant() << true << 0;
        QTest::newRow("another type") << 4 << QVariant(QStringLiteral("R1")) << true << 0;
        QTest::newRow("failed") << 3 << QVariant::fromValue(Data::RadiologyDeviceList{device}) << false << 0;
    }

    void devicesFromAnswer()
    {
        QFETCH(int, status);
        QFETCH(QVariant, devices);
        QFETCH(bool, ok);
        QFETCH(int, count);
        Data::Response response(Data::RadiologyDeviceType);
        response.setStatus(status);
        // An invalid variant stands for an answer that lacks the parameter altogether.
        if (devices.isValid())
            response.setParameter(QStringLiteral("devices"), devices);
        const RadiologyStudyDialog::DevicesResp answer = RadiologyStudyDialog::devicesFromResponse(response);
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.devices.size(), count);
    }

    // The editor is told that room R1 and device A are taken. Identifiers are compared exactly, so
    // "r1" and " R1" are free, and text is not trimmed, so a single space counts as filled in.
    // Messages come in the order room, device, name.
    void editorValidation_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("all empty") << QString() << QString() << QString()
                                   << QStringList{"Puudub ruumi ID", "Puudub seadme ID", "Puudub seadme nimi"};
        QTest::newRow("used ids") << "R1" << "A" << "Seade"
                                  << QStringList{"Ruumi ID on juba kasutusel", "Seadme ID on juba kasutusel"};
        QTest::newRow("case differs") << "r1" << "a" << "Seade" << QStringList();
        QTest::newRow("leading space differs") << " R1" << "B" << "Seade" << QStringList();
        QTest::newRow("spaces count as filled") << "R9" << " " << "  " << QStringList();
    }

    void editorValidation()
    {
        QFETCH(QString, room);
        QFETCH(QString, device);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        RadiologyDeviceEditor editor(2, {QStringLiteral("R1")}, {QStringLiteral("A")});
        editor.form()->lineEdit_roomId->setText(room);
        editor.form()->lineEdit_deviceId->setText(device);
        editor.form()->lineEdit_deviceName->setText(name);
        // validate judges the device it is given, so the form is first read into one with
        // device().
        QCOMPARE(editor.validate(editor.device()), messages);
    }

    // The checks for missing and for used are separate. When an empty string is among the used
    // ids, an empty field breaks both rules and gets both messages.
    void emptyIdAmongUsedIdsIsAlsoInUse()
    {
        RadiologyDeviceEditor editor(2, {QString()}, {QString()});
        QCOMPARE(editor.validate(editor.device()),
                 (QStringList{"Puudub ruumi ID", "Ruumi ID on juba kasutusel", "Puudub seadme ID",
                              "Seadme ID on juba kasutusel", "Puudub seadme nimi"}));
    }

    void editorSavesOnlyAValidDevice()
    {
        // Collects the message boxes so that the test can read their kind, title and text.
        RecordingNotifier notifier;
        RadiologyDeviceEditor editor(3, {QStringLiteral("R1")}, {});
        QCOMPARE(editor.form()->label_clinicName->text(), QStringLiteral("Kliinik 3"));
        QSignalSpy saved(&editor, &RadiologyDeviceEditor::saved);
        editor.show();
        editor.form()->lineEdit_roomId->setText(QStringLiteral("R1"));
        // The first save must fail in full: no signal, one warning that lists every problem, and
        // the window still open with the typed text in place.
        editor.form()->btn_save->click();
        QCOMPARE(saved.count(), 0);
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().kind, Notifier::Warning);
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Valideerimine"));
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Seadme info on puudulik:\n- Ruumi ID on juba kasutusel\n"
                                                             "- Puudub seadme ID\n- Puudub seadme nimi"));
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.form()->lineEdit_roomId->text(), QStringLiteral("R1"));

        editor.form()->lineEdit_roomId->setText(QStringLiteral("R2"));
        // Two characters are typed and the saved device has "X", so the field holds one character.
        // The accession prefix relies on device ids of that length.
        QTest::keyClicks(editor.form()->lineEdit_deviceId, QStringLiteral("XY"));
        editor.form()->lineEdit_deviceName->setText(QStringLiteral("Panoraam"));
        editor.form()->cb_cephalogram->setChecked(true);
        editor.form()->btn_save->click();
        // Still the one box from the failed attempt, so the valid save brought up no new warning.
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(saved.count(), 1);
        // The signal carries the device as its first argument, with the editor's clinic, 3, filled
        // in.
        const Data::RadiologyDevice device = saved.first().first().value<Data::RadiologyDevice>();
        QCOMPARE(device.clinicId(), 3u);
        QCOMPARE(device.roomId(), QStringLiteral("R2"));
        QCOMPARE(device.deviceId(), QStringLiteral("X"));
        QCOMPARE(device.procedureCodes(), QStringList{QStringLiteral("OPTPE002")});
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    }

    // Loads a stored device and reads it straight back. Ticks are not a faithful copy of the
    // stored codes: RGIPE017 alone ticks the intraoral box, and four codes go in but 54 come out.
    void editorCodes()
    {
        Data::RadiologyDevice stored;
        stored.setClinicId(2);
        stored.setRoomId(QStringLiteral("R1"));
        stored.setDeviceId(QStringLiteral("AB"));
        stored.setDeviceName(QStringLiteral("Seade"));
        stored.setProcedureCodes({QStringLiteral("KTKPE008"), QStringLiteral("RGIPE017"), QStringLiteral("ZZZ001"),
                                  QStringLiteral("OPTPE001")});
        RadiologyDeviceEditor editor(stored, {}, {});
        QVERIFY(editor.form()->cb_intraoral->isChecked());
        QVERIFY(editor.form()->cb_coneBeamTeeth->isChecked());
        QCOMPARE(editor.form()->cb_coneBeamTeeth->text(), QStringLiteral("Hambad koonuskimp"));
        QVERIFY(!editor.form()->cb_cephalogram->isChecked());
        // The stored id "AB" is cut to the field's single character.
        QCOMPARE(editor.form()->lineEdit_deviceId->text(), QStringLiteral("A"));
        // One intraoral code stands for all 52 teeth; the single codes follow in form order and a
        // code without a box is dropped.
        const QStringList codes = editor.device().procedureCodes();
        // 52 tooth codes and two single ones. OPTPE001 comes before KTKPE008 although it was
        // stored after it.
        QCOMPARE(codes.size(), 52 + 2);
        QCOMPARE(codes.first(), QStringLiteral("RGIPE001"));
        QCOMPARE(codes.at(51), QStringLiteral("RGIPE052"));
        QCOMPARE(codes.mid(52), (QStringList{"OPTPE001", "KTKPE008"}));
        QCOMPARE(editor.device().clinicId(), 2u);
        editor.show();
        // A picture for looking at by eye, written to the build directory. No check depends on it.
        editor.grab().save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(QStringLiteral("radiology-editor.png")));
    }

    // ---- requests ----

    void accessionPrefix_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("long account") << "ZUV1001" << "A" << "ZUV1A";
        QTest::newRow("three characters") << "ABC" << "D" << "ABCD";
        QTest::newRow("two-character device") << "ZUV1001" << "AB" << "ZUV1";
        QTest::newRow("no account") << "" << "A" << "A";
    }

    void accessionPrefix()
    {
        QFETCH(QString, account);
        QFETCH(QString, deviceId);
        QFETCH(QString, prefix);
        RecordingNotifier notifier;
        QList<unsigned> asked;
        RadiologySession session;
        // Stands in for the account lookup and notes which clinic was asked about.
        session.imageBankAccount = [&](unsigned clinicId) {
            asked << clinicId;
            return account;
        };
        RadiologySession::install(session);
        RadiologyStudy study(Data::Patient(), ClinicListModel::clinic(3), Data::User());
        RadiologyStudyDialog dialog;
        dialog.setStudy(&study);
        Data::RadiologyDevice device;
        device.setDeviceId(deviceId);
        QCOMPARE(dialog.accessionPrefix(device), prefix);
        // Asked once, for the study's clinic 3 and not for the login's clinic 2.
        QCOMPARE(asked, QList<unsigned>{3});
        // The installed callback refers to local variables of this test, so an empty session
        // replaces it before they go out of scope.
        RadiologySession::install(RadiologySession());
    }

    // The switch needs both an explicit true and an account that is not empty. A setting that is
    // absent counts as off.
    void worklistSwitch_data()
    {
        QTest::addColumn<QVariant>("worklist");
        QTest::addColumn<QVariant>("account");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on with account") << QVariant(true) << QVariant(QStringLiteral("ZUV1001")) << true;
        QTest::newRow("on without account") << QVariant(true) << QVariant(QString()) << false;
        QTest::newRow("off") << QVariant(false) << QVariant(QStringLiteral("ZUV1001")) << false;
        QTest::newRow("not set") << QVariant() << QVariant(QStringLiteral("ZUV1001")) << false;
    }

    void worklistSwitch()
    {
        QFETCH(QVariant, worklist);
        QFETCH(QVariant, account);
        QFETCH(bool, enabled);
        // Removed first so that the "not set" row really runs with the key absent.
        m_host.serverValues.remove("Image/radiologyWorklist");
        if (worklist.isValid())
            m_host.serverValues.insert("Image/radiologyWorklist", worklist);
        m_host.serverValues.insert("images/AccNr", account);
        QCOMPARE(radiologyWorklistEnabled(), enabled);
        // Two functions answer the same question and must agree in each case.
        QCOMPARE(isRadiologyWorklistEnabled(), enabled);
        m_host.serverValues.clear();
    }

    // ---- the dialog ----

    void viewModeByState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("description");
        QTest::newRow("scheduled") << "Scheduled" << QStringList{"btn_describe", "btn_cancel", "btn_edit"} << false;
        QTest::newRow("completed") << "Completed" << QStringList{"btn_describe", "btn_edit"} << true;
        QTest::newRow("in progress") << "InProgress" << QStringList() << false;
        QTest::newRow("cancelled") << "Cancelled" << QStringList() << false;
        QTest::newRow("new") << "" << QStringList() << false;
    }

    void viewModeByState()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, buttons);
        QFETCH(bool, description);
        RecordingNotifier notifier;
        RadiologyStudy study(QJsonObject{{QStringLiteral("studyStatus"), state},
                                         {QStringLiteral("studyResultBody"), QStringLiteral("Kaaries")},
                                         {QStringLiteral("procedureCodes"), QStringLiteral("RGIPE011")}});
        RadiologyStudyDialog dialog;
        dialog.setStudy(&study);
        // isVisible is true only once the window itself is shown, so the dialog has to be up
        // before the buttons are collected.
        dialog.show();
        QStringList shown;
        for (QToolButton *button : dialog.form()->btn_Box->findChildren<QToolButton *>()) {
            if (button->isVisible())
                shown << button->objectName();
        }
        // Both lists are sorted because the order in which findChildren returns the buttons is not
        // what is tested.
        std::sort(shown.begin(), shown.end());
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(shown, buttons);
        QVERIFY(!dialog.form()->btn_edit->isEnabled());
        QCOMPARE(dialog.form()->gb_Description->isVisible(), description);
        QCOMPARE(dialog.form()->lbl_studyStatus->text(), study.statusText());
        QVERIFY(!dialog.form()->lbl_accessionNumber->isVisible());
        // The catalogue text followed by the code in brackets. RGIPE009 is tooth 21, so RGIPE011
        // is 23.
        QCOMPARE(dialog.form()->le_procedure->text(), QStringLiteral("Hammas 23 (RGIPE011)"));
        // A completed study shows its description locked. Pressing the describe button switches
        // the same dialog to describe mode, which opens the text for changes and words the send
        // button as an amendment.
        if (state == QLatin1String("Completed")) {
            QVERIFY(!dialog.form()->gb_Description->isEnabled());
            QCOMPARE(dialog.form()->btn_describe->text(), QStringLiteral("Muuda kirjeldust"));
            QCOMPARE(dialog.form()->studyDescription->toPlainText(), QStringLiteral("Kaaries"));
            dialog.form()->btn_describe->click();
            QCOMPARE(dialog.mode(), RadiologyStudyDialog::DescribeMode);
            QVERIFY(dialog.form()->studyDescription->isEnabled() && dialog.form()->gb_Description->isEnabled());
            QCOMPARE(dialog.form()->btn_send_describe->text(), QStringLiteral("Saada muudetud kirjeldus"));
            QVERIFY(dialog.form()->btn_send_describe->isVisible() && dialog.form()->btn_back->isVisible());
        }
        // Without a link the device list fails, whatever the mode.
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Seadmete päring ebaõnnestus"));
    }

    // One row serves the orderer and the reporter, whose rules are the same and whose messages
    // differ. The checks stop at the first problem, in the order first name, last name, code: with
    // no last name and the code "x", only the name is reported. The code must match as a whole, so
    // a trailing space is enough to refuse it.
    void ordererAndReporterChecks_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("orderer");
        QTest::addColumn<QString>("reporter");
        QTest::newRow("valid") << "Mari" << "Maasikas" << "D12345" << QString() << QString();
        QTest::newRow("lower-case letter") << "Mari" << "Maasikas" << "d12345" << "Vigane tellija THT kood"
                                           << "Vigane kirjeldaja THT kood";
        QTest::newRow("four digits") << "Mari" << "Maasikas" << "D1234" << "Vigane tellija THT kood"
                                     << "Vigane kirjeldaja THT kood";
        QTest::newRow("trailing space") << "Mari" << "Maasikas" << "D12345 " << "Vigane tellija THT kood"
                                        << "Vigane kirjeldaja THT kood";
        QTest::newRow("no first name") << "" << "" << "" << "Puudub tellija eesnimi" << "Puudub kirjeldaja eesnimi";
        QTest::newRow("no last name") << "Mari" << "" << "x" << "Puudub tellija perekonnanimi"
                                      << "Puudub kirjeldaja perekonnanimi";
    }

    void ordererAndReporterChecks()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, code);
        QFETCH(QString, orderer);
        QFETCH(QString, reporter);
        RecordingNotifier notifier;
        RadiologyStudyDialog dialog;
        Ui::RadiologyStudy *form = dialog.form();
        form->le_orderdoc_firstName->setText(first);
        form->le_orderdoc_lastName->setText(last);
        form->le_orderdoc_code->setText(code);
        form->le_reporterFirstName->setText(first);
        form->le_reporterLastName->setText(last);
        form->le_reporterCode->setText(code);
        // Unticked, nothing is checked and nothing is sent of them.
        QCOMPARE(dialog.validateOrderer(), QString());
        QCOMPARE(dialog.validateReporter(), QString());
        QVERIFY(dialog.ordererJson().isNull());
        QVERIFY(dialog.reporterJson().isNull());
        // The orderer is switched on by a check box and the reporter by ticking its group box.
        // From here on the same field contents are checked.
        form->checkBox_modifyOrderer->setChecked(true);
        form->gb_reporter->setChecked(true);
        QCOMPARE(dialog.validateOrderer(), orderer);
        QCOMPARE(dialog.validateReporter(), reporter);
        const QJsonObject doctor = dialog.ordererJson().toObject();
        // QJsonObject returns its keys in alphabetical order, so this comparison does not depend
        // on the order of insertion.
        QCOMPARE(doctor.keys(), (QStringList{"firstName", "lastName", "licenceNumber"}));
        // The code goes in as typed, even "D12345 " with its space. Building the JSON does not
        // check it; that is left to validateOrderer.
        QCOMPARE(doctor.value(QLatin1String("licenceNumber")).toString(), code);
    }

    // validateDescription answers true when it has found a problem and shown a box, and false when
    // the description may be sent. Read the other way round, a caller would send exactly the bad
    // ones.
    void describeChecks()
    {
        RecordingNotifier notifier;
        RadiologyStudyDialog dialog;
        QVERIFY(dialog.validateDescription());
        QCOMPARE(notifier.boxes.last().title, QStringLiteral("Kirjelduse lisamine"));
        QCOMPARE(notifier.boxes.last().text, QStringLiteral("Kirjeldus ei tohi olla tühi"));
        dialog.form()->studyDescription->setPlainText(QStringLiteral("Kaaries 36"));
        QVERIFY(!dialog.validateDescription());
        dialog.form()->gb_reporter->setChecked(true);
        // The description is filled in by now, so what stops it is the reporter, who is ticked but
        // has no name.
        QVERIFY(dialog.validateDescription());
        QCOMPARE(notifier.boxes.last().text, QStringLiteral("Puudub kirjeldaja eesnimi"));
    }

    void backInOrderModeClosesWithoutSending()
    {
        RecordingNotifier notifier;
        RadiologyStudy study(Data::Patient(), ClinicListModel::clinic(2), Data::User());
        RadiologyStudyDialog dialog;
        dialog.setStudy(&study);
        // The mode is set after the study, the order the other order-mode tests keep as well.
        dialog.setMode(RadiologyStudyDialog::OrderMode);
        dialog.show();
        QVERIFY(dialog.form()->btn_send->isVisible());
        QVERIFY(dialog.form()->page_procedureSelection->isVisible());
        QVERIFY(dialog.form()->gb_scheduleDate->isEnabled());
        QVERIFY(!dialog.form()->de_scheduleDate->isEnabled());
        // In order mode there is no view to go back to, so the button closes the dialog as
        // rejected.
        dialog.form()->btn_back->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.busyLayer()->isVisible());
    }

    // The reception books the visit; the order is the doctor's, in the visit's doctor's name too.
    void aReceptionistSendsNoOrder()
    {
        RecordingNotifier notifier;
        const Data::User doctor = m_host.currentUser;
        // Runs on every way out, including the early return of a failed check, so the later tests
        // find the doctor logged in again. The copy is declared before the guard and so is still
        // alive when the guard runs.
        const auto restore = qScopeGuard([&] { m_host.currentUser = doctor; });
        m_host.currentUser.setLevel(Data::User::ReceptionLevel);
        Data::User visitDoctor;
        visitDoctor.setId(2);
        // The visit's doctor has a licence code of the accepted form, so the refusal below can
        // come only from the level of the logged-in user.
        visitDoctor.setLicense("D54321");
        RadiologyStudy study(Data::Patient(), ClinicListModel::clinic(2), visitDoctor);
        RadiologyStudyDialog dialog;
        dialog.setStudy(&study);
        dialog.setMode(RadiologyStudyDialog::OrderMode);
        dialog.form()->studyComments->setPlainText(QStringLiteral("Valu"));
        QVERIFY(!dialog.form()->btn_send->isEnabled());
        // Drops the box about the failed device list, so that anything found after the click comes
        // from the click.
        notifier.boxes.clear();
        // click() on a disabled button does nothing, so neither a check nor a message follows.
        dialog.form()->btn_send->click();
        QVERIFY(notifier.boxes.isEmpty());
        QVERIFY(!dialog.busyLayer()->isVisible());
        m_host.currentUser = doctor;
        // The user's level is read when the mode is set. Changing the user alone is not enough,
        // and setting the mode again brings the send button back.
        dialog.setMode(RadiologyStudyDialog::OrderMode);
        QVERIFY(dialog.form()->btn_send->isEnabled());
    }

    // The reason is filled in and the user is a doctor, but without a link no device list has
    // arrived. The missing device is then the one thing reported.
    void orderNeedsADeviceFirst()
    {
        RecordingNotifier notifier;
        RadiologyStudy study(Data::Patient(), ClinicListModel::clinic(2), Data::User());
        RadiologyStudyDialog dialog;
        dialog.setStudy(&study);
        dialog.setMode(RadiologyStudyDialog::OrderMode);
        dialog.form()->studyComments->setPlainText(QStringLiteral("Valu"));
        notifier.boxes.clear();
        dialog.form()->btn_send->click();
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Uuringu tellimine"));
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Seade valimata"));
        QVERIFY(!dialog.busyLayer()->isVisible());
    }
};

// Supplies main() with an application object, which the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(RadiologyTest)
#include "tst_radiology.moc"
