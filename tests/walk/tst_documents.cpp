// The documents of a patient's treatment card as a doctor's hands make them: a treatment document
// written from the clinic's template, typed with the Estonian letters, saved and read back from
// the stand-in as typed; others left by each way the window closes; and the quick bill of a
// referral, switched on by the firm, opened and closed. Both windows delete themselves when
// closed, so after every close the walk asks whether the program is still there.

#include "data/core/registry.h"
#include "data/records/image.h"
#include "data/records/patient.h"
#include "tests/support/machineservice.h"
#include "tests/support/pdfreader.h"
#include "tests/support/rawpeer.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QtTest>

#include <memory>

namespace {

const QString DocumentsPassword = QStringLiteral("zuvelo");
const QString DocumentsTemplate = QStringLiteral("Ravidokument");
// What the doctor adds to the template's text: every letter of its own key on the keyboard.
const QString DocumentsTyped = QStringLiteral("Igemed õrnad, järgmine kontroll üheksa kuu pärast; küsida põskede kohta.");
const QString DocumentsChooser = QStringLiteral("Dokumendi koostamine");
const QString DocumentsReferral = QStringLiteral("Saatekiri");
const QString DocumentsQuickBill = QStringLiteral("Kiirarve");

// The treatment document's window has no title of its own: it is found by its class.
QJsonObject documentWindow()
{
    return {{QStringLiteral("class"), QStringLiteral("DocumentDialog")}};
}

QJsonObject inDocument(const char *key, const QString &value)
{
    return {{QStringLiteral("window"), QString()}, {QString::fromLatin1(key), value}};
}

bool documentsFound(const QJsonObject &answer)
{
    return answer.value(QLatin1String("found")).toBool();
}

// The ways a window is closed.
enum class Closing { Button, Escape, TitleBar };

} // namespace

Q_DECLARE_METATYPE(Closing)

namespace {

class DocumentsWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;
    // The stand-in as another workstation of the clinic sees it: what it stored is read back here.
    std::unique_ptr<RawPeer> m_office;
    quint32 m_patientId = 0;
    QString m_cardTitle;

    // The client's process runs, its probe answers and its session window is there.
    bool programAlive()
    {
        if (!m_walk.clientRunning())
            return false;
        const QJsonObject mainWindow = m_walk.find({{QStringLiteral("class"), QStringLiteral("MainWindow")}});
        return documentsFound(mainWindow) && mainWindow.value(QLatin1String("window")).toObject().value(QLatin1String("visible")).toBool();
    }

    Data::Response officeAsks(const Data::Request &request)
    {
        m_office->send(request);
        return m_office->answerTo(request, int(Walk::patience(Walk::Patience)));
    }

    // The patient's treatment documents the stand-in holds, by the pictures' list.
    QList<Data::Image> storedDocuments()
    {
        Data::Request request(Data::ImageListType, QString());
        request.setParameter(QStringLiteral("patientId"), m_patientId);
        const Data::Response answer = officeAsks(request);
        QList<Data::Image> documents;
        for (const Data::Image &image : answer.data().value<Data::ImageList>())
            if (image.typeId() == 5 && image.shortDesc() == DocumentsTemplate)
                documents << image;
        return documents;
    }

    QByteArray storedFile(const Data::Image &image)
    {
        Data::Request request(Data::ImageType, QString());
        request.setParameter(QStringLiteral("id"), uint(image.id()));
        request.setParameter(QStringLiteral("uuid"), QVariant(image.param("uuid")));
        const Data::Response answer = officeAsks(request);
        return answer.status() == Data::StatusSuccess ? answer.data().toByteArray() : QByteArray();
    }

    // The visit's menu entry "Ravikaart": the card of the patient, its documents' page at hand.
    bool openCard()
    {
        m_cardTitle = openCardFromVisitMenu(m_walk, m_patient);
        return !m_cardTitle.isEmpty();
    }

