// Writing a referral: the service picker, the orthodontic e-consultation form with its texts,
// checks and pictures, and the referral window against the stand-in, with the transfer of an
// e-consultation's pictures through an image session.

#include "client/src/cache/clinicmodels.h"
#include "client/src/diagnoses/diagnoselistwidget.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/medicalrecord/econsultanswercreationdialog.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/medicalresources.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/orthoeconsultform.h"
#include "client/src/medicalrecord/referralcreationdialog.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/resourcemodels.h"
#include "client/src/medicalrecord/servicepicker.h"
#include "data/core/personalcode.h"
#include "tests/cache/cachetesthost.h"
#include "tests/medicalrecord/dicomfixture.h"
#include "tests/medicalrecord/medicalrecordfixture.h"
#include "tests/medicalrecord/presentationfixture.h"
#include "tests/support/machineservice.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QLayout>
#include <QtTest>

using namespace Zuvelo;

namespace {

template <class T>
T *child(QObject *window, const QString &name)
{
    // The search goes by name and by type, so a widget that keeps its name but changes its class
    // ends the run too. Callers can use the result without a null check.
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no widget %s", qPrintable(name));
    return found;
}

void saveScreenshot(QWidget *window, const QString &name)
{
    // Posted layout requests are handled first, so that the picture shows the current state. This
    // happens also when no folder is set and no picture is taken.
    QCoreApplication::sendPostedEvents();
    // Pictures are taken only when this variable names a folder. The folder must already exist, as
    // QPixmap::save does not create it.
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A press and release as the window system delivers them: to the window under the pointer,
// through its modal state, not straight into the widget.
void clickAsUser(QWidget *target, QPoint at = QPoint())
{
    // A null point stands for the centre. QPoint(0, 0) is null as well, so the top left corner
    // cannot be asked for.
    if (at.isNull())
        at = target->rect().center();
    QWidget *top = target->window();
    // The click goes to the native window, so the target's window must have been shown before and
    // the point is given in that window's coordinates. A modal dialog in front or a wrong scroll
    // position makes such a click miss, which a click sent straight to the widget would hide.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, at));
}

// Keys as the window system sends them: to the focused field, or to the window that holds the
// keyboard when none has the focus.
void typeAsUser(const QString &text)
{
    if (QWidget *focus = QApplication::focusWidget()) {
        QTest::keyClicks(focus, text);
        return;
    }
    // With neither a focused widget nor a focused window nothing is typed, and the caller's check
    // of the text fails. Letters on this path must fit Latin-1, as they are sent one by one as a
    // char.
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return;
    for (const QChar letter : text)
        QTest::keyClick(window, letter.toLatin1());
}

// Without a qualifier code the service gets the code 7905 and no qualifiers. With one it gets 3039
// and a single qualifier, and lists then show the qualifier's name in place of the service's own.
// isOrthodontic also goes by the qualifier.
MedicalService service(const QString &name, const QString &qualifierCode = QString(), const QString &qualifierName = QString())
{
    MedicalService made;
    made.code = qualifierCode.isEmpty() ? QStringLiteral("7905") : QStringLiteral("3039");
    made.name = name;
    if (!qualifierCode.isEmpty())
        made.qualifiers.append({CodeSystem::EConsultQualifiers, QString(), qualifierCode, qualifierName});
    return made;
}

// The validate methods return plain widgets. static_cast does not check, so this may be given
// labels and nothing else.
QStringList shownTexts(const QList<QWidget *> &labels)
{
    QStringList texts;
    for (QWidget *label : labels)
        texts.append(static_cast<QLabel *>(label)->text());
    return texts;
}

// JPEG loses detail when it is written, so tests that compare byte for byte keep this result and
// do not encode the picture a second time.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Files the form's file dialog hands out, one per choice, from a folder of the test.
struct PictureFiles
{
    QTemporaryDir dir;
    // A queue that the dialog handler empties from the front. When it is empty the handler returns
    // an empty path, which is what a cancelled dialog gives.
    QStringList next;
    QStringList asked; // the start path of every dialog

    PictureFiles()
    {
        ModalDialogs::Handlers handlers;
        // The handler keeps a pointer to this object, so a PictureFiles must not be copied or
        // moved while it is installed, and the destructor has to take it out again.
        handlers.openFileName = [this](QWidget *, const QString &, const QString &path, const QString &) {
            asked.append(path);
            return next.isEmpty() ? QString() : next.takeFirst();
        };
        ModalDialogs::install(handlers);
        // Settings go to the test's own folder, away from the user's real ones. The path applies
        // to QSettings objects made after this call, so it has to come before the form first reads
        // its folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        // Without a remembered folder the first dialog's start path does not depend on an earlier
        // test.
        QSettings().remove(QStringLiteral("OrthoEConsultForm/ImgDir"));
    }
    ~PictureFiles() { ModalDialogs::install({}); }

    QString write(const QString &name, const QByteArray &content)
    {
        // Opening for writing replaces a file of the same name. The file is closed when the method
        // ends, so its content is complete before the caller gets the path.
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
};

// A form with every answer given, as the orthodontist's example reads it.
void fillForm(OrthoEConsultForm &form)
{
    // These nine answers are the ones validate asks for besides the pictures: three texts, five
    // choices and the consent. A form filled here still lacks its ten pictures.
    child<QPlainTextEdit>(&form, "textEdit_problem")->setPlainText(QStringLiteral("Ristumus"));
    child<QPlainTextEdit>(&form, "textEdit_question")->setPlainText(QStringLiteral("Kas ravida?"));
    child<QPlainTextEdit>(&form, "textEdit_hygiene")->setPlainText(QStringLiteral("Hea"));
    // click also emits clicked, which setChecked does not, so the form reacts as it does to a
    // user.
    for (const char *yes : {"radioBtn_restoredDentitionYes", "radioBtn_cooperativePatientYes"})
        child<QRadioButton>(&form, yes)->click();
    for (const char *no : {"radioBtn_functionalAbnormalitiesNo", "radioBtn_oralAbnormalitiesNo", "radioBtn_tmlAbnormalitiesNo"})
        child<QRadioButton>(&form, no)->click();
    child<QCheckBox>(&form, "checkBox_patientConsent")->setChecked(true);
}

// The check digit is computed and not typed, so the code passes a check with the same function.
// Change the first ten digits in both places.
const QString Kati = QStringLiteral("4850615012") + QString::number(Data::personalCodeCheckDigit(QStringLiteral("4850615012")));

// The window against the stand-in: its managers on one client, the patient Kati Karu, the
// clinic with the image-bank account "ZUV1001" and the demo providers.
struct Creation
{
    CacheDatabase cache;
    MedicalRecordFixture records;
    PresentationFixture presentation;
    RecordingNotifier notifier;
    MedicalRecordManagerClient client;
    ReferralStateManager states{&client};
    MedicalResourceQueryManager resources{&client};
    // The texts of the questions asked so far. A test that expects none checks that this list is
    // empty.
    QStringList questions;
    // Read again at each call through the hook set in the constructor, so a test may change it
    // after the window has been opened.
    QString account = QStringLiteral("ZUV1001");

    Creation()
    {
        // The services' reference table stays in the cache file from an earlier login.
        QSqlQuery services;
        // A query made without a database uses the default connection, which has to be open by
        // now. An existing table keeps its rows, so a test that counts services empties or
        // recreates it first.
        services.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS services (`code` CHAR(6), `name` TEXT, "
                                     "`speciality` CHAR(4), `specialityName` VARCHAR(64))"));
        records.service([](MedicalRecords &service) { service.addReferralDemo(); });
        // Expiry dates are reckoned from the server's time, so a fixed one makes them predictable:
        // an e-consultation sent on 2024-12-20 expires 15 days later, on 2025-01-04.
        records.link->host.serverTime = QDateTime(QDate(2024, 12, 20), QTime(10, 0));
        // Each question is noted and answered with yes, so closing a window does not stop the test
        // at a real box. closingAsksUnlessSent puts its own hook in place of this one.
        setQuestionHook([this](const QString &, const QString &text) {
            questions.append(text);
            return true;
        });
        // The clinic's number is ignored: every clinic gets the same account. The form offers
        // pictures only when there is one.
        OrthoEConsultForm::setImageBankAccount([this](unsigned) { return account; });
    }
    ~Creation()
    {
        // Both hooks hold a pointer to this object and would be called after its end if they
        // stayed.
        setQuestionHook(nullptr);
        OrthoEConsultForm::setImageBankAccount(nullptr);
    }

    // A patient with both a phone number and an e-mail address, since the window refuses to open
    // when both are missing. Tests for that case empty the two fields on the copy they get.
    static Data::Patient patient()
    {
        Data::Patient patient;
        patient.setFirstName(QStringLiteral("Kati"));
        patient.setLastName(QStringLiteral("Karu"));
        patient.setPatientCode(Kati.toUtf8());
        patient.setEst(true);
        patient.setGender(1);
        patient.setBirthDate(QDate(1985, 6, 15));
        patient.setCell("+3725551234");
        patient.setEmail("kati@example.ee");
        return patient;
    }

    // Opens the window and, for a kind other than 0, goes on past the selector page to the form.
    // Kind 0 stays on the selector. The window keeps pointers to the managers here, so it must be
    // destroyed before this object; tests get that by declaring the Creation first.
    std::unique_ptr<ReferralCreationDialog> window(int kind)
    {
        auto window = std::make_unique<ReferralCreationDialog>(&states, &resources);
        window->setPatient(patient());
        Data::User user;
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Maasikas"));
        user.setLicense("D12345");
        user.setParam(QStringLiteral("email"), QStringLiteral("mari@kliinik.ee"));
        window->setUser(user);
        Data::Clinic clinic;
        clinic.setId(1);
        clinic.setName(QStringLiteral("Demo kliinik"));
        clinic.setRegNo("10000001");
        clinic.setPhone1("+3726000000");
        clinic.setEmail("info@kliinik.ee");
        window->setClinic(clinic);
        // Patient, user and clinic are set before this, since the first show fills the patient's
        // e-mail address into its field and refuses a patient who cannot be reached.
        window->showIfPatientReachable();
        if (kind != 0) {
            auto *types = child<QComboBox>(window.get(), QStringLiteral("comboBox_referralType"));
            // The entry is looked up by its data. Its position is not the kind's number:
            // e-consultation is kind 1 but stands last in the list.
            types->setCurrentIndex(types->findData(kind));
            child<QPushButton>(window.get(), QStringLiteral("button_selectReferralType"))->click();
        }
        return window;
    }

    // Chooses the picker's service by its listed name, once the catalogue is there.
    static bool choose(ReferralCreationDialog *window, const QString &name)
    {
        // Returns false when the catalogue does not arrive or lacks the name. The caller wraps the
        // call in QVERIFY, so a failure is reported at the caller's own line.
        auto *picker = child<ServicePicker>(window, QStringLiteral("ServicePicker"));
        auto *list = child<QListView>(picker, QStringLiteral("listView_services"));
        if (!LinkFixture::waitFor([&] { return list->model()->rowCount() > 0; }))
            return false;
        // The search starts at the first row and stops at one hit. It has to be exact, since
        // several services in these tests begin with the same word.
        const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        // chooseCurrentService takes the list's current row; without one it shows a box and
        // chooses nothing. Nothing is clicked here, so this works while the picker is hidden.
        list->setCurrentIndex(found.first());
        picker->chooseCurrentService();
        return true;
    }

    static void setMainDiagnosis(ReferralCreationDialog *window)
    {
        // The list widget takes the same row format that readDiagnoses reads. There a statistical
        // type of 3 becomes the frequency 2; a type outside 1 to 3 would stop the referral from
        // being built.
        child<DiagnoseListWidget>(window, QStringLiteral("mainDiagnosisListWidget"))
            ->fromJson(QJsonArray{QJsonObject{{QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), QStringLiteral("K07.2")},
                                                                                   {QStringLiteral("name"), QStringLiteral("Hambakaarte suhte anomaaliad")}}},
                                              {QStringLiteral("type"), QStringLiteral("MAIN")},
                                              {QStringLiteral("statType"), 3}}});
    }

    // The service's calls travel inside one request type that carries the method, the path and the
    // body as parameters. A call without a body still adds an empty object, so the size of the
    // list is the number of calls. Wait for an answer before taking the first entry, as the list
    // is empty until something has been sent.
    QList<QJsonObject> bodies(const QString &method, const QString &endpoint)
    {
        QList<QJsonObject> found;
        for (const Data::Request &request : records.requests(Data::MedicalRecordManagerRequest))
            if (request.parameter(QStringLiteral("httpMethod")).toString() == method
                && request.parameter(QStringLiteral("endpoint")).toString() == endpoint)
                found.append(QJsonDocument::fromJson(request.parameter(QStringLiteral("requestBody")).toByteArray()).object());
        return found;
    }

    // Picture uploads are told from the other calls by a flag on the request and not by their
    // path, so they are counted here and not through bodies.
    int uploads() const
    {
        int count = 0;
        for (const Data::Request &request : const_cast<Creation *>(this)->records.requests(Data::MedicalRecordManagerRequest))
            count += request.parameter(QStringLiteral("eConsultImage")).toBool() ? 1 : 0;
        return count;
    }

    // Texts of the boxes in the order they were shown. Comparing the whole list also catches a box
    // that should not have come.
    QStringList boxes() const
    {
        QStringList texts;
        for (const RecordingNotifier::Box &box : notifier.boxes)
            texts.append(box.text);
        return texts;
    }
};

} // namespace

