// A digital prescription forwarded to the Fund as a doctor meets the Fund's answers that cannot be
// read: signed in by Mobile-ID (only a card user forwards), the first visit's treatment card, its
// documents' new prescription, the form filled by hand (the diagnosis and the drug picked from
// their lists) and "Salvesta ja edasta Tervisekassasse" pressed. The stand-in answers the
// confirmation of Diklofenak with a text that is no XML and the interactions query of Naprokseen
// with XML without its body: the warning says which, is closed by OK, and the editor, its
// prescription stored but not forwarded, by Esc and by its title bar.
//
// A sick-leave certificate of the same card's documents forwarded open ("edasta avatud TVL") while
// the stand-in keeps the Fund's first answer back, as a slow service does: Esc and the title bar's
// close leave the certificate's window waiting; the answer let through, the window ends by itself
// and the certificate, opened again from the list, shows the number the Fund gave and that it is
// forwarded, and closes by Esc and by its title bar.

#include "data/stream/requesttype.h"
#include "tests/support/machineservice.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QtTest>

namespace {

const QString RefusalEditor = QStringLiteral("Retsept");
const QString RefusalBox = QStringLiteral("Retseptid");
// The editor's question when it is closed with what was typed not saved.
const QString RefusalClosing = QStringLiteral("Kas soovite akna sulgeda?");
const QString SickLeaveTitle = QStringLiteral("Töövõimetusleht");
// The box that tells the forwarding's end.
const QString SickLeaveSaved = QStringLiteral("Töövõimetuslehe salvestamine");

QJsonObject inEditor(const char *key, const QString &value)
{
    return Walk::in(RefusalEditor, key, value);
}

bool refusalFound(const QJsonObject &answer)
{
    return answer.value(QLatin1String("found")).toBool();
}

// How the drug is chosen from the completer's list, and how the editor is left.
enum class Pick { Keys, Pointer };
enum class Leave { Escape, TitleBar };

} // namespace

Q_DECLARE_METATYPE(Pick)
Q_DECLARE_METATYPE(Leave)

namespace {

class PrescriptionRefusalsWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_cardTitle;

    // The title of the first shown window whose title starts so, empty when none is shown.
    // The shown message boxes, by title.
    QStringList boxTitles()
    {
        QStringList titles;
        for (const QJsonObject &window : m_walk.windows())
            if (window.value(QLatin1String("class")).toString() == QLatin1String("QMessageBox"))
                titles << window.value(QLatin1String("title")).toString();
        return titles;
    }

    QString boxText(const QString &title)
    {
        return m_walk.find(Walk::in(title, "name", QStringLiteral("qt_msgbox_label"))).value(QLatin1String("text")).toString();
    }

    // The box's button of this text, clicked.
    bool answerBox(const QString &title, const QString &button)
    {
        return m_walk.click({{QStringLiteral("window"), title}, {QStringLiteral("class"), QStringLiteral("QPushButton")},
                             {QStringLiteral("text"), button}});
    }

    // The field scrolled into the form's view and its text replaced by what is typed.
    bool retype(const QJsonObject &field, const QString &text)
    {
        return refusalFound(m_walk.reveal(field)) && m_walk.click(field) && m_walk.key(QStringLiteral("ctrl+a")) && m_walk.type(text)
               && m_walk.waitUntil([&] { return m_walk.value(field) == text; }, 10000);
    }

    // The card's documents, their "Retseptid" add button: the editor of a new prescription.
    bool openEditor()
    {
        const QJsonObject add = Walk::in(m_cardTitle, "name", QStringLiteral("recipeAddButton"));
        return m_walk.click(Walk::in(m_cardTitle, "text", QStringLiteral("Dokumendid"))) && refusalFound(m_walk.reveal(add))
               && m_walk.click(add) && refusalFound(m_walk.waitFor(inEditor("name", QStringLiteral("inputDiagnosisCode"))))
               && !m_walk.settledWindow(RefusalEditor).isEmpty();
    }

    // The code typed and its row of the catalogue's list clicked: the description beside it.
    bool chooseDiagnosis(const QString &code, const QString &description)
    {
        const QJsonObject row{{QStringLiteral("window"), QString()}, {QStringLiteral("text"), code}};
        return retype(inEditor("name", QStringLiteral("inputDiagnosisCode")), code) && m_walk.click(row)
               && m_walk.waitUntil([&] { return m_walk.value(inEditor("name", QStringLiteral("inputDiagnosisDesc"))) == description; });
    }