    // "Dokumendid", "lisa ravidokument", the template chosen, OK: the document's window open.
    bool openDocument()
    {
        const QJsonObject add = Walk::in(m_cardTitle, "name", QStringLiteral("addTreatDoc"));
        if (!m_walk.click(Walk::in(m_cardTitle, "text", QStringLiteral("Dokumendid")))
            || !documentsFound(m_walk.reveal(add)) || !m_walk.click(add))
            return false;
        const QJsonObject row = Walk::in(DocumentsChooser, "text", DocumentsTemplate);
        if (!m_walk.click(row))
            return false;
        const QJsonObject documents = Walk::in(DocumentsChooser, "name", QStringLiteral("documents"));
        if (!m_walk.waitUntil([&] { return m_walk.chosenRows(documents).size() == 1; }, 10000))
            return false;
        return m_walk.click({{QStringLiteral("window"), DocumentsChooser}, {QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("OK")}})
               && documentsFound(m_walk.waitFor(inDocument("name", QStringLiteral("textEdit"))));
    }

    // The text typed after the template's.
    bool typeIntoDocument(const QString &text)
    {
        const QJsonObject edit = inDocument("name", QStringLiteral("textEdit"));
        return m_walk.click(edit) && m_walk.key(QStringLiteral("ctrl+End")) && m_walk.key(QStringLiteral("Return"))
               && m_walk.type(text) && m_walk.waitUntil([&] { return m_walk.value(edit).contains(text); }, 10000);
    }

