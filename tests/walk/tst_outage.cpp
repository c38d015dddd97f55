// The pay window through a stop of the practice server, as a receptionist's hands go: one
// patient's bill is paid in part and another's left unpaid; the server stops; the visit's
// "Arve tasumine" of the second patient then lists none of the first one's bills or payments and
// says that the bills could not be read; once the server is back, the same window lists the
// second patient's own bill. Messages through the same stop: a reminder saved while the server is
// down, and in a second stop a new message template and a mass message's count, tell that the
// link is down (each box closed by its OK, by Esc and by its title bar) and keep what was typed,
// which goes out once the link is back.

#include "tests/support/machineservice.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QRect>
#include <QtTest>

#include <functional>

namespace {

const QString OutagePayTitle = QStringLiteral("Arve tasumine");
const QString OutageEditor = QStringLiteral("billDialog");
// One "5102" (70.00 and 9 % VAT) of the session's clinic.
const QString OutageTotal = QStringLiteral("76.30");
const QString OutageFailure = QStringLiteral("Tekkis viga arvete laadimisel serverist!\nPalun proovige uuesti.");
const QString OutageLinkDown = QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust.");
const QString OutageMessages = QStringLiteral("SMS/e-post");
const QString OutageReminder = QStringLiteral("Tellida kipsi");
const QString OutageTemplate = QStringLiteral("Kontroll");
const QString OutageTemplateText = QStringLiteral("Tere, tulge kontrolli");

// The ways a message box goes: its OK, Esc, its title bar's close button.
enum class BoxWay { Ok, Escape, TitleBar };

class OutageWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    // The first pays part of a bill, the second owes on one.
    QStringList m_patients;
    QString m_secondBill;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString payValue(const char *name) { return m_walk.value(Walk::in(OutagePayTitle, "name", QString::fromLatin1(name))); }
    int items(const char *view) { return m_walk.find(Walk::in(OutagePayTitle, "name", QString::fromLatin1(view))).value(QLatin1String("items")).toInt(); }
    QString cell(const char *view, int row, int column)
    {
        return m_walk
            .find({{QStringLiteral("window"), OutagePayTitle}, {QStringLiteral("name"), QString::fromLatin1(view)},
                   {QStringLiteral("row"), row}, {QStringLiteral("column"), column}})
            .value(QLatin1String("text"))
            .toString();
    }

    bool openFromVisitMenu(const QString &patient, const QString &entry) { return ::openFromVisitMenu(m_walk, patient, entry); }

