// The treatment card's tools around an entry, in the whole program against the demo practice: the
// root-canal editor opened from the entry's tooth picture, its canal saved with the visit and
// shown again by a card opened afresh; the entry's document buttons, each starting its editor
// with the entry's diagnosis; the side menu's prescription count; the picture strip following
// the diary's tooth and making room for its pictures.

#include "data/records/bill.h"
#include "tests/app/cardtesting.h"
#include "tests/support/devserverthread.h"
#include "tests/support/layoutcheck.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/chart/endomodel.h"
#include "client/src/chart/endowidget.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/ehealth/sickleave.h"
#include "client/src/medicalrecord/referralcreationdialog.h"
#include "client/src/anamnesis/proofdialog.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/records/recipe.h"
#include "data/stream/requesttype.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/directives.h"
#include "devserver/images.h"
#include "devserver/patientdocuments.h"
#include "devserver/patientrecords.h"
#include "devserver/patients.h"
#include "devserver/prescriptions.h"
#include "devserver/proofs.h"
#include "devserver/store.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include <QComboBox>
#include <QGraphicsView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// No bill for the visits saved here: "Ei soovi arvet koostada" to the bill's kind, "Ei" to an
// open bill the patient has, and no to every yes-or-no question.
std::function<int(QMessageBox *)> noBillAnswers()
{
    return [](QMessageBox *box) { return box->text().contains(QLatin1String("Millist arvet")) ? 2 : 1; };
}

class TestCardEntryTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void canalSavedWithTheVisit();
    void canalEditorsButtonsInSight_data();
    void canalEditorsButtonsInSight();
    void documentButtonsCarryTheDiagnosis_data();
    void documentButtonsCarryTheDiagnosis();
    void digitalReferralGoesWithTheEntry();
    void prescriptionCountShown();
    void stripFollowsToothAndTakesRoom();
    void diaryChartDrawnAtOnce();
    void cardClosedDuringTheBillOfferOpensNoEditor();

private:
    // The visit's card, shown and active, on its diary.
    QPointer<ToothDialog> openCard();
    void dispose(QPointer<ToothDialog> &card);
    // "Muuda" on the diary's block that holds the entry of this diagnosis.
    static bool changeEntry(ToothDialog *card, const QByteArray &diagnosis);
    // "LISA uus kanne": the entry editor, shown; null when it does not show.
    static ToothVisitEditor *startEntry(ToothDialog *card);
    // A click on the side menu's root-canal picture of the entry's tooth.
    static void clickEndoPicture(ToothDialog *card);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<AppRun> m_run;
    Data::Appoint m_visit;
};

} // namespace

void TestCardEntryTools::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    ApplicationSeams seams;
    seams.beforeLinkStart = cardPracticeStart(m_server, [](DevServer &stand, Store &) {
        installImages(stand);
        installPrescriptions(stand);
        installDirectives(stand);
        installProofs(stand);
    });
    m_run = std::make_unique<AppRun>(QStringList(), seams, false);
    QVERIFY((*m_run)->isInitialized());
    QVERIFY(logInToSession(*m_run, QStringLiteral("mari")));
    m_visit = todaysVisitInChair(m_server.get(), quint16(Socket::user().id()));
    QVERIFY(m_visit.appId() != 0);
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
    VisitBilling::setQuestionRuns(noBillAnswers());
    VisitBilling::setEditorRun([](BillDialog *) {});
}

void TestCardEntryTools::cleanupTestCase()
{
    ToothDialog::setCloseQuestionRun(nullptr);
    VisitBilling::setQuestionRuns(nullptr);
    VisitBilling::setEditorRun(nullptr);
    m_server.reset();
    m_run.reset();
    m_home.reset();
}

void TestCardEntryTools::cleanup()
{
    // A card a failed test left open would be reused by the next one.
    QList<QPointer<ToothDialog>> cards;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *card = qobject_cast<ToothDialog *>(window))
            cards << card;
    }
    for (QPointer<ToothDialog> &card : cards)
        dispose(card);
}

QPointer<ToothDialog> TestCardEntryTools::openCard()
{
    return openCardOnDiary(m_visit);
}

void TestCardEntryTools::dispose(QPointer<ToothDialog> &card)
{
    if (!card)
        return;
    card->close();
    QTRY_VERIFY(card.isNull());
}