    // A window of the program closed as a user closes it: its own button, Esc or the window
    // manager's close button on its title bar.
    bool close(const QJsonObject &window, Closing way, const QJsonObject &button)
    {
        switch (way) {
        case Closing::Button:
            return m_walk.click(button);
        case Closing::Escape:
            return documentsFound(m_walk.waitFor(window)) && m_walk.key(QStringLiteral("Escape"));
        case Closing::TitleBar: {
            const QPoint close = Walk::closeButton(m_walk.waitFor(window).value(QLatin1String("window")).toObject());
            return !close.isNull() && m_walk.clickAt(close);
        }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        const QStringList missing = Walk::missingPrograms();
        ZUVELO_REQUIRE_SERVICE(missing.isEmpty(), QStringLiteral("the walks need %1").arg(missing.join(QStringLiteral(", "))));
        Data::registerTypes();
        WALK_VERIFY2(m_walk.start(), m_walk.error());
        // A manager of the firm has switched the referral's quick bill on before the doctor logs in.
        m_office = std::make_unique<RawPeer>(m_walk.serverPort());
        QVERIFY(m_office->ready());
        QVERIFY(m_office->signIn(QStringLiteral("demo-jaan"), DocumentsPassword));
        WALK_VERIFY2(m_walk.storeFirmSetting(QStringLiteral("demo-jaan"), "Directive/quickBill", true), m_walk.error());

        QVERIFY(m_walk.logIn(QStringLiteral("mari")));
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1).value(0);
        QVERIFY(!m_patient.isEmpty());
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The visit's "Ravikaart": the patient's card.
    void theCardOpens()
    {
        QVERIFY(openCard());
    }

    // The template filled for the patient, the doctor's words added, "Salvesta": the window goes,
    // the program stays, and the PDF the stand-in keeps among the patient's pictures holds both.
    void aTreatmentDocumentIsSavedAsTyped()
    {
        QVERIFY(openDocument());
        // The template names the patient by the personal code the stand-in finds him by.
        const QString filled = m_walk.value(inDocument("name", QStringLiteral("textEdit")));
        const QRegularExpressionMatch code = QRegularExpression(QStringLiteral("Patsient: [^(]+\\((\\d+)\\)")).match(filled);
        WALK_VERIFY2(code.hasMatch(), QStringLiteral("the template's text: %1").arg(filled));
        Data::Request patient(Data::PatientDataType, QString());
        patient.setParameter(QStringLiteral("patientcode"), QVariant(code.captured(1).toUtf8()));
        m_patientId = quint32(officeAsks(patient).data().value<Data::Patient>().id());
        QVERIFY(m_patientId != 0);
        const int before = storedDocuments().size();

        QVERIFY(typeIntoDocument(DocumentsTyped));
        QVERIFY(m_walk.click(inDocument("text", QStringLiteral("Salvesta"))));
        QVERIFY(m_walk.waitGone(documentWindow()));
        QVERIFY(programAlive());

        QList<Data::Image> documents;
        QVERIFY(m_walk.waitUntil([&] { return (documents = storedDocuments()).size() == before + 1; }));
        const PdfReader pdf(storedFile(documents.last()));
        QVERIFY(pdf.isValid());
        QString text;
        for (int page = 0; page < pdf.pageCount(); ++page)
            text += pdf.text(page) + QLatin1Char(' ');
        const QString words = text.simplified();
        WALK_VERIFY2(words.contains(DocumentsTyped), QStringLiteral("the stored document reads: %1").arg(words));
        WALK_VERIFY2(words.contains(QStringLiteral("Patsient: ") + m_patient), QStringLiteral("the stored document reads: %1").arg(words));
        // The card's pictures show it: the picture strip asked for the list again.
        QVERIFY(programAlive());
    }

    void aTreatmentDocumentIsLeft_data()
    {
        QTest::addColumn<Closing>("way");
        QTest::newRow("Loobu") << Closing::Button;
        QTest::newRow("Esc") << Closing::Escape;
        QTest::newRow("title bar") << Closing::TitleBar;
    }

    // A document begun and left by each way of closing its window: gone, nothing stored, the
    // program still there.
    void aTreatmentDocumentIsLeft()
    {
        QFETCH(Closing, way);
        QVERIFY(m_patientId != 0);
        const int before = storedDocuments().size();
        QVERIFY(openDocument());
        QVERIFY(typeIntoDocument(QStringLiteral("Jäetakse pooleli")));
        QVERIFY(close(documentWindow(), way, inDocument("text", QStringLiteral("Loobu"))));
        QVERIFY(m_walk.waitGone(documentWindow()));
        QVERIFY(programAlive());
        QCOMPARE(storedDocuments().size(), before);
        QVERIFY(documentsFound(m_walk.waitFor(Walk::in(m_cardTitle, "name", QStringLiteral("addTreatDoc")))));
    }

    // The card's diagnostic referral, its quick bill at hand as the firm has it.
    void theReferralOffersTheQuickBill()
    {
        QVERIFY(m_walk.click(Walk::in(m_cardTitle, "text", QStringLiteral("Dokumendid"))));
        const QJsonObject add = Walk::in(m_cardTitle, "text", QStringLiteral("Lisa diag. saatekiri"));
        QVERIFY(documentsFound(m_walk.reveal(add)));
        QVERIFY(m_walk.click(add));
        QVERIFY(documentsFound(m_walk.waitFor(Walk::in(DocumentsReferral, "name", QStringLiteral("directiveQuickBill")))));
    }

    void theQuickBillIsClosed_data()
    {
        QTest::addColumn<Closing>("way");
        QTest::newRow("Esc") << Closing::Escape;
        QTest::newRow("title bar") << Closing::TitleBar;
    }

    // "kiirarve" opens the quick bill; closed, it is gone and the referral and the program stay.
    void theQuickBillIsClosed()
    {
        QFETCH(Closing, way);
        const QJsonObject window = Walk::in(DocumentsQuickBill, "name", QStringLiteral("btnSave"));
        QVERIFY(m_walk.click(Walk::in(DocumentsReferral, "name", QStringLiteral("directiveQuickBill"))));
        QVERIFY(documentsFound(m_walk.waitFor(window)));
        QVERIFY(close(window, way, QJsonObject()));
        QVERIFY(m_walk.waitGone(window));
        QVERIFY(programAlive());
        QVERIFY(documentsFound(m_walk.waitFor(Walk::in(DocumentsReferral, "name", QStringLiteral("directiveQuickBill")))));
    }
};

} // namespace


QTEST_GUILESS_MAIN(DocumentsWalk)
#include "tst_documents.moc"