    // The drug's name typed into its field and its row of the list chosen: the form shows the
    // package's content and asks why the product is not to be replaced.
    bool chooseDrug(const QString &name, Pick pick)
    {
        const QJsonObject field = inEditor("name", QStringLiteral("inputDrug"));
        const QJsonObject row{{QStringLiteral("window"), QString()}, {QStringLiteral("text"), name}};
        if (!m_walk.click(field) || !m_walk.type(name) || !refusalFound(m_walk.waitFor(row)))
            return false;
        // Only the typed drug's row is left in the list.
        if (!m_walk.waitUntil([&] { return m_walk.find(row).value(QLatin1String("count")).toInt() == 1; }))
            return false;
        const bool chosen = pick == Pick::Keys ? m_walk.key(QStringLiteral("Down")) && m_walk.key(QStringLiteral("Return"))
                                               : m_walk.click(row);
        return chosen && m_walk.waitGone(row)
               && m_walk.waitUntil([&] {
                      return m_walk.value(field) == name && m_walk.value(inEditor("name", QStringLiteral("inputTotal"))) == QLatin1String("20");
                  })
               && refusalFound(m_walk.reveal(inEditor("name", QStringLiteral("reason"))));
    }

    bool chooseReason(const QString &reason)
    {
        const QJsonObject box = inEditor("name", QStringLiteral("reason"));
        return refusalFound(m_walk.reveal(box)) && m_walk.click(box) && m_walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), reason}})
               && m_walk.waitUntil([&] { return m_walk.value(box) == reason; }, 10000);
    }

    // Forwarded: the questions asked on the way answered yes, until a box of the editor's
    // queries shows; its text, an empty one when none showed.
    QString forwardedUntilRefused(QStringList *asked)
    {
        if (!m_walk.click(inEditor("name", QStringLiteral("recipeSave"))))
            return QString();
        QString refusal;
        m_walk.waitUntil([&] {
            for (const QString &title : boxTitles()) {
                if (title == RefusalBox) {
                    refusal = boxText(title);
                    return true;
                }
                *asked << boxText(title);
                answerBox(title, QStringLiteral("Jah"));
            }
            return false;
        });
        return refusal;
    }

    // The documents' list of sick-leave certificates, its first row opened at its start date: the
    // window once drawn.
    bool openListedSheet()
    {
        const QJsonObject row{{QStringLiteral("window"), m_cardTitle}, {QStringLiteral("name"), QStringLiteral("disabilityView")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 3}};
        return refusalFound(m_walk.reveal(row)) && m_walk.click(row)
               && refusalFound(m_walk.waitFor(Walk::in(SickLeaveTitle, "name", QStringLiteral("tvlNumber"))))
               && !m_walk.settledWindow(SickLeaveTitle).isEmpty();
    }

    bool sheetShown()
    {
        for (const QJsonObject &window : m_walk.windows())
            if (window.value(QLatin1String("title")).toString() == SickLeaveTitle)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        WalkOptions options;
        options.answerWords = true;
        WALK_START_OPTIONS(m_walk, options);
        QVERIFY(m_walk.logInByMobileId());
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The first visit of the doctor's calendar, its treatment card.
    void theCardOpens()
    {
        m_cardTitle = openFirstVisitsCard(m_walk);
        QVERIFY(!m_cardTitle.isEmpty());
    }

    void theFundsRefusalIsTold_data()
    {
        QTest::addColumn<QString>("drug");
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<QString>("told");
        QTest::newRow("Diklofenak: an answer that is no XML")
            << QStringLiteral("Diklofenak") << Pick::Keys << Leave::Escape
            << QStringLiteral("Retsepti päring ebaõnnestus:\nXMLi sisu puudub");
        QTest::newRow("Naprokseen: an answer without its body")
            << QStringLiteral("Naprokseen") << Pick::Pointer << Leave::TitleBar
            << QStringLiteral("Retsepti päring ebaõnnestus:\nXMLi keha puudub");
    }

    // The form filled as the save's checks ask and forwarded: the Fund's answer cannot be read,
    // the warning says why; the prescription stays stored, to be forwarded again.
    void theFundsRefusalIsTold()
    {
        QFETCH(QString, drug);
        QFETCH(Pick, pick);
        QFETCH(Leave, leave);
        QFETCH(QString, told);
        QVERIFY(!m_cardTitle.isEmpty());
        QVERIFY(openEditor());
        QVERIFY(chooseDiagnosis(QStringLiteral("K02.1"), QStringLiteral("Dentiinikaaries")));
        QVERIFY(chooseDrug(drug, pick));
        QVERIFY(chooseReason(QStringLiteral("Ravi katkestamise oht")));
        QVERIFY(retype(inEditor("name", QStringLiteral("ravikuuripikkus")), QStringLiteral("5")));
        QVERIFY(retype(inEditor("name", QStringLiteral("ravikuuriyhikarv")), QStringLiteral("1")));
        QVERIFY(retype(inEditor("name", QStringLiteral("ravikuuriajayhik")), QStringLiteral("3")));
        const QJsonObject save = inEditor("name", QStringLiteral("recipeSave"));
        QCOMPARE(m_walk.find(save).value(QLatin1String("text")).toString(), QStringLiteral("Salvesta ja edasta\nTervisekassasse"));

        QStringList asked;
        const QString refusal = forwardedUntilRefused(&asked);
        if (!asked.isEmpty())
            qInfo("asked on the way: %s", qPrintable(asked.join(QLatin1String(" | "))));
        WALK_VERIFY2(refusal == told, QStringLiteral("the box says \"%1\"; asked on the way: %2").arg(refusal, asked.join(QLatin1String(" | "))));
        m_walk.screenshot(QStringLiteral("refusal-") + drug.toLower());
        QVERIFY(answerBox(RefusalBox, QStringLiteral("OK")));
        QVERIFY(m_walk.waitUntil([&] { return !boxTitles().contains(RefusalBox); }));

        // Stored, not forwarded: the editor offers the forwarding again.
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(save).value(QLatin1String("text")).toString() == QLatin1String("Edasta Tervisekassasse"); }));
        if (leave == Leave::Escape)
            QVERIFY(m_walk.key(QStringLiteral("Escape")));
        else
            QVERIFY(m_walk.closeByTitleBar(RefusalEditor));
        // What the form holds was stored: the editor goes without asking whether to lose it.
        const QJsonObject closing = Walk::in(RefusalClosing, "name", QStringLiteral("qt_msgbox_label"));
        QVERIFY(m_walk.waitUntil([&] { return refusalFound(m_walk.find(closing)) || !refusalFound(m_walk.find(save)); }));
        const bool askedToClose = refusalFound(m_walk.find(closing));
        if (askedToClose)
            QVERIFY(answerBox(RefusalClosing, QStringLiteral("Jah")));
        WALK_VERIFY2(!askedToClose, QStringLiteral("the stored prescription's editor asked \"%1\" when closed").arg(RefusalClosing));
        QVERIFY(m_walk.waitGone(save));
        QVERIFY(m_walk.clientRunning());
        QVERIFY(refusalFound(m_walk.waitFor(Walk::in(m_cardTitle, "name", QStringLiteral("recipeAddButton")))));
    }

    // A new certificate of the documents ("Töövõimetuslehed"), its diagnosis chosen, forwarded open
    // while the Fund's first answer is kept back: the window shows the wait over the form, and
    // neither Esc nor the title bar's close ends it. Moved aside by its title bar, it is still
    // there, waiting: the window manager's word of the move comes after the key and the close.
    void theSheetWaitsForTheFundsAnswer()
    {
        QVERIFY(!m_cardTitle.isEmpty());
        const QJsonObject add = Walk::in(m_cardTitle, "name", QStringLiteral("disabilityAddButton"));
        QVERIFY(m_walk.click(Walk::in(m_cardTitle, "text", QStringLiteral("Dokumendid"))));
        QVERIFY(refusalFound(m_walk.reveal(add)));
        QVERIFY(m_walk.click(add));
        const QJsonObject diagnosis = Walk::in(SickLeaveTitle, "name", QStringLiteral("diagnosis"));
        QVERIFY(refusalFound(m_walk.waitFor(diagnosis)));
        QVERIFY(!m_walk.settledWindow(SickLeaveTitle).isEmpty());
        WALK_VERIFY2(boxTitles().isEmpty(), QStringLiteral("boxes over the new sheet: %1").arg(boxTitles().join(QLatin1String(", "))));
        // The code typed and its row of the catalogue's list clicked, as in the prescription.
        const QJsonObject listed{{QStringLiteral("window"), QString()}, {QStringLiteral("text"), QStringLiteral("K02.1")}};
        QVERIFY(retype(diagnosis, QStringLiteral("K02.1")));
        QVERIFY(m_walk.click(listed));
        QVERIFY(m_walk.waitGone(listed));
        QCOMPARE(m_walk.value(diagnosis), QStringLiteral("K02.1"));

        // The demo firm queries the Fund over its own X-tee access (request 94).
        QVERIFY2(m_walk.keepNextAnswer(Data::XteeType), qPrintable(m_walk.error()));
        QVERIFY(m_walk.click(Walk::in(SickLeaveTitle, "name", QStringLiteral("tvlOpen"))));
        const QJsonObject waiting = Walk::in(SickLeaveTitle, "class", QStringLiteral("MispXteeDialog"));
        QVERIFY(refusalFound(m_walk.waitFor(waiting)));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.closeByTitleBar(SickLeaveTitle));
        WALK_VERIFY2(m_walk.moveByTitleBar(SickLeaveTitle, QPoint(-60, 0)),
                     QStringLiteral("the waiting sheet is gone after Esc and its title bar's close: %1").arg(m_walk.error()));
        WALK_VERIFY2(refusalFound(m_walk.find(waiting)), QStringLiteral("the sheet no longer waits for the Fund"));
        m_walk.screenshot(QStringLiteral("sickleave-waiting"));
    }

    // The answer let through: the forwarding goes on to its end, told by a box; its OK ends the
    // window, accepted, without a key or a click on it.
    void theFundsAnswerEndsTheSheet()
    {
        QVERIFY(sheetShown());
        QVERIFY2(m_walk.sendKeptAnswers(), qPrintable(m_walk.error()));
        const QString told = QStringLiteral("Töövõimetuslehe edastamine Tervisekassasse õnnestus!");
        WALK_VERIFY2(m_walk.waitUntil([&] { return boxText(SickLeaveSaved) == told; }),
                     QStringLiteral("the boxes: %1, \"%2\"").arg(boxTitles().join(QLatin1String(", ")), boxText(boxTitles().value(0))));
        m_walk.screenshot(QStringLiteral("sickleave-forwarded"));
        QVERIFY(answerBox(SickLeaveSaved, QStringLiteral("OK")));
        QVERIFY(m_walk.waitUntil([&] { return !sheetShown(); }));
        QVERIFY(m_walk.clientRunning());
    }

    void theForwardedSheetShowsItsNumber_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::newRow("Esc") << Leave::Escape;
        QTest::newRow("title bar") << Leave::TitleBar;
    }

    // Opened again from the list: the number the Fund gave and the Fund's state, as stored.
    void theForwardedSheetShowsItsNumber()
    {
        QFETCH(Leave, leave);
        QVERIFY(openListedSheet());
        const QString number = m_walk.value(Walk::in(SickLeaveTitle, "name", QStringLiteral("tvlNumber")));
        WALK_VERIFY2(number.startsWith(QLatin1String("31")) && number.size() == 10,
                     QStringLiteral("the sheet's number reads \"%1\"").arg(number));
        const QString state = m_walk.find(Walk::in(SickLeaveTitle, "name", QStringLiteral("labelInfo"))).value(QLatin1String("text")).toString();
        WALK_VERIFY2(state == QStringLiteral("Töövõimetusleht on Tervisekassasse edastatud aga see on avatud"),
                     QStringLiteral("the sheet's state reads \"%1\"").arg(state));
        m_walk.screenshot(QStringLiteral("sickleave-reopened"));
        if (leave == Leave::Escape)
            QVERIFY(m_walk.key(QStringLiteral("Escape")));
        else
            QVERIFY(m_walk.closeByTitleBar(SickLeaveTitle));
        QVERIFY(m_walk.waitUntil([&] { return !sheetShown(); }));
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(PrescriptionRefusalsWalk)
#include "tst_prescriptionrefusals.moc"