bool TestCardEntryTools::changeEntry(ToothDialog *card, const QByteArray &diagnosis)
{
    for (ToothVisitWidget *block : card->visitWidgets()) {
        for (const Data::ToothVisit &entry : block->entries()) {
            if (entry.rhkCode() != diagnosis)
                continue;
            auto *change = block->findChild<QPushButton *>(QStringLiteral("btnChange"));
            if (!change || !change->isEnabled())
                return false;
            change->click();
            return true;
        }
    }
    return false;
}

ToothVisitEditor *TestCardEntryTools::startEntry(ToothDialog *card)
{
    return startCardEntry(card);
}

void TestCardEntryTools::clickEndoPicture(ToothDialog *card)
{
    auto *picture = card->findChild<QGraphicsView *>(QStringLiteral("visitAddTypeView"));
    QVERIFY(picture && picture->isVisible());
    QTest::mouseClick(picture->viewport(), Qt::LeftButton, Qt::NoModifier, picture->viewport()->rect().center());
}

void TestCardEntryTools::canalSavedWithTheVisit()
{
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    ToothVisitEditor *editor = startEntry(card);
    QVERIFY(editor);

    // The upper right first molar, a diagnosis and a work code.
    QToolButton *tooth = nullptr;
    for (QToolButton *button : card->findChildren<QToolButton *>()) {
        if (button->objectName().startsWith(QLatin1String("toothButton_")) && button->text() == QLatin1String("16"))
            tooth = button;
    }
    QVERIFY(tooth && tooth->isEnabled());
    tooth->click();
    card->findChild<PlainDiagnoseEdit *>(QStringLiteral("visitDiagnoseEdit"))->setText(QStringLiteral("K04.0"));
    QCOMPARE(pickWorkCodes(editor->picker(), 1).size(), 1);
    auto *type = editor->findChild<QComboBox *>(QStringLiteral("visitType"));
    if (type->currentIndex() < 0)
        type->setCurrentIndex(0);

    // The tooth's root-canal picture opens the editor in the entry editor's place.
    clickEndoPicture(card);
    EndoWidget *endo = card->endoWidget();
    QTRY_VERIFY(endo->isVisible());
    QVERIFY(!editor->isVisible());
    QTableView *table = namedChild<QTableView>(endo, "endoTable");
    QVERIFY2(table->model()->columnCount() >= 1, "the molar has canals");
    const QString canal = table->model()->headerData(0, Qt::Horizontal).toString();
    // The first canal's working length typed into its cell.
    const QModelIndex length = table->model()->index(0, 0);
    table->setCurrentIndex(length);
    table->edit(length);
    auto *field = table->findChild<QLineEdit *>();
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("21,5"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(length.data().toString(), QStringLiteral("21,5"));
    if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
        card->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/endo-editor.png"));
    // Closing now would lose the canal: the card asks.
    QCOMPARE(card->closeGuard().unsavedPlace(), QStringLiteral("ravikandel"));
    namedChild<QToolButton>(endo, "buttonSave")->click();
    QTRY_VERIFY(!endo->isVisible());
    QVERIFY(editor->isVisible());
    // Saved in the editor, the canal is still the entry's unsaved work.
    QCOMPARE(card->closeGuard().unsavedPlace(), QStringLiteral("ravikandel"));

    // Saved without a warning.
    const QStringList warnings = saveEntry(editor);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('|'))));
    QTRY_VERIFY(!editor->isVisible());
    dispose(card);

    // A fresh card reads the chart from the stand-in: the entry's tooth shows the canal.
    card = openCard();
    QVERIFY(card);
    QVERIFY(changeEntry(card, "K04.0"));
    QTRY_VERIFY(card->visitEditor()->isVisible());
    clickEndoPicture(card);
    endo = card->endoWidget();
    QTRY_VERIFY(endo->isVisible());
    table = namedChild<QTableView>(endo, "endoTable");
    QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), canal);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("21,5"));
    QCOMPARE(card->closeGuard().unsavedPlace(), QString());
    namedChild<QToolButton>(endo, "buttonCancel")->click();
    QTRY_VERIFY(!endo->isVisible());
    dispose(card);
}

void TestCardEntryTools::canalEditorsButtonsInSight_data()
{
    QTest::addColumn<QSize>("size");
    // The picture strip opened while the editor is open.
    QTest::addColumn<bool>("stripOpened");
    // The card maximised on a 1366 x 768 screen, and on a larger one.
    QTest::newRow("1366 x 768") << QSize(1366, 738) << false;
    QTest::newRow("1366 x 768, strip opened") << QSize(1366, 738) << true;
    QTest::newRow("1600 x 1000") << QSize(1600, 970) << false;
}