    // "Müügiarve" of the visit's menu with a row of code 5102, then "Salvesta ja maksa": the pay
    // window over the new bill, its number.
    QString billAndOpenThePayWindow(const QString &patient)
    {
        if (!openFromVisitMenu(patient, QStringLiteral("Müügiarve")) || !m_walk.click(Walk::in(OutageEditor, "name", QStringLiteral("addRow2")))
            || !m_walk.waitUntil([&] {
                   return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("class")).toString()
                          == QLatin1String("PriceLineEdit");
               })
            || !m_walk.type(QStringLiteral("102")) || !m_walk.click({{QStringLiteral("text"), QStringLiteral("Plomm, kliiniku hind")}})
            || !m_walk.waitUntil([&] { return m_walk.value(Walk::in(OutageEditor, "name", QStringLiteral("billTotal_3"))) == OutageTotal; }, 10000)
            || !m_walk.click(Walk::in(OutageEditor, "name", QStringLiteral("billApprovePay")))
            || !shown(Walk::in(OutagePayTitle, "name", QStringLiteral("unpaidView")))
            || !m_walk.waitUntil([&] { return items("unpaidView") == 1 && !cell("unpaidView", 0, 2).isEmpty(); }))
            return QString();
        return cell("unpaidView", 0, 2);
    }

    // "katkesta": the pay window and the editor under it gone.
    bool closePayWindow()
    {
        return m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel")))
               && m_walk.waitGone(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel")))
               && m_walk.waitGone(Walk::in(OutageEditor, "name", QStringLiteral("billSave")));
    }

    // A message box titled `title` tells `text` (shot as `shot` when named); closed by `way`, it
    // is gone.
    bool boxTellsAndGoes(const QString &title, const QString &text, BoxWay way, const QString &shot)
    {
        const QJsonObject told = Walk::in(title, "text", text);
        if (!shown(told))
            return false;
        if (!shot.isEmpty())
            m_walk.screenshot(shot);
        bool closed = false;
        switch (way) {
        case BoxWay::Ok:
            closed = m_walk.click({{QStringLiteral("window"), title}, {QStringLiteral("class"), QStringLiteral("QPushButton")},
                                   {QStringLiteral("text"), QStringLiteral("OK")}});
            break;
        case BoxWay::Escape:
            closed = m_walk.key(QStringLiteral("Escape"));
            break;
        case BoxWay::TitleBar:
            closed = m_walk.closeByTitleBar(title);
            break;
        }
        return closed && m_walk.waitGone(told);
    }

    // A press of `button` that cannot go out, once for each way its box closes (the first box
    // shot as `shot`); `kept` holds after each.
    void eachWayRefused(const QJsonObject &button, const QString &title, const QString &text, const QString &shot,
                        const std::function<bool()> &kept)
    {
        for (const BoxWay way : {BoxWay::Ok, BoxWay::Escape, BoxWay::TitleBar}) {
            QVERIFY(m_walk.click(button));
            WALK_VERIFY2(boxTellsAndGoes(title, text, way, way == BoxWay::Ok ? shot : QString()), QStringLiteral("no box \"%1\" telling \"%2\" closed by way %3").arg(title, text).arg(int(way)));
            QVERIFY(kept());
        }
    }

    // Whether the view `view` (found by its name, within `window` when given) lists a row of
    // this text, waited for.
    bool listed(const QString &window, const QString &view, const QString &text)
    {
        QJsonObject list{{QStringLiteral("name"), view}};
        QJsonObject row{{QStringLiteral("text"), text}};
        if (!window.isEmpty()) {
            list.insert(QStringLiteral("window"), window);
            row.insert(QStringLiteral("window"), window);
        }
        return m_walk.waitUntil([&] {
            const QRect place = Walk::rect(m_walk.find(list), "rect");
            for (int index = 0;; ++index) {
                row.insert(QStringLiteral("index"), index);
                const QJsonObject answer = m_walk.find(row);
                if (!answer.value(QLatin1String("found")).toBool())
                    return false;
                if (place.contains(Walk::rect(answer, "rect").center()))
                    return true;
            }
        });
    }

    QJsonObject reminders(const char *name) { return {{QStringLiteral("name"), QString::fromLatin1(name)}}; }
    QJsonObject messages(const char *name) { return Walk::in(OutageMessages, "name", QString::fromLatin1(name)); }
    QJsonObject templateText()
    {
        return {{QStringLiteral("window"), OutageMessages}, {QStringLiteral("name"), QStringLiteral("text")},
                {QStringLiteral("class"), QStringLiteral("QPlainTextEdit")}};
    }
    bool templateKept()
    {
        return m_walk.value(messages("name")) == OutageTemplate && m_walk.value(templateText()) == OutageTemplateText;
    }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "kati");
        m_patients = patientsOfBookedVisitsOwingNothing(m_walk, 2);
        QCOMPARE(m_patients.size(), 2);
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The second patient's bill left unpaid; the first one's paid 30.00 in cash, which the
    // window then lists among her payments.
    void oneBillIsPaidInPartAndAnotherLeftUnpaid()
    {
        m_secondBill = billAndOpenThePayWindow(m_patients.at(1));
        QVERIFY(!m_secondBill.isEmpty());
        QVERIFY(closePayWindow());

        const QString firstBill = billAndOpenThePayWindow(m_patients.at(0));
        QVERIFY(!firstBill.isEmpty());
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("methodCash"))));
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("patientAmount"))));
        QVERIFY(m_walk.key(QStringLiteral("ctrl+a")));
        QVERIFY(m_walk.type(QStringLiteral("30.00")));
        QVERIFY(m_walk.waitUntil([&] { return payValue("patientAmount") == QLatin1String("30.00"); }, 10000));
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnSave"))));
        // Whether to print the bill: not now.
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Ei")}}));
        WALK_VERIFY2(m_walk.waitUntil([&] { return items("viewPayments") >= 1; }),
                     QStringLiteral("the first patient's window lists %1 payments").arg(items("viewPayments")));
        QCOMPARE(cell("viewPayments", 0, 4), firstBill);
        QVERIFY(closePayWindow());
    }

    // The server stops. The second patient's "Arve tasumine" lists no bill and no payment, and
    // says that the bills could not be read.
    void withTheServerStoppedNoneOfAnotherPatientsRowsShow()
    {
        QVERIFY2(m_walk.stopServer(), qPrintable(m_walk.error()));
        QVERIFY(openFromVisitMenu(m_patients.at(1), OutagePayTitle));
        const QJsonObject failure{{QStringLiteral("text"), OutageFailure}};
        WALK_VERIFY2(shown(failure), QStringLiteral("no word of the failed read"));
        QCOMPARE(items("unpaidView"), 0);
        QCOMPARE(items("viewPayments"), 0);
        QCOMPARE(payValue("unpaidCount"), QString());
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("OK")}}));
        QVERIFY(m_walk.waitGone(failure));
        QCOMPARE(items("unpaidView"), 0);
        QCOMPARE(items("viewPayments"), 0);
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
    }

    // The server still stopped: a new reminder's "Salvesta" says that the link is down, and the
    // editor keeps its text.
    void aReminderUnsentStaysInItsEditor()
    {
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QAbstractButton")}, {QStringLiteral("text"), QStringLiteral("Meeldetuletused")}}));
        QVERIFY(m_walk.click(reminders("btn_openEditor")));
        QVERIFY(m_walk.typeInto(reminders("textEdit"), OutageReminder));
        eachWayRefused(reminders("btn_save"), QStringLiteral("No connection"), OutageLinkDown, QStringLiteral("reminder-unsent"),
                       [&] { return m_walk.value(reminders("textEdit")) == OutageReminder; });
    }

    // The server back: once the link is up again, the same window lists the second patient's
    // own bill (a window opened before the link is back says again that it could not read).
    void afterTheRestartTheWindowListsItsOwnBill()
    {
        QVERIFY2(m_walk.restartServer(), qPrintable(m_walk.error()));
        const QJsonObject failure{{QStringLiteral("text"), OutageFailure}};
        const QJsonObject ok{{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("OK")}};
        const QJsonObject cancel = Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"));
        const auto found = [&](const QJsonObject &what) { return m_walk.find(what).value(QLatin1String("found")).toBool(); };
        QVERIFY(m_walk.waitUntil(
            [&] {
                // What an attempt before the link was back left open is closed first.
                if (found(failure) && (!m_walk.click(ok) || !m_walk.waitGone(failure)))
                    return false;
                if (found(cancel) && (!m_walk.click(cancel) || !m_walk.waitGone(cancel)))
                    return false;
                if (!openFromVisitMenu(m_patients.at(1), OutagePayTitle) || !shown(Walk::in(OutagePayTitle, "name", QStringLiteral("unpaidView"))))
                    return false;
                return m_walk.waitUntil([&] { return items("unpaidView") == 1 || found(failure); }, 10000) && items("unpaidView") == 1;
            },
            120000));
        QCOMPARE(cell("unpaidView", 0, 2), m_secondBill);
        QCOMPARE(cell("unpaidView", 0, 11), OutageTotal);
        QCOMPARE(items("viewPayments"), 0);
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
    }

    // The link back: the reminder the editor kept is saved and listed.
    void theKeptReminderIsSavedOnceTheLinkIsBack()
    {
        QCOMPARE(m_walk.value(reminders("textEdit")), OutageReminder);
        QVERIFY(m_walk.click(reminders("btn_save")));
        WALK_VERIFY2(listed(QString(), QStringLiteral("tableView"), OutageReminder),
                     QStringLiteral("the reminders do not list \"%1\"").arg(OutageReminder));
    }

    // "SMS/e-post" with the link up: its "Mallid", "Lisa uus", a name and a text typed. The server
    // stops: "Salvesta" says that the link is down and the form keeps the template; in
    // "Masspostitus" the count says that it failed and shows no count of nobody.
    void aTemplateAndAMassMessageCountWithoutTheLink()
    {
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), OutageMessages}}));
        QVERIFY(m_walk.click(messages("buttonTemplates")));
        QVERIFY(m_walk.click(messages("buttonAdd")));
        QVERIFY(m_walk.typeInto(messages("name"), OutageTemplate));
        QVERIFY(m_walk.typeInto(templateText(), OutageTemplateText));
        QVERIFY2(m_walk.stopServer(), qPrintable(m_walk.error()));
        WALK_VERIFY2(shown(messages("linkStateBar")), QStringLiteral("the window does not show that the link is down"));
        eachWayRefused(messages("buttonSave"), QStringLiteral("No connection"), OutageLinkDown, QStringLiteral("template-unsent"),
                       [&] { return templateKept(); });
        m_walk.screenshot(QStringLiteral("template-kept-without-the-link"));

        QVERIFY(m_walk.click(messages("buttonPosting")));
        eachWayRefused(messages("patientCountButton"), QStringLiteral("Viga"), QStringLiteral("Andmete laadimine ebaõnnestus"),
                       QStringLiteral("mass-message-count-failed"),
                       [&] { return !m_walk.find(messages("patientCountLabel")).value(QLatin1String("found")).toBool(); });
    }

    // The server back: the template the form kept is saved and listed, the count is told; the
    // window closes by its title bar.
    void theKeptTemplateIsSavedAndTheCountToldOnceTheLinkIsBack()
    {
        QVERIFY2(m_walk.restartServer(), qPrintable(m_walk.error()));
        WALK_VERIFY2(m_walk.waitGone(messages("linkStateBar"), int(Walk::patience(120000))), QStringLiteral("the link did not come back"));
        QVERIFY(m_walk.click(messages("buttonTemplates")));
        QVERIFY(templateKept());
        m_walk.screenshot(QStringLiteral("template-kept-after-the-restart"));
        QVERIFY(m_walk.click(messages("buttonSave")));
        WALK_VERIFY2(listed(OutageMessages, QStringLiteral("view"), OutageTemplate),
                     QStringLiteral("the templates do not list \"%1\"").arg(OutageTemplate));
        QVERIFY(m_walk.click(messages("buttonPosting")));
        QVERIFY(m_walk.click(messages("patientCountButton")));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.find(messages("patientCountLabel")).value(QLatin1String("text")).toString().startsWith(QLatin1String("Valitud kriteeriumitele vastab"));
        }));
        m_walk.screenshot(QStringLiteral("mass-message-count-after-the-restart"));
        QVERIFY(m_walk.closeByTitleBar(OutageMessages));
        QVERIFY(m_walk.waitGone(messages("buttonPosting")));
    }
};

} // namespace

QTEST_GUILESS_MAIN(OutageWalk)
#include "tst_outage.moc"