// One object runs all the slots, but it has no members: the state lives in the Creation or
// PictureFiles each slot makes for itself, and ends with it.
class TestReferralCreation : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before the other slots, so the registration is done before a
    // request is made.
    void initTestCase() { Data::registerTypes(); }

    // ---- the service picker and the specialties ----

    void pickerFiltersAndChooses()
    {
        RecordingNotifier notifier;
        ServicePicker picker;
        // The third service has a qualifier and is listed as "Ortodontia", so filtering and
        // choosing go by that name and not by "E-konsultatsioon".
        picker.setServices({service(QStringLiteral("Panoraamröntgen")), service(QStringLiteral("Koonuskiir-KT")),
                            service(QStringLiteral("E-konsultatsioon"), QStringLiteral("EOD01"), QStringLiteral("Ortodontia"))});
        picker.show();
        // Focus and key handling depend on an active window, and the checks of hasFocus further
        // down would fail without this wait.
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        auto *filter = child<QLineEdit>(&picker, QStringLiteral("lineEdit_filter"));
        auto *list = child<QListView>(&picker, QStringLiteral("listView_services"));
        QCOMPARE(list->model()->index(2, 0).data().toString(), QStringLiteral("Ortodontia"));

        // Upper case finds "Panoraamröntgen", so the comparison ignores case for letters outside
        // ASCII too.
        filter->setText(QStringLiteral("RÖNT"));
        QCOMPARE(list->model()->rowCount(), 1);
        // None of the names holds a question mark, yet all three rows stay, so it is not searched
        // for as an ordinary character.
        filter->setText(QStringLiteral("?"));
        QCOMPARE(list->model()->rowCount(), 3);
        // No row is left, and the Down key must cope with that: there is no first row to make
        // current.
        filter->setText(QStringLiteral("zzz"));
        filter->setFocus();
        QTest::keyClick(filter, Qt::Key_Down);
        QVERIFY2(!list->currentIndex().isValid(), "nothing to move into");

        // Enter in the filter chooses nothing and does not accept the dialog.
        filter->setText(QStringLiteral("t"));
        QTest::keyClick(filter, Qt::Key_Return);
        QVERIFY(picker.isVisible());
        QVERIFY(!picker.chosenService());
        // Choosing without a current row gives one warning box and leaves the dialog without a
        // choice.
        picker.chooseCurrentService();
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Teenus valimata"));

        // The arrow keys join the two widgets: Down in the filter makes the first row current, Up
        // and Down move within the list, and Up on the first row gives the focus back to the
        // filter.
        QTest::keyClick(filter, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(filter->hasFocus());
        // All three names contain a "t", so the filter above still lists them and row 2 is the
        // service with the qualifier.
        list->setCurrentIndex(list->model()->index(2, 0));
        QSignalSpy chosen(&picker, &ServicePicker::choiceChanged);
        // Enter in the list does what Enter in the filter must not do: it chooses the row, reports
        // the change once and accepts the dialog.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.chosenServiceName(), QStringLiteral("Ortodontia"));

        // Shown again: empty filter, no selection, the choice kept; a new list forgets it.
        picker.show();
        QVERIFY(filter->text().isEmpty());
        QVERIFY(!list->selectionModel()->hasSelection());
        QCOMPARE(picker.chosenService()->qualifiers.first().code, QStringLiteral("EOD01"));
        // The old choice may not be in the new list, so it is dropped, and the name becomes empty
        // rather than keeping the old text.
        picker.setServices({service(QStringLiteral("Vereanalüüs"))});
        QVERIFY(!picker.chosenService());
        QCOMPARE(picker.chosenServiceName(), QString());
    }

    void specialtiesAndServicesRead()
    {
        SpecialtiesModel specialties;
        // The tester follows the model's signals and reports a broken rule, such as a changed row
        // count without the matching insert or reset, as a failure of this test. It has to be
        // attached before setItems to see that change.
        QAbstractItemModelTester tester(&specialties, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The placeholder takes row 0, so one specialty makes two rows and the specialties begin
        // at row 1.
        specialties.setPlaceholderText(QStringLiteral("(määramata)"));
        specialties.setItems({{QStringLiteral("D02"), QStringLiteral("Ortodont")}});
        QCOMPARE(specialties.rowCount(), 2);
        QCOMPARE(specialties.index(0, 0).data().toString(), QStringLiteral("(määramata)"));
        QCOMPARE(specialties.index(1, 0).data().toString(), QStringLiteral("Ortodont (D02)"));
        ServicesModel services;
        // A service without a qualifier is shown by its name alone. One with a qualifier is shown
        // by the qualifier's name with the service's code in brackets.
        services.setItems({service(QStringLiteral("Vereanalüüs")), service(QStringLiteral("E"), QStringLiteral("EOD01"), QStringLiteral("Ortodontia"))});
        QCOMPARE(services.index(0, 0).data().toString(), QStringLiteral("Vereanalüüs"));
        QCOMPARE(services.index(1, 0).data().toString(), QStringLiteral("Ortodontia (3039)"));
    }

    // ---- the orthodontic form ----

    void orthodonticTexts()
    {
        OrthoEConsultForm form;
        // Nothing entered: both purpose headings, the four answer lines and the gap.
        QCOMPARE(form.purposeText(), QStringLiteral("Probleemi kirjeldus:\n\n\nKüsimus ortodondile:\n"));
        // Blocks are joined by a line of three equal signs with a blank line on either side. The
        // blocks for diseases, medicines, allergies and dental care vanish when nothing is
        // entered. An unanswered choice reads "ei" here just like an answered no, and it is
        // validate that tells the two apart.
        QCOMPARE(form.anamnesisText(),
                 QStringLiteral("Patsiendi suuhügieen:\n\n\n===\n\n"
                                "Patsiendil on saneeritud hammaskond: ei\n\n===\n\n"
                                "Patsiendil esineb funktsioonianomaaliaid: ei\n\n===\n\n"
                                "Patsiendil esineb keele-, põse-, huulekidade anomaaliaid: ei\n\n===\n\n"
                                "Patsiendil esineb TML kaebusi (valud, helid, deviatsioonid): ei\n\n===\n\n"
                                "Sagitaalne lahi: 0 mm"));

        // The example: checked in another order than the form's, listed in the form's.
        child<QCheckBox>(&form, QStringLiteral("checkBox_asthma"))->setChecked(true);
        child<QCheckBox>(&form, QStringLiteral("checkBox_hypertension"))->setChecked(true);
        child<QPlainTextEdit>(&form, QStringLiteral("textEdit_hygiene"))->setPlainText(QStringLiteral("Hea"));
        child<QRadioButton>(&form, QStringLiteral("radioBtn_restoredDentitionYes"))->click();
        // The additional text belongs to the answer before it and stays in the same block, under a
        // heading of its own.
        child<QPlainTextEdit>(&form, QStringLiteral("textEdit_restoredDentition"))->setPlainText(QStringLiteral("Kõik ravitud"));
        for (const char *no : {"radioBtn_functionalAbnormalitiesNo", "radioBtn_oralAbnormalitiesNo", "radioBtn_tmlAbnormalitiesNo"})
            child<QRadioButton>(&form, QLatin1String(no))->click();
        child<QSpinBox>(&form, QStringLiteral("spinBox_sagittalGap"))->setValue(4);
        child<QPlainTextEdit>(&form, QStringLiteral("textEdit_dentalCare"))->setPlainText(QStringLiteral("Täidised"));
        QCOMPARE(form.anamnesisText(),
                 QStringLiteral("Kroonilised ja akuutsed haigused:\n- Hüpertensioon\n- Astma\n\n===\n\n"
                                "Patsiendi suuhügieen:\nHea\n\n===\n\n"
                                "Patsiendil on saneeritud hammaskond: jah\n\nHammaskonna lisainfo:\nKõik ravitud\n\n===\n\n"
                                "Patsiendil esineb funktsioonianomaaliaid: ei\n\n===\n\n"
                                "Patsiendil esineb keele-, põse-, huulekidade anomaaliaid: ei\n\n===\n\n"
                                "Patsiendil esineb TML kaebusi (valud, helid, deviatsioonid): ei\n\n===\n\n"
                                "Sagitaalne lahi: 4 mm\n\n===\n\n"
                                "Hambaravi:\nTäidised"));

        // Medications before allergies; an extra text alone makes its block; texts are not escaped.
        child<QPlainTextEdit>(&form, QStringLiteral("textEdit_allergies"))->setPlainText(QStringLiteral("Tolm\n===\n"));
        child<QCheckBox>(&form, QStringLiteral("checkBox_steroids"))->setChecked(true);
        QCOMPARE(form.medicationsText(), QStringLiteral("Ravimid:\n- Steroidid"));
        // A heading for the ticked entries appears only when something is ticked, so the text
        // alone gives one heading. The separator typed by the user stays as it is, and its final
        // newline adds to the two of the real separator, which gives the three newlines expected
        // below.
        QCOMPARE(form.allergiesText(), QStringLiteral("Allergiate lisainfo:\nTolm\n===\n"));
        QVERIFY(form.anamnesisText().startsWith(
            QStringLiteral("Kroonilised ja akuutsed haigused:\n- Hüpertensioon\n- Astma\n\n===\n\nRavimid:\n- Steroidid\n\n===\n\n"
                           "Allergiate lisainfo:\nTolm\n===\n\n\n===\n\nPatsiendi suuhügieen:")));

        // Two lines stand here from the start, both with "ei". The representative's line is added
        // in front of them.
        QCOMPARE(form.consentTexts(), QStringList({QStringLiteral("Patsient on nõus e-konsultatsiooniks: ei"),
                                                   QStringLiteral("Patsient on koostöövalmis: ei")}));
        // The name alone adds no line. It counts only once the representative's group is checked,
        // so a name left in an unchecked group does not get into the referral.
        child<QLineEdit>(&form, QStringLiteral("lineEdit_repName"))->setText(QStringLiteral("Ants Karu"));
        QCOMPARE(form.consentTexts().size(), 2);
        child<QGroupBox>(&form, QStringLiteral("groupBox_repConsent"))->setChecked(true);
        child<QCheckBox>(&form, QStringLiteral("checkBox_patientConsent"))->setChecked(true);
        child<QRadioButton>(&form, QStringLiteral("radioBtn_cooperativePatientYes"))->click();
        QCOMPARE(form.consentTexts(), QStringList({QStringLiteral("Patsiendi esindaja, Ants Karu, on nõus e-konsultatsiooniks."),
                                                   QStringLiteral("Patsient on nõus e-konsultatsiooniks: jah"),
                                                   QStringLiteral("Patsient on koostöövalmis: jah")}));
    }

    void orthodonticChecks()
    {
        // The account is given before the form is made. The second form below is made after it is
        // cleared and comes without pictures.
        OrthoEConsultForm::setImageBankAccount([](unsigned) { return QStringLiteral("ZUV1001"); });
        {
            OrthoEConsultForm form;
            form.show();
            QVERIFY(form.imageBankEnabled());
            QVERIFY(!child<QLabel>(&form, QStringLiteral("label_pildipankDisabled"))->isVisible());
            QList<QWidget *> shown = form.validate();
            // Nineteen messages: nine for the questions and ten for the pictures. The list runs
            // from the top of the form to the bottom, and the positions checked here depend on
            // that order.
            QCOMPARE(shown.size(), 19);
            QCOMPARE(shown.first()->objectName(), QStringLiteral("label_problemError"));
            QCOMPARE(shown.at(7)->objectName(), QStringLiteral("label_patientConsentError"));
            QCOMPARE(shown.at(8)->objectName(), QStringLiteral("label_cooperativePatientError"));
            QCOMPARE(shown.at(9)->objectName(), QStringLiteral("label_panoramicXrayError"));
            QCOMPARE(shownTexts(shown).count(QStringLiteral("Pilt valimata")), 10);
            QCOMPARE(shownTexts(shown).count(QStringLiteral("Vastusevalik tegemata")), 5);
            // The representative's name becomes required, and its message comes right after the
            // patient's consent. It takes position 8, which the cooperation message held before,
            // and the total grows from 19 to 20.
            child<QGroupBox>(&form, QStringLiteral("groupBox_repConsent"))->setChecked(true);
            shown = form.validate();
            QCOMPARE(shown.size(), 20);
            QCOMPARE(shown.at(8)->objectName(), QStringLiteral("label_repNameError"));
            QCOMPARE(static_cast<QLabel *>(shown.at(8))->text(), QStringLiteral("Puudub patsiendi esindaja nimi"));

            // Corrections take their own messages away, and only theirs.
            child<QGroupBox>(&form, QStringLiteral("groupBox_repConsent"))->setChecked(false);
            QVERIFY(!child<QLabel>(&form, QStringLiteral("label_repNameError"))->isVisible());
            child<QRadioButton>(&form, QStringLiteral("radioBtn_tmlAbnormalitiesNo"))->click();
            QVERIFY(!child<QLabel>(&form, QStringLiteral("label_tmlAbnormalitiesError"))->isVisible());
            QVERIFY(child<QLabel>(&form, QStringLiteral("label_oralAbnormalitiesError"))->isVisible());
            // A single blank counts as a description. The check asks whether the field is empty
            // and does not trim it.
            child<QPlainTextEdit>(&form, QStringLiteral("textEdit_problem"))->setPlainText(QStringLiteral(" "));
            QVERIFY(!child<QLabel>(&form, QStringLiteral("label_problemError"))->isVisible());
            QVERIFY(!shownTexts(form.validate()).contains(QStringLiteral("Puudub probleemi kirjeldus")));
        }
        OrthoEConsultForm::setImageBankAccount(nullptr);
        OrthoEConsultForm form;
        form.show();
        QVERIFY(!form.imageBankEnabled());
        QVERIFY(!child<QGroupBox>(&form, QStringLiteral("groupBox_images"))->isVisible());
        QVERIFY(child<QLabel>(&form, QStringLiteral("label_pildipankDisabled"))->isVisible());
        // Without an image bank the ten pictures are not asked for, which leaves the nine
        // questions. Otherwise a form with hidden picture slots could not be sent.
        QCOMPARE(form.validate().size(), 9);
        QVERIFY(form.images().isEmpty());
    }

    void orthodonticPictures()
    {
        PictureFiles files;
        OrthoEConsultForm::setImageBankAccount([](unsigned) { return QStringLiteral("ZUV1001"); });
        OrthoEConsultForm form;
        form.resize(700, 3000);
        form.show();

        // A PNG with a transparent half becomes a JPEG with white there.
        QImage half(40, 20, QImage::Format_ARGB32);
        // The left half is blue and the right half stays transparent. JPEG has no transparency, so
        // the conversion has to put a colour there, and without a white ground that area could
        // turn black.
        half.fill(Qt::transparent);
        QPainter(&half).fillRect(0, 0, 20, 20, Qt::blue);
        const QString png = files.write(QStringLiteral("half.png"), encoded(half, "PNG"));
        QImage photo(30, 30, QImage::Format_RGB32);
        photo.fill(Qt::red);
        const QByteArray jpegBytes = encoded(photo, "JPG");
        const QString jpeg = files.write(QStringLiteral("photo.jpg"), jpegBytes);
        // The same JPEG under the extension .dcm, for the check that the content decides and not
        // the name.
        const QString fakeDicom = files.write(QStringLiteral("photo.dcm"), jpegBytes);

        // The order of the clicks decides which file goes where: the first click, full occlusion,
        // takes the JPEG and the second, panoramic, takes the PNG.
        files.next = QStringList{jpeg, png};
        child<QPushButton>(&form, QStringLiteral("btn_setFullOcclusion"))->click();
        child<QPushButton>(&form, QStringLiteral("btn_setPanoramicXray"))->click();
        QCOMPARE(form.images().size(), 2);
        // The panoramic picture was chosen second but comes first, so images follows the order of
        // the slots and not the order of choosing.
        const QByteArray converted = form.images().first();
        QBuffer buffer(const_cast<QByteArray *>(&converted));
        QCOMPARE(QImageReader(&buffer).format(), QByteArray("jpeg"));
        const QImage back = QImage::fromData(converted);
        QCOMPARE(back.size(), QSize(40, 20));
        // JPEG shifts colours slightly, so the limits leave room. The sampled columns 5 and 35 lie
        // 15 pixels to either side of the edge at 20, away from the blur there.
        QVERIFY(qBlue(back.pixel(5, 10)) > 200 && qRed(back.pixel(5, 10)) < 60);
        QVERIFY2(qRed(back.pixel(35, 10)) > 240 && qGreen(back.pixel(35, 10)) > 240, "transparent areas are white");
        // A file that is already a JPEG passes through byte for byte and loses no quality to a
        // second encoding.
        QCOMPARE(form.images().at(1), jpegBytes);
        QVERIFY(child<QLabel>(&form, QStringLiteral("label_panoramicXray"))->isVisible());
        QVERIFY(!child<QLabel>(&form, QStringLiteral("label_panoramicXray"))->pixmap()->isNull());

        // The last chosen file is where the next dialog starts, across restarts; a cancel changes nothing.
        QCOMPARE(QSettings().value(QStringLiteral("OrthoEConsultForm/ImgDir")).toString(), png);
        // The queue of files is empty by now, so this dialog counts as cancelled. Its start path
        // is noted all the same.
        child<QPushButton>(&form, QStringLiteral("btn_setLateralLeft"))->click();
        QCOMPARE(files.asked.last(), png);
        QCOMPARE(form.images().size(), 2);
        // The remembered file no longer exists, so the next dialog must start somewhere else than
        // at its path.
        QFile::remove(png);
        files.next = QStringList{fakeDicom};
        child<QPushButton>(&form, QStringLiteral("btn_setPosture"))->click();
        QVERIFY(files.asked.last() != png);
        QCOMPARE(form.images().last(), jpegBytes); // named .dcm, read as the JPEG it is

        // Removing empties the slot: validation names that slot only among the pictures.
        child<QPushButton>(&form, QStringLiteral("btn_removeFullOcclusion"))->click();
        QCOMPARE(form.images().size(), 2);
        // validate also returns the messages of the unanswered questions, so the names are
        // narrowed down by the text that the picture slots share.
        const QStringList missing = [&] {
            QStringList names;
            for (QWidget *label : form.validate())
                if (static_cast<QLabel *>(label)->text() == QLatin1String("Pilt valimata"))
                    names.append(label->objectName());
            return names;
        }();
        QVERIFY(missing.contains(QStringLiteral("label_fullOcclusionError")));
        QVERIFY(!missing.contains(QStringLiteral("label_panoramicXrayError")));
        QVERIFY(!missing.contains(QStringLiteral("label_postureError")));

        // A picture far beyond a photo's size is refused when chosen.
        const QString huge = files.dir.filePath(QStringLiteral("huge.jpg"));
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing gives the file one byte more than the limit without content to write. It is
            // no readable picture, so the message about its size shows that the size is looked at.
            QVERIFY(file.resize(OrthoEConsultForm::MaxImageBytes + 1));
        }
        files.next = QStringList{huge};
        child<QPushButton>(&form, QStringLiteral("btn_setUpperArch"))->click();
        QCOMPARE(form.images().size(), 2);
        QVERIFY(child<QLabel>(&form, QStringLiteral("label_upperArchError"))->isVisible());
        // The validate call above may have left a message in this label, so its visibility alone
        // would prove little; the text shows that the refusal has replaced it.
        QCOMPARE(child<QLabel>(&form, QStringLiteral("label_upperArchError"))->text(), QStringLiteral("Pilt on liiga suur (üle 50 MB)."));
        form.resize(700, form.sizeHint().height());
        saveScreenshot(&form, QStringLiteral("orthodontic-form"));
        OrthoEConsultForm::setImageBankAccount(nullptr);
    }

    void aDicomSlotKeepsTheFileAndShowsTheServersPreview()
    {
        const bool tools = !QStandardPaths::findExecutable(QStringLiteral("img2dcm")).isEmpty();
        ZUVELO_REQUIRE_SERVICE(tools, QStringLiteral("dcmtk's img2dcm is missing"));
        MedicalRecordFixture records;
        PictureFiles files;
        // In this grey palette the index equals the grey value, so the pixels below are plain 0 on
        // the left and 255 on the right.
        QImage picture(40, 40, QImage::Format_Indexed8);
        picture.setColorCount(256);
        for (int i = 0; i < 256; ++i)
            picture.setColor(i, qRgb(i, i, i));
        picture.fill(0);
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixel(x, y, 255);
        const QByteArray dicom = makeDicom(picture);
        QVERIFY(!dicom.isEmpty());
        // The extension says nothing about the format, so the file has to be recognised by its
        // content.
        files.next = QStringList{files.write(QStringLiteral("scan.bin"), dicom)};
        OrthoEConsultForm::setImageBankAccount([](unsigned) { return QStringLiteral("ZUV1001"); });
        OrthoEConsultForm form;
        form.show();
        child<QPushButton>(&form, QStringLiteral("btn_setPanoramicXray"))->click();
        // The slot keeps the file's own bytes. What arrives later from the server is for show and
        // does not replace them.
        QCOMPARE(form.images(), QList<QByteArray>{dicom});
        auto *preview = child<QLabel>(&form, QStringLiteral("label_panoramicXray"));
        // The text stands in until the rendered picture arrives. The wait below tests the pixmap
        // pointer first, since a label without a picture has none.
        QCOMPARE(preview->text(), QStringLiteral("DICOM pildi eelvaate laadimine"));
        QVERIFY(LinkFixture::waitFor([&] { return preview->pixmap() && !preview->pixmap()->isNull(); }));
        const QImage shown = preview->pixmap()->toImage();
        // Sampling at one quarter and three quarters of the width does not depend on how far the
        // preview was scaled. The limits 50 and 200 allow for changes in rendering, and the order
        // of dark and bright would betray a mirrored picture.
        QVERIFY2(qGray(shown.pixel(shown.width() / 4, shown.height() / 2)) < 50, "the stand-in's render: a dark left half");
        QVERIFY2(qGray(shown.pixel(shown.width() * 3 / 4, shown.height() / 2)) > 200, "and a bright right half");
        QCOMPARE(records.requests(Data::DicomImageExtraction).size(), 1);
        OrthoEConsultForm::setImageBankAccount(nullptr);
    }

    // ---- the referral window ----

    void selectorAndKindLayout_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("validity");
        QTest::addColumn<bool>("priority");
        QTest::addColumn<bool>("specialty");
        QTest::addColumn<bool>("doctor");
        QTest::addColumn<bool>("emailEditable");
        QTest::addColumn<QString>("providerLabel");
        // E-consultation is the exception in most columns: it alone lets the e-mail address be
        // edited and marks the institution as required with a star, and it shows neither validity,
        // priority, specialty nor doctor.
        QTest::newRow("e-consultation") << 1 << false << false << false << false << true << QStringLiteral("Asutus *");
        // Specialty belongs to this kind alone, and the validity period to this and the hospital
        // kind.
        QTest::newRow("ambulatory") << 2 << true << true << true << true << false << QStringLiteral("Asutus");
        QTest::newRow("hospital") << 3 << true << true << false << true << false << QStringLiteral("Asutus");
        QTest::newRow("analysis") << 4 << false << true << false << true << false << QStringLiteral("Asutus");
        QTest::newRow("examination") << 5 << false << true << false << true << false << QStringLiteral("Asutus");
        QTest::newRow("procedure") << 6 << false << true << false << true << false << QStringLiteral("Asutus");
    }

    void selectorAndKindLayout()
    {
        QFETCH(int, kind);
        Creation c;
        // Kind 0 leaves the window on its selector page, where no type has been chosen yet.
        auto window = c.window(0);
        auto *types = child<QComboBox>(window.get(), QStringLiteral("comboBox_referralType"));
        QList<int> order;
        for (int i = 0; i < types->count(); ++i)
            order.append(types->itemData(i).toInt());
        // The entries' data in the order shown: the placeholder first, then 2 to 6, and
        // e-consultation last. Code that needs a kind must read the data and not the index.
        QCOMPARE(order, QList<int>({0, 2, 3, 4, 5, 6, 1}));
        QCOMPARE(types->itemText(0), QStringLiteral("(määramata)"));
        if (kind == 1)
            saveScreenshot(window.get(), QStringLiteral("referral-selector"));
        // Going on without a type gives one box and stays on the page, so the submit button does
        // not appear.
        child<QPushButton>(window.get(), QStringLiteral("button_selectReferralType"))->click();
        QCOMPARE(c.boxes(), QStringList{QStringLiteral("Saatekirja tüüp valimata")});
        QVERIFY(!child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->isVisible());

        types->setCurrentIndex(types->findData(kind));
        child<QPushButton>(window.get(), QStringLiteral("button_selectReferralType"))->click();
        QCOMPARE(child<QStackedWidget>(window.get(), QStringLiteral("stackedWidget"))->currentWidget()->objectName(),
                 QStringLiteral("page_content"));
        QVERIFY(child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->isVisible());
        // isVisibleTo asks whether something between the widget and the window is hidden. The
        // answer does not depend on the window's own state on the screen.
        const auto visible = [&](const char *name) { return child<QWidget>(window.get(), QLatin1String(name))->isVisibleTo(window.get()); };
        QFETCH(bool, validity);
        QFETCH(bool, priority);
        QFETCH(bool, specialty);
        QFETCH(bool, doctor);
        QFETCH(bool, emailEditable);
        QFETCH(QString, providerLabel);
        QCOMPARE(visible("groupBox_referralValidityPeriod"), validity);
        QCOMPARE(visible("groupBox_referralPriority"), priority);
        QCOMPARE(visible("comboBox_serviceSpecialty"), specialty);
        QCOMPARE(visible("label_serviceSpecialty"), specialty);
        QCOMPARE(visible("comboBox_serviceDoctor"), doctor);
        QVERIFY(visible("comboBox_serviceProvider"));
        QVERIFY(!visible("widget_orthoEConsultForm"));
        QVERIFY(visible("groupBox_anamnesis"));
        QCOMPARE(!child<QLineEdit>(window.get(), QStringLiteral("lineEdit_patientEmailAddress"))->isReadOnly(), emailEditable);
        QCOMPARE(child<QLabel>(window.get(), QStringLiteral("label_serviceProvider"))->text(), providerLabel);
        QCOMPARE(child<QLineEdit>(window.get(), QStringLiteral("lineEdit_patientName"))->text(), QStringLiteral("Kati Karu"));
        QCOMPARE(child<QLineEdit>(window.get(), QStringLiteral("lineEdit_authorEmailAddress"))->text(), QStringLiteral("mari@kliinik.ee"));
        QCOMPARE(child<QLineEdit>(window.get(), QStringLiteral("lineEdit_organizationCode"))->text(), QStringLiteral("10000001"));
        // Every catalogue but the local one arrives from the server and fills the picker.
        auto *picker = child<ServicePicker>(window.get(), QStringLiteral("ServicePicker"));
        // Kind 2 takes its services from the local table, which may hold no rows here, so nothing
        // is awaited for it.
        QVERIFY(LinkFixture::waitFor([&] { return !picker->services().isEmpty() || kind == 2; }));
        if (kind == 1 || kind == 4) {
            window->resize(900, 700);
            saveScreenshot(window.get(), QStringLiteral("referral-kind%1").arg(kind));
        }
        c.questions.clear();
    }

    void anAmbulatoryWindowListsTheServicesOfItsSpecialty()
    {
        Creation c;
        // The default connection is made only if there is none yet, because adding it again would
        // replace the one in use.
        if (!QSqlDatabase::contains())
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE")).setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(QSqlDatabase::database().open());
        QSqlQuery query;
        // The table is made anew because an earlier test may have left rows in it, and that has to
        // happen before the window is opened, which reads its specialties from these rows.
        QVERIFY(query.exec(QStringLiteral("DROP TABLE IF EXISTS services")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE services (`code` CHAR(6), `name` TEXT, `speciality` CHAR(4), "
                                          "`specialityName` VARCHAR(64))")));
        // One service without a specialty and one with "D02". The list of specialties comes from
        // such rows, so it has the placeholder and one entry.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO services VALUES ('7001', 'Läbivaatus', '', ''), "
                                          "('7101', 'Ortodontiline konsultatsioon', 'D02', 'Ortodont')")));
        auto window = c.window(2);
        auto *specialties = child<QComboBox>(window.get(), QStringLiteral("comboBox_serviceSpecialty"));
        auto *picker = child<ServicePicker>(window.get(), QStringLiteral("ServicePicker"));
        QCOMPARE(specialties->count(), 2);
        QCOMPARE(specialties->currentText(), QStringLiteral("(määramata)"));
        QCOMPARE(specialties->itemText(1), QStringLiteral("Ortodont (D02)"));
        // With no specialty chosen, the picker offers just the service that has none, not the
        // whole table.
        QCOMPARE(picker->services().size(), 1);
        QCOMPARE(picker->services().first().name, QStringLiteral("Läbivaatus"));
        // A new specialty exchanges the picker's services, and the name field goes back to its
        // placeholder, since a service from the former list must not remain chosen.
        specialties->setCurrentIndex(1);
        QCOMPARE(picker->services().size(), 1);
        QCOMPARE(picker->services().first().code, QStringLiteral("7101"));
        QCOMPARE(child<QLineEdit>(window.get(), QStringLiteral("lineEdit_serviceName"))->text(), QStringLiteral("(määramata)"));

        // The chosen specialty goes with the referral's performer.
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Ortodontiline konsultatsioon")));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_referralPurpose"))->setPlainText(QStringLiteral("Hindamine"));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_anamnesis"))->setPlainText(QStringLiteral("Kaebused"));
        Creation::setMainDiagnosis(window.get());
        QSignalSpy created(window.get(), &ReferralCreationDialog::created);
        child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->click();
        QVERIFY(LinkFixture::waitFor([&] { return created.size() == 1; }));
        // No doctor was chosen, so the performer carries the specialty beside a null code. The
        // performer is sent for the specialty's sake alone.
        const QJsonObject performer =
            c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/ambulatory")).first().value(QStringLiteral("performer")).toObject();
        QCOMPARE(performer.value(QStringLiteral("specialty")).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("D02"));
        QVERIFY(performer.value(QStringLiteral("healthWorkerCode")).isNull());
    }

    void providersDoctorsAndTheOrthodonticForm()
    {
        Creation c;
        {
            // The inner block ends the procedure window before the e-consultation window opens, so
            // the doctor queries counted below have no second window behind them.
            auto procedure = c.window(6);
            QVERIFY(Creation::choose(procedure.get(), QStringLiteral("Panoraamröntgen")));
            auto *providers = child<QComboBox>(procedure.get(), QStringLiteral("comboBox_serviceProvider"));
            auto *doctors = child<QComboBox>(procedure.get(), QStringLiteral("comboBox_serviceDoctor"));
            // The placeholder and one institution. The institutions are asked for after the
            // service is chosen, so the box fills later.
            QVERIFY(LinkFixture::waitFor([&] { return providers->count() == 2; }));
            QCOMPARE(providers->currentIndex(), 0);
            QCOMPARE(providers->currentText(), QStringLiteral("(määramata)"));
            providers->setCurrentIndex(1);
            // The register lists one doctor twice: shown once.
            QVERIFY(LinkFixture::waitFor([&] { return doctors->count() == 3; }));
            QCOMPARE(doctors->itemText(1), QStringLiteral("Liis Lepp (D34567)"));
            QCOMPARE(doctors->itemText(2), QStringLiteral("Tõnu Tamm (D34568)"));
        }

        auto window = c.window(1);
        // The procedure window has already asked for doctors, so the number so far is kept and
        // compared, instead of expecting none.
        const int doctorQueries = c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/medical-resource/query/doctors")).size();
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Ortodontiline e-konsultatsioon piltidega")));
        auto *providers = child<QComboBox>(window.get(), QStringLiteral("comboBox_serviceProvider"));
        // Two resources of one organisation: the organisation once.
        QVERIFY(LinkFixture::waitFor([&] { return providers->count() == 2; }));
        QCOMPARE(providers->itemText(1), QStringLiteral("Ortodontia keskus (90000002)"));
        providers->setCurrentIndex(1);
        // A query sent by the new choice would go out through the event loop, so the loop runs
        // once before the count shows that there was none. An e-consultation has no doctor box to
        // fill.
        QCoreApplication::processEvents();
        QCOMPARE(c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/medical-resource/query/doctors")).size(), doctorQueries);
        QCOMPARE(window->getCurrentEConsultService(), QStringLiteral("EOD01"));
        const auto visible = [&](const char *name) { return child<QWidget>(window.get(), QLatin1String(name))->isVisibleTo(window.get()); };
        // The orthodontic form takes the place of the purpose and anamnesis boxes, as it makes
        // both texts itself.
        QVERIFY(visible("widget_orthoEConsultForm"));
        QVERIFY(!visible("groupBox_anamnesis"));
        QVERIFY(!visible("groupBox_referralPurpose"));
        window->resize(900, 700);
        saveScreenshot(window.get(), QStringLiteral("referral-orthodontic"));

        // Another service empties the providers at once and hides the form again.
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Ortodontia e-konsultatsioon")));
        QVERIFY(!visible("widget_orthoEConsultForm"));
        QVERIFY(visible("groupBox_anamnesis"));

        // A service without qualifiers is not orthodontic.
        auto *picker = child<ServicePicker>(window.get(), QStringLiteral("ServicePicker"));
        // The catalogue is replaced with a service that has an empty qualifier list, where taking
        // the first qualifier without a check would fail.
        picker->setServices({service(QStringLiteral("Ilma täpsustuseta"))});
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Ilma täpsustuseta")));
        QCOMPARE(window->getCurrentEConsultService(), QString());
        QVERIFY(!window->isOrthodontic());
    }

    // The service picked as a user picks it, then a click into a box and the keys as the window
    // system sends them: to the window that holds the keyboard and its focused field.
    void typedKeysArriveAfterTheServiceIsPicked_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("box");
        // The button and the service name field both open the picker. With the two text boxes that
        // makes four rows.
        for (const char *opener : {"btn_selectService", "lineEdit_serviceName"}) {
            for (const char *box : {"textEdit_referralPurpose", "textEdit_anamnesis"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(opener), QLatin1String(box))))
                    << QString::fromLatin1(opener) << QString::fromLatin1(box);
        }
    }

    void typedKeysArriveAfterTheServiceIsPicked()
    {
        QFETCH(QString, opener);
        QFETCH(QString, box);
        Creation c;
        QSqlQuery query;
        // The table exists from the constructor of Creation. Its rows are exchanged before the
        // window is made, which reads them.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM services")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO services VALUES ('7101', 'Ortodontiline konsultatsioon', 'D02', 'Ortodont')")));
        auto window = c.window(2);
        QApplication::setActiveWindow(window.get());
        // The keys go to the window that holds the keyboard, so the test cannot begin before this
        // one has it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *specialties = child<QComboBox>(window.get(), QStringLiteral("comboBox_serviceSpecialty"));
        specialties->setCurrentIndex(specialties->findText(QStringLiteral("Ortodont (D02)")));
        auto *picker = child<ServicePicker>(window.get(), QStringLiteral("ServicePicker"));
        auto *scroll = child<QScrollArea>(window.get(), QStringLiteral("scrollArea"));
        // The click is aimed at a place in the window, and a widget scrolled out of the visible
        // area would not be under it.
        scroll->ensureWidgetVisible(child<QWidget>(window.get(), QStringLiteral("btn_selectService")));
        QCoreApplication::processEvents();
        // The picker is modal: it is answered from within its own loop.
        bool picked = false;
        // The timer is set before the click that opens the picker, because that click does not
        // return until the picker closes. The function then runs inside the picker's own event
        // loop.
        QTimer::singleShot(0, picker, [&] {
            // A failed step closes the picker, so that the test goes on to tell of it.
            const auto closed = qScopeGuard([&] {
                if (picker->isVisible())
                    picker->reject();
            });
            QVERIFY(QTest::qWaitFor([&] { return picker->isVisible(); }));
            auto *list = child<QListView>(picker, QStringLiteral("listView_services"));
            // visualRect is given in the viewport's coordinates, so the viewport is the target and
            // not the list.
            clickAsUser(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
            clickAsUser(child<QPushButton>(picker, QStringLiteral("btn_select")));
            picked = true;
        });
        clickAsUser(child<QWidget>(window.get(), opener));
        // A QVERIFY that fails inside the function above leaves that function alone and not the
        // test, so the flag tells whether its last step was reached.
        QVERIFY(picked);
        QCOMPARE(child<QLineEdit>(window.get(), QStringLiteral("lineEdit_serviceName"))->text(),
                 QStringLiteral("Ortodontiline konsultatsioon"));
        // The providers are asked for behind the waiting box, which closes with their answer.
        auto *waiting = window->findChild<LoadingDialog *>();
        QVERIFY(waiting);
        QVERIFY(LinkFixture::waitFor([&] { return !waiting->isVisible(); }));
        QCOMPARE(child<QComboBox>(window.get(), QStringLiteral("comboBox_serviceProvider"))->count(), 2);

        auto *field = child<QPlainTextEdit>(window.get(), box);
        scroll->ensureWidgetVisible(field);
        QCoreApplication::processEvents();
        // The viewport is the child that receives the mouse in a text edit, while the focus goes
        // to the edit itself, as the last check shows.
        clickAsUser(field->viewport());
        typeAsUser(QStringLiteral("Hindamine 36"));
        // The whole text is compared, so a first letter lost on the way to the field would show.
        QCOMPARE(field->toPlainText(), QStringLiteral("Hindamine 36"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
    }

    // The window opens on the screen of its opener, within the screen's free area, whatever the
    // opener's place: also over an opener that reaches below the screen.
    void theWindowOpensOnTheScreen_data()
    {
        QTest::addColumn<QRect>("opener");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // An opener that fills the free area has its own title bar beyond or at the edge, so a
        // window placed exactly over it could stick out.
        QTest::newRow("over the whole screen") << screen;
        // Same size as the free area but moved down by half. With an area 1080 high starting at 0,
        // it would span 540 to 1620, and its centre would lie at the bottom edge.
        QTest::newRow("reaching below the screen")
            << QRect(screen.left(), screen.top() + screen.height() / 2, screen.width(), screen.height());
        QTest::newRow("in the right bottom corner")
            << QRect(screen.right() - 200, screen.bottom() - 150, 200, 150);
    }

    void theWindowOpensOnTheScreen()
    {
        QFETCH(QRect, opener);
        Creation c;
        QWidget parent;
        parent.setGeometry(opener);
        parent.show();
        // The opener's place and screen are dependable once the window system has shown it.
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The window is a child of the opener but lives on the stack. Declared after it, it is
        // destroyed first, so the opener does not try to delete it.
        ReferralCreationDialog window(&c.states, &c.resources, &parent);
        window.setPatient(Creation::patient());
        QVERIFY(window.showIfPatientReachable());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect room = parent.screen()->availableGeometry();
        // frameGeometry includes the title bar and borders, which must fit as well; checking the
        // content alone would let the title bar leave the screen.
        QVERIFY2(room.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.frameGeometry().x()).arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width()).arg(window.frameGeometry().height())));
        // The form below the kind's choice is whole: its buttons are within the window.
        auto *cancel = child<QDialogButtonBox>(&window, QStringLiteral("buttonBox"));
        // The button box's place is mapped to the window first, as its own rectangle counts from
        // its direct parent.
        QVERIFY(window.rect().contains(QRect(cancel->mapTo(&window, QPoint(0, 0)), cancel->size())));
    }

    void aPatientWithoutContactDataIsTold()
    {
        Creation c;
        ReferralCreationDialog window(&c.states, &c.resources);
        Data::Patient patient = Creation::patient();
        patient.setCell(QByteArray());
        // A single zero byte counts as no address, just as the empty phone number does. The length
        // is given because the byte would otherwise end the text at once.
        patient.setEmail(QByteArray("\0", 1));
        window.setPatient(patient);
        // The refusal has three parts: false is returned, the window stays hidden, and one
        // critical box tells what to add.
        QVERIFY(!window.showIfPatientReachable());
        QVERIFY(!window.isVisible());
        QCOMPARE(c.notifier.boxes.size(), 1);
        QCOMPARE(c.notifier.boxes.first().kind, Notifier::Critical);
        QVERIFY(c.notifier.boxes.first().text.startsWith(QStringLiteral("Puuduvad patsiendi kontaktandmed saatekirja koostamiseks.")));
        QVERIFY(c.notifier.boxes.first().text.contains(QStringLiteral("Lisa patsiendi andmetesse meiliaadress või telefoninumber.")));
    }

    void checksInOrderAndScrollToTheTopmost()
    {
        Creation c;
        auto window = c.window(2);
        window->resize(900, 500);
        auto *submit = child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"));
        auto *scroll = child<QScrollArea>(window.get(), QStringLiteral("scrollArea"));
        // The form is scrolled to its end first, so the topmost message is out of view before the
        // submit and the check below proves that the window scrolled back.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        submit->click();
        AmbulatoryReferral empty;
        Referral &common = empty;
        QVERIFY(window->buildReferral(common));
        const QStringList texts = shownTexts(window->validateReferral(empty));
        // The texts come in the order of the checks. The service is checked last although its
        // message stands highest on the form, so the window has to scroll by position and not to
        // the first entry of the list.
        QCOMPARE(texts, QStringList({QStringLiteral("Puudub suunamise eesmärk"), QStringLiteral("Puudub anamnees"),
                                     QStringLiteral("Puudub põhidiagnoos"), QStringLiteral("Tervishoiuteenus valimata")}));
        auto *serviceError = child<QLabel>(window.get(), QStringLiteral("label_serviceError"));
        // The label's place is taken within the scrolled content. It is in view when it lies
        // between the scroll bar's value and that value plus the viewport's height.
        const int at = serviceError->mapTo(scroll->widget(), QPoint()).y();
        QVERIFY2(at >= scroll->verticalScrollBar()->value() && at <= scroll->verticalScrollBar()->value() + scroll->viewport()->height(),
                 "the topmost message is scrolled into view");
        // Failed checks end the submit before a request is made.
        QVERIFY(c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/ambulatory")).isEmpty());

        // A blank is a purpose; CITO without a reason fails, unchecking hides and does not send it.
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_referralPurpose"))->setPlainText(QStringLiteral(" "));
        QVERIFY(!child<QLabel>(window.get(), QStringLiteral("label_referralPurposeError"))->isVisible());
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_anamnesis"))->setPlainText(QStringLiteral("Kaebused"));
        auto *priority = child<QGroupBox>(window.get(), QStringLiteral("groupBox_referralPriority"));
        // Checking the group makes the referral urgent, and the empty reason then becomes a
        // message of its own.
        priority->setChecked(true);
        Creation::setMainDiagnosis(window.get());
        QVERIFY(!child<QLabel>(window.get(), QStringLiteral("label_mainDiagnosisError"))->isVisible());
        AmbulatoryReferral urgent;
        QVERIFY(window->buildReferral(urgent));
        QVERIFY(shownTexts(window->validateReferral(urgent)).contains(QStringLiteral("Puudub prioriteetse (CITO) saatekirja põhjendus")));
        child<QTextEdit>(window.get(), QStringLiteral("textEdit_priorityExplanation"))->setPlainText(QStringLiteral("Valu"));
        // The reason stays in its field when the group is unchecked, so buildReferral has to leave
        // it out itself: the referral built next has no urgency and an empty explanation.
        priority->setChecked(false);
        QVERIFY(!child<QLabel>(window.get(), QStringLiteral("label_priorityError"))->isVisible());
        AmbulatoryReferral calm;
        QVERIFY(window->buildReferral(calm));
        QVERIFY(!calm.priority.urgent);
        QVERIFY(calm.priority.explanation.isEmpty());
        QCOMPARE(calm.notes, QString());
        QCOMPARE(calm.mainDiagnosis.rhk10Code, QStringLiteral("K07.2"));
        QCOMPARE(calm.patient.contactInfo.phoneNumber, QStringLiteral("+3725551234"));
        QCOMPARE(calm.authorOrganization.contactInfo.phoneNumber, QStringLiteral("+3726000000"));
    }

    // Answering a marked field does not move the fields below it; the next check gives the place back.
    void anAnsweredMarkKeepsTheFormInPlace()
    {
        Creation c;
        auto window = c.window(2);
        window->resize(900, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *content = child<QScrollArea>(window.get(), QStringLiteral("scrollArea"))->widget();
        // Hiding or showing a label changes the layout later, through the event loop. Activating
        // it and running the loop gives final positions; measured without this, the old ones could
        // be compared.
        const auto settle = [content] {
            content->layout()->activate();
            QCoreApplication::processEvents();
        };
        auto *below = child<QWidget>(window.get(), QStringLiteral("groupBox_anamnesis"));
        // Nothing has been filled in, so this submit marks the fields and sends nothing.
        child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->click();
        settle();
        auto *mark = child<QLabel>(window.get(), QStringLiteral("label_referralPurposeError"));
        QVERIFY(mark->isVisible());
        const int marked = below->mapTo(content, QPoint()).y();
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_referralPurpose"))->setPlainText(QStringLiteral("Valu"));
        settle();
        QVERIFY(!mark->isVisible());
        // The hidden mark keeps its height, so the box below has not moved while the user types.
        QCOMPARE(below->mapTo(content, QPoint()).y(), marked);
        child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->click();
        settle();
        // The second check lays the form out anew. The purpose has no mark now, so the box below
        // moves up by its room.
        QVERIFY(below->mapTo(content, QPoint()).y() < marked);
    }

    void anAmbulatoryReferralIsSentWithItsValidity_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("expiry");
        QTest::newRow("3 years") << QDate(2024, 1, 31) << QStringLiteral("3 aastat") << QDate(2027, 1, 31);
        // Six months after 31 August would be 31 February. The date falls back to the month's last
        // day, 28 February 2025, and does not run over into March.
        QTest::newRow("6 months to a short month") << QDate(2024, 8, 31) << QStringLiteral("6 kuud") << QDate(2025, 2, 28);
    }

    void anAmbulatoryReferralIsSentWithItsValidity()
    {
        QFETCH(QDate, today);
        QFETCH(QString, period);
        QFETCH(QDate, expiry);
        Creation c;
        // The server's date must be set before the window is opened, so that the expiry date
        // follows it and not the computer's clock.
        c.records.link->host.serverTime = QDateTime(today, QTime(9, 0));
        auto window = c.window(2);
        QSignalSpy created(window.get(), &ReferralCreationDialog::created);
        auto *validity = child<QComboBox>(window.get(), QStringLiteral("comboBox_referralValidityPeriod"));
        validity->setCurrentIndex(validity->findText(period));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_referralPurpose"))->setPlainText(QStringLiteral("Hindamine"));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_anamnesis"))->setPlainText(QStringLiteral("Kaebused"));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_notes"))->setPlainText(QStringLiteral("Märkus"));
        Creation::setMainDiagnosis(window.get());
        auto *picker = child<ServicePicker>(window.get(), QStringLiteral("ServicePicker"));
        // The picker gets its service directly, so this test does not depend on the rows of the
        // local table.
        picker->setServices({service(QStringLiteral("Ortodontiline konsultatsioon"))});
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Ortodontiline konsultatsioon")));
        child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->click();
        QVERIFY(LinkFixture::waitFor([&] { return created.size() == 1; }));
        // Waiting for created first makes sure that the request was recorded and answered before
        // its body is read.
        const QJsonObject sent = c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/ambulatory")).first();
        QCOMPARE(sent.value(QStringLiteral("expiryDate")).toString(), expiry.toString(Qt::ISODate));
        QCOMPARE(sent.value(QStringLiteral("notes")).toString(), QStringLiteral("Märkus"));
        QCOMPARE(c.boxes(), QStringList{QStringLiteral("Saatekiri on edastatud")});
        // After `created` the window closes without a question.
        QVERIFY(c.questions.isEmpty());
        QVERIFY(!window->isVisible());
    }

    void anEConsultationEmailFollowsTheSharedPattern_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("kati.karu@example.ee") << true;
        QTest::newRow("percent sign") << QStringLiteral("kati%karu@example.ee") << true;
        QTest::newRow("long top-level domain") << QStringLiteral("kati@kliinik.company") << true;
        QTest::newRow("starts with an underscore") << QStringLiteral("_kati@example.ee") << true;
        // The refused addresses show where the pattern draws its line: a dot and an ending must
        // follow the at sign, there may be one at sign, and the ending has at least two letters.
        QTest::newRow("no top-level domain") << QStringLiteral("kati@example") << false;
        QTest::newRow("two at signs") << QStringLiteral("kati@@example.ee") << false;
        QTest::newRow("one-letter top-level domain") << QStringLiteral("kati@example.e") << false;
    }

    void anEConsultationEmailFollowsTheSharedPattern()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        Creation c;
        auto window = c.window(1);
        child<QLineEdit>(window.get(), QStringLiteral("lineEdit_patientEmailAddress"))->setText(email);
        // The rest of the form is empty and gives messages too, so the test looks for the two
        // e-mail messages and not for an empty list.
        const QStringList shown = shownTexts(window->validateEConsultation(window->eConsultationReferral()));
        QCOMPARE(!shown.contains(QStringLiteral("Patsiendi meiliaadress on vigane")), valid);
        QVERIFY(!shown.contains(QStringLiteral("Puudub patsiendi meiliaadress")));
    }

    void anEConsultationChecksItsProviderAndEmail()
    {
        Creation c;
        auto window = c.window(1);
        QSignalSpy created(window.get(), &ReferralCreationDialog::created);
        auto *email = child<QLineEdit>(window.get(), QStringLiteral("lineEdit_patientEmailAddress"));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_referralPurpose"))->setPlainText(QStringLiteral("Hindamine"));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_anamnesis"))->setPlainText(QStringLiteral("Kaebused"));
        Creation::setMainDiagnosis(window.get());
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Ortodontia e-konsultatsioon")));
        auto *providers = child<QComboBox>(window.get(), QStringLiteral("comboBox_serviceProvider"));
        // The institutions arrive from the server after the service is chosen. The placeholder
        // stays current, which is why the provider is still reported as missing below.
        QVERIFY(LinkFixture::waitFor([&] { return providers->count() == 2; }));
        email->setText(QStringLiteral("kati@example"));
        // The flag tells whether the referral could be put together from the form at all, which is
        // separate from the checks of its content.
        bool built = false;
        EConsultationReferral referral = window->eConsultationReferral(&built);
        QVERIFY(built);
        QCOMPARE(shownTexts(window->validateEConsultation(referral)),
                 QStringList({QStringLiteral("Puudub e-konsultatsiooni teenusepakkuja"), QStringLiteral("Patsiendi meiliaadress on vigane")}));
        // An empty address and a malformed one have different messages, and only one of them is
        // shown.
        email->clear();
        referral = window->eConsultationReferral();
        QCOMPARE(shownTexts(window->validateEConsultation(referral)).last(), QStringLiteral("Puudub patsiendi meiliaadress"));

        providers->setCurrentIndex(1);
        QVERIFY(!child<QLabel>(window.get(), QStringLiteral("label_serviceProviderError"))->isVisible());
        // Blanks around the address are cut off before it is checked and sent; with them it would
        // not fit the pattern.
        email->setText(QStringLiteral("  kati.karu@example.ee "));
        child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->click();
        QVERIFY(LinkFixture::waitFor([&] { return created.size() == 1; }));
        const QJsonObject sent = c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/e-consultation")).first();
        QCOMPARE(sent.value(QStringLiteral("patient")).toObject().value(QStringLiteral("contactInfo")).toObject()
                     .value(QStringLiteral("emailAddress")).toString(),
                 QStringLiteral("kati.karu@example.ee"));
        // The server's date: 2024-12-20 + 15 days.
        QCOMPARE(sent.value(QStringLiteral("expiryDate")).toString(), QStringLiteral("2025-01-04"));
        QCOMPARE(sent.value(QStringLiteral("performerOrganization")).toObject().value(QStringLiteral("registrationCode")).toString(),
                 QStringLiteral("90000002"));
        // This service does not open the orthodontic form, so the referral goes out directly and
        // no image session is made.
        QVERIFY(c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/e-consult-images/session")).isEmpty());
    }

    void unreadableDiagnosesAreToldAndNothingIsSent()
    {
        Creation c;
        auto window = c.window(5);
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_referralPurpose"))->setPlainText(QStringLiteral("Uuring"));
        child<QPlainTextEdit>(window.get(), QStringLiteral("textEdit_anamnesis"))->setPlainText(QStringLiteral("Kaebused"));
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Panoraamröntgen")));
        // The main diagnosis set below is valid, so the failure comes from the additional one: 7
        // is outside the statistical types 1 to 3.
        child<DiagnoseListWidget>(window.get(), QStringLiteral("concomitantDiagnosesListWidget"))
            ->fromJson(QJsonArray{QJsonObject{{QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), QStringLiteral("K02.1")},
                                                                                   {QStringLiteral("name"), QStringLiteral("Kaaries")}}},
                                              {QStringLiteral("type"), QStringLiteral("MAIN")},
                                              {QStringLiteral("statType"), 7}}});
        Creation::setMainDiagnosis(window.get());
        child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->click();
        // The error is there right after the click, without waiting, because the referral fails
        // while it is being built.
        QCOMPARE(PresentationFixture::errors().size(), 1);
        QCOMPARE(PresentationFixture::errors().first().message, QStringLiteral("Diagnooside andmed on vigased."));
        // A request waiting in the event loop would go out here, so the empty list that follows
        // has some weight.
        QCoreApplication::processEvents();
        QVERIFY(c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/examination")).isEmpty());
        QVERIFY(window->isVisible());
    }

    void theEmailIsFilledAtTheFirstShowOnly()
    {
        Creation c;
        auto window = c.window(1);
        auto *email = child<QLineEdit>(window.get(), QStringLiteral("lineEdit_patientEmailAddress"));
        QCOMPARE(email->text(), QStringLiteral("kati@example.ee"));
        email->setText(QStringLiteral("uus@example.ee"));
        // Minimising and restoring shows the window again. If each show filled the field, the
        // address typed by the user would be overwritten.
        window->showMinimized();
        window->showNormal();
        QCOMPARE(email->text(), QStringLiteral("uus@example.ee"));
    }

    void closingAsksUnlessSent()
    {
        Creation c;
        auto window = c.window(2);
        bool answer = false;
        // Takes the place of Creation's hook, which agrees to everything. It reads answer at the
        // moment of the question, so one hook serves both the refusal and the consent.
        setQuestionHook([&](const QString &title, const QString &text) {
            c.questions.append(title + QLatin1Char('|') + text);
            return answer;
        });
        window->close();
        QCOMPARE(c.questions, QStringList{QStringLiteral("Kinnitus|Soovid sulgeda akna?")});
        QVERIFY(window->isVisible());
        answer = true;
        // Escape must go through the same question as the close button, which is why a second
        // question is expected. This time the answer is yes and the window closes.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(c.questions.size(), 2);
        QVERIFY(!window->isVisible());
    }

    void theOrganisationsCodeEndsAtItsFirstZeroByte()
    {
        Creation c;
        Data::Clinic clinic;
        clinic.setId(1);
        clinic.setName(QStringLiteral("Ortodontia keskus"));
        // Eight digits and three zero bytes. The length 11 is needed because a plain text literal
        // would end at the first zero and the case would not arise. Kept zeros would make the code
        // eleven characters long.
        clinic.setRegNo(QByteArray("90000002\0\0\0", 11));
        // With both numbers of its own the clinic issues in its own name; the table further down
        // covers the branch that has none.
        clinic.setLicenceNo("L123");
        c.records.link->host.setClinic(clinic);
        const Organization organisation = issuerOrganization();
        QCOMPARE(organisation.registrationCode, QStringLiteral("90000002"));
        QCOMPARE(organisation.name, QStringLiteral("Ortodontia keskus"));
    }

    void theOpenerGivesTheWindowTheSessionsDoctor()
    {
        Creation c;
        Data::User resident;
        resident.setId(2);
        resident.setFirstName(QStringLiteral("Rene"));
        resident.setLastName(QStringLiteral("Resident"));
        resident.setLicense("R00001");
        // Only a doctor writes referrals.
        resident.setLevel(Data::User::DoctorLevel);
        // openReferralCreation takes no user as an argument. It reads the session's, so that has
        // to be set before the call.
        c.records.link->host.setUser(resident);
        QWidget parent;
        ItemId sent;
        // The window deletes itself when it closes, so a guarded pointer is used, which becomes
        // null then. A plain one would dangle.
        QPointer<ReferralCreationDialog> window = openReferralCreation(&parent, Creation::patient(), [&sent](const ItemId &id) { sent = id; });
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(child<QLineEdit>(window.data(), QStringLiteral("lineEdit_authorHealthWorkerCode"))->text(), QStringLiteral("R00001"));
        // Emitted by hand, the signal stands for a referral that was sent: the caller's function
        // gets the identifier and the window closes.
        emit window->created({QStringLiteral("1.2"), QStringLiteral("77")});
        QCOMPARE(sent.extension, QStringLiteral("77"));
        // The deletion goes through the event loop and needs a wait.
        QVERIFY(LinkFixture::waitFor([&] { return window.isNull(); }));

        Data::Patient unreachable = Creation::patient();
        unreachable.setCell(QByteArray());
        unreachable.setEmail(QByteArray());
        // For a patient who cannot be reached the opener returns null and leaves no hidden dialog
        // behind as a child of the parent.
        QVERIFY(!openReferralCreation(&parent, unreachable));
        QVERIFY(parent.findChildren<ReferralCreationDialog *>().isEmpty());
    }

    // A branch without register and licence numbers of its own writes in the company's name;
    // a clinic with its own numbers writes in its own.
    void theOpenersInstitutionIsTheIssuingClinic_data()
    {
        QTest::addColumn<QByteArray>("branchRegNo");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("branch without numbers") << QByteArray() << "90000002" << "Demo Hambaravi OÜ";
        QTest::newRow("clinic with its own") << QByteArray("12345678") << "12345678" << "Tartu kliinik";
    }
    void theOpenersInstitutionIsTheIssuingClinic()
    {
        QFETCH(QByteArray, branchRegNo);
        QFETCH(QString, code);
        QFETCH(QString, name);
        Creation c;
        if (!QSqlDatabase::contains())
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE")).setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(QSqlDatabase::database().open());
        Data::Clinic company;
        company.setId(1);
        company.setName(QStringLiteral("Demo Hambaravi OÜ"));
        company.setRegNo("90000002");
        company.setLicenceNo("L123");
        Data::Clinic branch;
        branch.setId(2);
        branch.setName(QStringLiteral("Tartu kliinik"));
        branch.setRegNo(branchRegNo);
        // The branch gets a licence number together with its register number, so a row has either
        // both or neither.
        if (!branchRegNo.isEmpty())
            branch.setLicenceNo("L456");
        // The list is shared by the whole program and holds the company and its branch, so that
        // the company can be found from the branch. It is emptied again at the end of the test.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, branch}));
        // The session is at the branch in both rows, so a result naming the company comes from the
        // rule and not from the session.
        c.records.link->host.setClinic(branch);
        Data::User doctor;
        doctor.setId(2);
        doctor.setLicense("D12345");
        doctor.setLevel(Data::User::DoctorLevel);
        c.records.link->host.setUser(doctor);
        QWidget parent;
        QPointer<ReferralCreationDialog> window = openReferralCreation(&parent, Creation::patient());
        QVERIFY(window);
        QCOMPARE(child<QLineEdit>(window.data(), QStringLiteral("lineEdit_organizationCode"))->text(), code);
        QCOMPARE(child<QLineEdit>(window.data(), QStringLiteral("lineEdit_organizationName"))->text(), name);
        // The question hook agrees, so the window closes and is deleted, and the wait below sees
        // that before the parent goes out of scope.
        window->close();
        QVERIFY(LinkFixture::waitFor([&] { return window.isNull(); }));
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList()));
    }

    void aResidentAnswersInTheDoctorsNameAndAnswersReloadTheList()
    {
        Creation c;
        Data::User resident;
        resident.setId(5);
        resident.setFirstName(QStringLiteral("Rene"));
        resident.setLastName(QStringLiteral("Resident"));
        resident.setLicense("R00001");
        // This parameter refers to a doctor by id. No doctor with the id 12 is in a cached list
        // here, which gives the bare result checked at the end.
        resident.setParam(QStringLiteral("residentDoctor"), 12);
        c.records.link->host.setUser(resident);

        QWidget mainWindow;
        EConsultWindows *windows = EConsultWindows::of(&mainWindow);
        const QString listQuery = QStringLiteral("/v1/referral/list-query/organization");
        // Setting up the windows may already have asked for the list, so the test counts from here
        // on.
        const int before = c.bodies(QStringLiteral("POST"), listQuery).size();
        QString author;
        bool answered = false;
        // The answer dialog is modal and holds the emit below until it closes. The timer runs
        // inside the dialog's loop, finds it as the active modal widget and plays the user.
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<EConsultAnswerCreationDialog *>(QApplication::activeModalWidget())) {
                author = child<QLineEdit>(dialog, QStringLiteral("lineEdit_authorName"))->text() + QLatin1Char('|')
                         + child<QLineEdit>(dialog, QStringLiteral("lineEdit_authorHealthWorkerCode"))->text();
                // The two signals each ask for the list once, which makes the two further queries
                // at the end. They are sent before reject, while the dialog is still connected.
                emit dialog->answerSubmitted();
                emit dialog->foundAlreadyAnsweredReferral();
                answered = true;
                dialog->reject();
            }
        });
        user.start(10);
        // Returns after the dialog has been closed by the timer's function, so author and answered
        // are set by the next line.
        emit windows->listDialog()->answerCreationRequested(PresentationFixture::document(QString()));
        user.stop();
        QVERIFY(answered);
        // The doctor of the resident's "residentDoctor" writes: without a cached doctor list, the
        // doctor of that id stands by the id alone, never the resident.
        QCOMPARE(author, QStringLiteral("12 |"));
        QVERIFY(LinkFixture::waitFor([&] { return c.bodies(QStringLiteral("POST"), listQuery).size() == before + 2; }));
    }

    // ---- the transfer of an orthodontic e-consultation's pictures ----

    void transferWithPictures_data()
    {
        QTest::addColumn<int>("pictures");
        // Counts from 1: 2 makes the second upload fail, and 0 lets all of them through.
        QTest::addColumn<int>("failingUpload");
        QTest::addColumn<bool>("failingRollback");
        QTest::newRow("three pictures") << 3 << 0 << false;
        QTest::newRow("no pictures") << 0 << 0 << false;
        QTest::newRow("the second upload fails") << 3 << 2 << false;
        QTest::newRow("the roll-back fails too") << 3 << 2 << true;
    }

    void transferWithPictures()
    {
        QFETCH(int, pictures);
        QFETCH(int, failingUpload);
        QFETCH(bool, failingRollback);
        Creation c;
        c.records.service([&](MedicalRecords &service) {
            service.failingUpload = failingUpload;
            service.failingReferralDeletion = failingRollback;
        });
        int before = 0;
        // The demo data already contains referrals, so the outcome is measured against this
        // number.
        c.records.service([&](MedicalRecords &service) { before = service.referrals().size(); });
        auto window = c.window(1);
        QStringList progress;
        connect(window.get(), &ReferralCreationDialog::loadingMessage, window.get(), [&](const QString &text) { progress.append(text); });
        QSignalSpy created(window.get(), &ReferralCreationDialog::created);
        // The referral is filled by hand and given straight to the transfer, past the form and its
        // checks, so the test is about the sending alone.
        EConsultationReferral referral;
        referral.patient.idDocument = {EST, Kati};
        referral.patient.name = {QStringLiteral("Kati"), QStringLiteral("Karu")};
        referral.patient.gender = 1;
        referral.patient.birthdate = QDate(1985, 6, 15);
        referral.patient.contactInfo = {QStringLiteral("+3725551234"), QStringLiteral("kati@example.ee")};
        referral.authorOrganization.registrationCode = QStringLiteral("10000001");
        referral.requestedService = service(QStringLiteral("E"), QStringLiteral("EOD01"), QStringLiteral("Ortodontia"));
        referral.requestedService.codeSystem = CodeSystem::FundPriceCodes;
        referral.performerOrganization = Organization{QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")};
        referral.priority = {};
        referral.mainDiagnosis = {QStringLiteral("K07.2"), QStringLiteral("Anomaalia"), 2};
        referral.expiryDate = QDate(2025, 1, 4);
        referral.notes = QStringLiteral("Patsient on nõus e-konsultatsiooniks: jah");
        QList<QByteArray> images;
        // The pictures differ in size and content: 1000 times "a", 1001 times "b", 1002 times "c".
        // They are not readable images, which does not matter, as the transfer passes bytes on
        // without decoding them.
        for (int i = 0; i < pictures; ++i)
            images.append(QByteArray(1000 + i, char('a' + i)));
        window->sendEConsultWithImages(referral, images);
        // The call returns while the transfer is still going on, so the window can be asked to
        // close in the middle of it. Closing then is refused with a box; otherwise the roll-back
        // and the closing of the session would lose their window.
        QVERIFY(window->transferRunning());
        window->close();
        QVERIFY2(window->isVisible(), "a running transfer keeps the window open");
        QVERIFY(c.boxes().contains(QStringLiteral("Saatekirja saatmine on pooleli.")));
        QVERIFY(LinkFixture::waitFor([&] { return !window->transferRunning(); }, 30000));

        const QJsonObject session = c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/e-consult-images/session")).first();
        // The prefix is made from the account, of which "ZUV1001" leaves "ZUV1". The study's name
        // in the notes begins with the same letters.
        QCOMPARE(session.value(QStringLiteral("accessionNumberPrefix")).toString(), QStringLiteral("ZUV1"));
        // The session needs to know who the patient is, not how to reach them, so the contact data
        // is left out of its body although the referral has it.
        QVERIFY(!session.value(QStringLiteral("patient")).toObject().contains(QStringLiteral("contactInfo")));
        QCOMPARE(session.value(QStringLiteral("patient")).toObject().value(QStringLiteral("idDocument")).toObject()
                     .value(QStringLiteral("idCode")).toString(), Kati);
        const QJsonObject sent = c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/e-consultation")).first();
        const QString notes = sent.value(QStringLiteral("notes")).toString();
        // The study's name is put before the notes, so the referral tells its reader where the
        // pictures are. It can do so because the session is made before the referral is sent.
        QVERIFY2(notes.startsWith(QStringLiteral("Saatekirja pildid on leitavad Pildipangast patsiendi uuringute hulgast. Uuringu nimi: ZUV1")),
                 qPrintable(notes));
        QVERIFY(notes.endsWith(QStringLiteral("\n\n====\n\nPatsient on nõus e-konsultatsiooniks: jah")));
        // Reads both numbers anew at each call: the referrals now stored and the sessions closed
        // so far.
        const auto stored = [&c] {
            QPair<int, int> counts;
            c.records.service([&](MedicalRecords &service) { counts = qMakePair(service.referrals().size(), service.closedSessions.size()); });
            return counts;
        };
        QCOMPARE(stored().second, 1); // the session is closed on every outcome

        const QList<QJsonObject> deletions = c.bodies(QStringLiteral("DELETE"), QStringLiteral("/v1/referral/submission"));
        auto *submit = child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"));
        if (failingUpload == 0) {
            QCOMPARE(created.size(), 1);
            QCOMPARE(c.uploads(), pictures);
            QStringList counters;
            // For three pictures the messages are "1 / 3", "2 / 3" and "3 / 3"; without pictures
            // there is none, and the expected list is empty.
            for (int i = 1; i <= pictures; ++i)
                counters.append(QStringLiteral("Pildi edastamine: %1 / %2").arg(i).arg(pictures));
            // Messages may still be on their way when the transfer has ended, so their list is
            // waited for and not compared at once.
            QVERIFY(LinkFixture::waitFor([&] { return progress == counters; }));
            QCOMPARE(stored().first, before + 1);
            QVERIFY(deletions.isEmpty());
            QVERIFY(PresentationFixture::errors().isEmpty());
            QVERIFY(!window->isVisible());
            return;
        }
        QCOMPARE(created.size(), 0);
        QCOMPARE(c.uploads(), 2); // the third is never sent
        // The referral was already stored when the upload failed, so it is withdrawn with a
        // deletion. Otherwise a referral would stay whose notes promise pictures that are not
        // there.
        QCOMPARE(deletions.size(), 1);
        QCOMPARE(deletions.first().value(QStringLiteral("recordType")).toObject().value(QStringLiteral("code")).toString(),
                 QStringLiteral("63.9"));
        QCOMPARE(deletions.first().value(QStringLiteral("authorOrganizationCode")).toString(), QStringLiteral("10000001"));
        QCOMPARE(PresentationFixture::errors().size(), 1);
        const QString message = PresentationFixture::errors().first().message;
        QVERIFY(message.startsWith(QStringLiteral("Pildi üleslaadimine ebaõnnestus")));
        QVERIFY(window->isVisible());
        if (!failingRollback) {
            // After a withdrawal that worked, the number of referrals is as before and the button
            // is enabled, so the user can try again without making a second referral.
            QCOMPARE(stored().first, before);
            QVERIFY(submit->isEnabled());
            QCOMPARE(message, QStringLiteral("Pildi üleslaadimine ebaõnnestus"));
        } else {
            // The withdrawal failed as well, so the referral is still stored. The message names
            // its identifier for whoever has to remove it, and the button stays disabled, because
            // another submit would add a second one.
            QCOMPARE(stored().first, before + 1);
            const QString id = deletions.first().value(QStringLiteral("recordId")).toObject().value(QStringLiteral("extension")).toString();
            QVERIFY2(message.contains(id), qPrintable(message));
            QVERIFY(!submit->isEnabled());
        }
    }

    void aTransferThatGetsNoAnswerEnds()
    {
        Creation c;
        c.records.service([](MedicalRecords &service) { service.held.append(QStringLiteral("POST /v1/e-consult-images/session")); });
        // A client of its own, so the short limit of 300 milliseconds does not touch the one in
        // Creation.
        MedicalRecordManagerClient client;
        ReferralStateManager states(&client);
        // The bound of a wait is the window's; here the same transfer with the client's own limit.
        client.setTimeout(300);
        EConsultationReferral referral;
        // This static form needs no window: it gets everything it uses as arguments and returns
        // its result when the transfer has ended.
        const ReferralCreationDialog::Result result = ReferralCreationDialog::transferEConsult(
            &client, &states, referral, ReferralCreationDialog::imageSessionBody(referral.patient, QStringLiteral("ZUV1001")), {},
            {}, QStringLiteral("10000001"), [](const QString &) {});
        QVERIFY(!result.success);
        QCOMPARE(result.message, QStringLiteral("Saatekirja piltide uuringu loomine ebaõnnestus"));
        // The session comes first. When it cannot be made, the referral has not been sent, and
        // there is nothing to withdraw.
        QVERIFY(c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/e-consultation")).isEmpty());
    }

    void anOrthodonticEConsultationGoesWithItsPictures()
    {
        Creation c;
        PictureFiles files;
        auto window = c.window(1);
        QSignalSpy created(window.get(), &ReferralCreationDialog::created);
        QVERIFY(Creation::choose(window.get(), QStringLiteral("Ortodontiline e-konsultatsioon piltidega")));
        auto *providers = child<QComboBox>(window.get(), QStringLiteral("comboBox_serviceProvider"));
        QVERIFY(LinkFixture::waitFor([&] { return providers->count() == 2; }));
        providers->setCurrentIndex(1);
        Creation::setMainDiagnosis(window.get());
        auto *form = child<OrthoEConsultForm>(window.get(), QStringLiteral("widget_orthoEConsultForm"));
        // The full number of messages shows that the form starts empty and with its image bank on:
        // nine questions and ten pictures, which the next lines fill.
        QCOMPARE(form->validate().size(), 19);
        fillForm(*form);
        QImage photo(16, 16, QImage::Format_RGB32);
        photo.fill(Qt::green);
        const QString jpeg = files.write(QStringLiteral("photo.jpg"), encoded(photo, "JPG"));
        // One file is put in the queue for each slot, as every choice takes one out. Reusing the
        // same picture is allowed; the slots do not compare their content.
        for (int i = 0; i < OrthoEConsultForm::ImageSlots; ++i) {
            files.next = QStringList{jpeg};
            form->selectImage(i);
        }
        child<QPushButton>(window.get(), QStringLiteral("button_submitReferral"))->click();
        QVERIFY(LinkFixture::waitFor([&] { return created.size() == 1; }, 30000));
        QCOMPARE(c.uploads(), 10);
        const QJsonObject sent = c.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral/submission/e-consultation")).first();
        // Purpose and anamnesis come from the orthodontic form, since the window's own two boxes
        // are hidden for this service.
        QVERIFY(sent.value(QStringLiteral("purpose")).toString().startsWith(QStringLiteral("Probleemi kirjeldus:\nRistumus")));
        QVERIFY(sent.value(QStringLiteral("anamnesis")).toString().contains(QStringLiteral("Patsiendi suuhügieen:\nHea")));
        // The study's name is set off by four equal signs, the parts of the form's text by three.
        // A last separator follows the consent lines with nothing after it, as the notes field was
        // left empty.
        QVERIFY(sent.value(QStringLiteral("notes")).toString().endsWith(
            QStringLiteral("\n\n====\n\nPatsient on nõus e-konsultatsiooniks: jah\n\n===\n\nPatsient on koostöövalmis: jah\n\n===\n\n")));
    }
};

// The macro makes the QApplication that these dialogs need and runs the slots. The tests click and
// type through real windows, so the platform in use must be able to activate them.
QTEST_MAIN(TestReferralCreation)
#include "tst_referralcreation.moc"