// The root-canal editor shows whole where it opens, its save and cancel and every field in sight
// without scrolling; closed, it gives the diary back its chart and pages.
void TestCardEntryTools::canalEditorsButtonsInSight()
{
    QFETCH(QSize, size);
    QFETCH(bool, stripOpened);
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    card->resize(size);
    ToothVisitEditor *editor = startEntry(card);
    QVERIFY(editor);
    // A first molar the visit has no entry of yet (a further tooth of the visit cannot be one it has).
    QToolButton *tooth = nullptr;
    for (const QString molar : {QStringLiteral("16"), QStringLiteral("26"), QStringLiteral("36"), QStringLiteral("46")}) {
        for (QToolButton *button : card->findChildren<QToolButton *>()) {
            if (!tooth && button->objectName().startsWith(QLatin1String("toothButton_")) && button->text() == molar
                && button->isEnabled())
                tooth = button;
        }
    }
    QVERIFY(tooth);
    tooth->click();
    // The diary's chart is up (the patient has work on it), the pages below it.
    auto *chart = namedChild<QWidget>(card, "sceneStack");
    auto *pages = namedChild<QToolBox>(card, "toothToolBox");
    auto *chartButton = namedChild<QToolButton>(card, "tableExpandButton");
    QVERIFY(chart->isVisible());
    QVERIFY(pages->isVisible());
    QVERIFY(chartButton->isEnabled());

    clickEndoPicture(card);
    EndoWidget *endo = card->endoWidget();
    QTRY_VERIFY(endo->isVisible());
    PicturesWidget *strip = card->pictureStrip();
    QVERIFY(strip && !strip->isExpanded());
    auto *stripButton = namedChild<QToolButton>(strip, "expandWidget");
    if (stripOpened) {
        stripButton->click();
        QVERIFY(strip->isExpanded());
    }
    card->layout()->activate();
    QCoreApplication::processEvents();
    if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS")) {
        card->grab().save(qEnvironmentVariable("ZUVELO_SHOTS")
                          + QStringLiteral("/endo-editor-%1%2.png").arg(size.width()).arg(stripOpened ? "-strip" : ""));
    }
    // The card still fits the screen: an editor that made it taller would be cut by the screen.
    QCOMPARE(card->size(), size);
    for (const char *name : {"buttonSave", "buttonCancel", "endoView", "refToolButton", "comToolButton",
                             "delToolButton", "endoTable", "help"}) {
        const QString cut = LayoutCheck::cutOff(namedChild<QWidget>(endo, name));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
    // Every row of the canals whole: the table has no scroll bar that would reach a cut one.
    auto *table = namedChild<QTableView>(endo, "endoTable");
    QVERIFY2(table->model()->columnCount() >= 1, "the molar has canals");
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QVERIFY2(table->viewport()->rect().contains(cell),
                 qPrintable(QStringLiteral("row %1 ends at %2, the table shows %3")
                                .arg(row)
                                .arg(cell.bottom() + 1)
                                .arg(table->viewport()->height())));
    }
    // It holds the pages' place: an opened strip does not bring them back over it.
    QVERIFY(!pages->isVisible());

    namedChild<QToolButton>(endo, "buttonCancel")->click();
    QTRY_VERIFY(!endo->isVisible());
    QVERIFY(chart->isVisible());
    QVERIFY(chartButton->isEnabled());
    // Under the chart, the open strip keeps the pages' room; closed, the entry is back in sight.
    QCOMPARE(pages->isVisible(), !stripOpened);
    if (stripOpened)
        stripButton->click();
    QVERIFY(pages->isVisible());
    QVERIFY(editor->isVisible());
    dispose(card);
}

void TestCardEntryTools::documentButtonsCarryTheDiagnosis_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("carries");
    // Typed by the doctor, or shown in the field as an entry brings it (no edit of the field).
    QTest::addColumn<bool>("typed");
    const QList<QPair<const char *, bool>> buttons{{"visitAddRecipe", true},
                                                   {"visitAddTVL", true},
                                                   {"visitAddDirective", true},
                                                   {"visitAddDiagDirective", true},
                                                   // The attendance certificate has no diagnosis of its own.
                                                   {"visitAddProof", false}};
    for (const auto &button : buttons) {
        QTest::addRow("%s, typed", button.first) << QString::fromLatin1(button.first) << button.second << true;
        QTest::addRow("%s, brought", button.first) << QString::fromLatin1(button.first) << button.second << false;
    }
}

void TestCardEntryTools::documentButtonsCarryTheDiagnosis()
{
    QFETCH(QString, button);
    QFETCH(bool, carries);
    QFETCH(bool, typed);
    QString opened, code;
    Prescriptions::setRun([&](RecipeDialog &dialog) {
        opened = QStringLiteral("recipe");
        code = dialog.findChild<QLineEdit *>(QStringLiteral("inputDiagnosisCode"))->text();
        return int(QDialog::Rejected);
    });
    SickLeaveDialog::setRun([&](SickLeaveDialog *dialog) {
        opened = QStringLiteral("tvl");
        code = dialog->tvl().parameter(QStringLiteral("diag"));
    });
    DocumentsWidget::setEditorRun([&](QDialog *dialog) {
        if (auto *directive = qobject_cast<DirectiveDialog *>(dialog)) {
            opened = QStringLiteral("directive %1").arg(directive->directive().type());
            code = directive->findChild<QLineEdit *>(QStringLiteral("textDiagnose"))->text();
        } else if (qobject_cast<ProofDialog *>(dialog)) {
            opened = QStringLiteral("proof");
        }
        return int(QDialog::Rejected);
    });

    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    ToothVisitEditor *editor = startEntry(card);
    QVERIFY(editor);
    // The entry's diagnosis.
    auto *diagnosis = card->findChild<PlainDiagnoseEdit *>(QStringLiteral("visitDiagnoseEdit"));
    diagnosis->clear();
    if (typed) {
        diagnosis->setFocus();
        QTest::keyClicks(diagnosis, QStringLiteral("K02.1"));
    } else {
        diagnosis->setText(QStringLiteral("K02.1"));
    }
    QCOMPARE(diagnosis->text(), QStringLiteral("K02.1"));

    auto *add = editor->findChild<QPushButton *>(button);
    QVERIFY(add);
    QVERIFY(add->isVisible());
    QVERIFY(add->isEnabled());
    add->click();
    QTRY_VERIFY(!opened.isEmpty());
    if (carries)
        QCOMPARE(code, QStringLiteral("K02.1"));
    const QMap<QString, QString> editors{{QStringLiteral("visitAddRecipe"), QStringLiteral("recipe")},
                                         {QStringLiteral("visitAddTVL"), QStringLiteral("tvl")},
                                         {QStringLiteral("visitAddDirective"), QStringLiteral("directive 0")},
                                         {QStringLiteral("visitAddDiagDirective"), QStringLiteral("directive 1")},
                                         {QStringLiteral("visitAddProof"), QStringLiteral("proof")}};
    QCOMPARE(opened, editors.value(button));

    Prescriptions::setRun(nullptr);
    SickLeaveDialog::setRun(nullptr);
    DocumentsWidget::setEditorRun(nullptr);
    dispose(card);
}

void TestCardEntryTools::digitalReferralGoesWithTheEntry()
{
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    ToothVisitEditor *editor = startEntry(card);
    QVERIFY(editor);
    auto *digi = editor->findChild<QPushButton *>(QStringLiteral("visitAddDigi"));
    QVERIFY(digi && digi->isVisible() && digi->isEnabled());
    digi->click();
    // The referral window of the patient; the referral it sends is the entry's.
    QPointer<Zuvelo::ReferralCreationDialog> window;
    QTRY_VERIFY((window = card->findChild<Zuvelo::ReferralCreationDialog *>()) && window->isVisible());
    emit window->created(Zuvelo::ItemId{QStringLiteral("2.16.840.1.113883.2.25.1.1"), QStringLiteral("SK-1001")});
    QCOMPARE(editor->visitList().value(0).mapValue(QStringLiteral("refId")),
             QStringLiteral("2.16.840.1.113883.2.25.1.1:SK-1001"));
    window->close();
    QTRY_VERIFY(window.isNull());
    dispose(card);
}

void TestCardEntryTools::prescriptionCountShown()
{
    // Two prescriptions of the patient at the stand-in.
    const quint32 patient = quint32(m_visit.patientId());
    m_server->run([patient](DevServer &stand, Store &store) {
        for (const char *number : {"1012000911", "1012000912"}) {
            Data::Recipe recipe;
            recipe.m_clientId = patient;
            recipe.m_recipeNumber = number;
            recipe.m_createdTime = stand.now().addDays(-1);
            recipe.m_diagnoseCode = "K04.7";
            recipe.m_valid = 60;
            recipe.m_drug.setDrugName(QStringLiteral("Ibumetin"));
            recipe.m_recipeId = PatientRecords::addRow(store.database(), QStringLiteral("prescriptions"), patient);
            PatientRecords::write(store.database(), QStringLiteral("prescriptions"), recipe.m_recipeId,
                                  recipe.toJson().toObject());
        }
    });
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    auto *count = card->findChild<QLabel *>(QStringLiteral("activeRecipesLabel"));
    QVERIFY(count);
    QTRY_COMPARE(count->text(), QStringLiteral("2"));
    dispose(card);
}

void TestCardEntryTools::stripFollowsToothAndTakesRoom()
{
    // A tooth of the diary's filter.
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    auto *filter = card->findChild<QComboBox *>(QStringLiteral("visitFilterToothComboBox"));
    QVERIFY(filter->count() > 1);
    const QString toothItem = filter->itemText(1);
    const QByteArray tooth = toothItem.mid(1, 2).toLatin1();
    dispose(card);
    // Two pictures of the visit, one of them of that tooth.
    const Data::Appoint visit = m_visit;
    m_server->run([visit, tooth](DevServer &stand, Store &) {
        const quint32 patient = quint32(visit.patientId());
        for (int n : {0, 1}) {
            Data::Image image;
            image.setId(patient * 100 + 50 + quint32(n));
            image.setPatientId(patient);
            image.setAppointId(visit.appId());
            image.setTypeId(1);
            image.setCreateDate(stand.now());
            image.setSaveDate(stand.now());
            if (n == 0)
                image.setParam("toothList", tooth);
            ImageBank::of(stand)->add(patient, image, ImageBank::demoFile("intra"));
        }
    });

    card = openCard();
    QVERIFY(card);
    PicturesWidget *strip = card->pictureStrip();
    QVERIFY(strip);
    // The strip starts closed: the diary has the room.
    QVERIFY(!strip->isExpanded());
    QTRY_COMPARE(strip->imageCount(), 2);
    filter = card->findChild<QComboBox *>(QStringLiteral("visitFilterToothComboBox"));
    const int item = filter->findText(toothItem);
    QVERIFY(item > 0);
    filter->setCurrentIndex(item);
    QTRY_COMPARE(strip->imageCount(), 1);
    filter->setCurrentIndex(0);
    QTRY_COMPARE(strip->imageCount(), 2);

    // With the chart shown, the opened strip takes the room of the pages below it.
    auto *chart = card->findChild<QToolButton *>(QStringLiteral("tableExpandButton"));
    auto *pages = card->findChild<QToolBox *>(QStringLiteral("toothToolBox"));
    auto *stripButton = strip->findChild<QToolButton *>(QStringLiteral("expandWidget"));
    QVERIFY(stripButton);
    if (!chart->isChecked())
        chart->click();
    QVERIFY(chart->isChecked());
    stripButton->click();
    QVERIFY(strip->isExpanded());
    QVERIFY(pages->isHidden());
    if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
        card->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/strip-open.png"));
    // The chart hidden again, the pages come back; closing the strip leaves them.
    chart->click();
    QVERIFY(!chart->isChecked());
    QVERIFY(!pages->isHidden());
    stripButton->click();
    QVERIFY(!strip->isExpanded());
    QVERIFY(!pages->isHidden());
    dispose(card);
}

// The diary's chart above the entries is drawn as soon as the diary shows, also when the chart
// was opened on the status page first ("Hambakaart" pressed while the card still loads).
void TestCardEntryTools::diaryChartDrawnAtOnce()
{
    m_server->run([](DevServer &stand, Store &) { stand.hold(Data::ToothVisitType); });
    QPointer<ToothDialog> card = openToothDialog(m_visit);
    QVERIFY(card);
    card->resize(1400, 900);
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card));
    QTRY_COMPARE(card->missing().size(), 1);
    auto *pages = card->findChild<QToolBox *>(QStringLiteral("toothToolBox"));
    auto *chartButton = card->findChild<QToolButton *>(QStringLiteral("tableExpandButton"));
    QCOMPARE(pages->currentIndex(), 0);
    chartButton->click();
    QVERIFY(chartButton->isChecked());
    QVERIFY(card->findChild<QWidget *>(QStringLiteral("sceneStack"))->isVisible());
    // The entries come: the card goes to its diary, the chart still open.
    m_server->run([](DevServer &stand, Store &) { stand.release(Data::ToothVisitType); });
    card->findChild<QPushButton *>(QStringLiteral("reloadButton"))->click();
    QTRY_VERIFY(card->missing().isEmpty() && !card->visitWidgets().isEmpty());
    QCOMPARE(pages->currentIndex(), 2);
    QVERIFY(chartButton->isChecked());

    auto *view = card->findChild<QGraphicsView *>(QStringLiteral("standardView"));
    QVERIFY(view && view->isVisible());
    // The share of the chart's pane that shows teeth (outlines and shading, not the white ground).
    const auto drawn = [&] {
        QCoreApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
            shot.save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/diary-chart.png"));
        int teeth = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                teeth += shot.pixelColor(x, y).lightness() < 200 ? 1 : 0;
        return double(teeth) / qMax(1, shot.width() * shot.height());
    };
    QVERIFY2(drawn() > 0.02, qPrintable(QString::number(drawn())));
    // The whole row in sight: the teeth reach across most of the pane.
    QVERIFY(view->scene());
    const QRect row = view->mapFromScene(view->scene()->itemsBoundingRect()).boundingRect();
    QVERIFY2(row.width() > view->viewport()->width() / 2 && view->viewport()->rect().contains(row.adjusted(2, 2, -2, -2)),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(row.x()).arg(row.y()).arg(row.width()).arg(row.height())));
    dispose(card);
}

// The card closed while its bill offer is on its way (the patient has an open sales bill): no
// bill editor is made for the closing card, which would take the editor along while it waits
// for the server.
void TestCardEntryTools::cardClosedDuringTheBillOfferOpensNoEditor()
{
    const Data::Appoint visit = m_visit;
    const Data::User doctor = Socket::user();
    const quint32 billId = 9801;
    m_server->run([visit, doctor, billId](DevServer &stand, Store &) {
        Data::Bill bill;
        bill.setBillId(billId);
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setType(Data::Bill::SalesBill);
        bill.setStatus(Data::BillStatus(billId, 1));
        bill.setSerialNo("AR");
        bill.setBillNo("9801");
        bill.setPatient(visit.appPat());
        bill.setDoctor(doctor);
        bill.setBillStarted(stand.now().date());
        BillBook::of(stand)->put(bill);
    });

    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    // The card's bill list is in: the open bill is where the bill check looks for it.
    auto *bills = namedChild<QTableWidget>(card, "billsView");
    QTRY_VERIFY(!bills->findItems(QStringLiteral("9801"), Qt::MatchContains).isEmpty());

    QStringList questions;
    int editors = 0;
    VisitBilling::setQuestionRuns([&](QMessageBox *box) {
        questions << box->text();
        if (box->text().contains(QLatin1String("Millist arvet")))
            return 1; // "Müügiarve"
        if (box->text().startsWith(QLatin1String("Leiti avatud"))) {
            // The user closes the card as the offer comes, and the offer's answer is "Jah".
            card->close();
            return 0;
        }
        return 1;
    });
    VisitBilling::setEditorRun([&](BillDialog *) { ++editors; });

    ToothVisitEditor *editor = startEntry(card);
    QVERIFY(editor);
    card->findChild<QToolButton *>(QStringLiteral("toothButton_14"))->setChecked(true);
    card->findChild<PlainDiagnoseEdit *>(QStringLiteral("visitDiagnoseEdit"))->setText(QStringLiteral("K02.1"));
    QCOMPARE(pickWorkCodes(editor->picker(), 1).size(), 1);
    auto *type = editor->findChild<QComboBox *>(QStringLiteral("visitType"));
    if (type->currentIndex() < 0)
        type->setCurrentIndex(0);
    const QStringList warnings = saveEntry(editor);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('|'))));

    QTRY_VERIFY(card.isNull());
    VisitBilling::setQuestionRuns(noBillAnswers());
    VisitBilling::setEditorRun([](BillDialog *) {});
    QVERIFY2(questions.filter(QStringLiteral("Leiti avatud")).size() == 1, qPrintable(questions.join(QLatin1Char('|'))));
    QCOMPARE(editors, 0);
    for (QWidget *widget : QApplication::allWidgets())
        QVERIFY(!qobject_cast<BillDialog *>(widget));
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestCardEntryTools)
#include "tst_cardentrytools.moc"
