// The national health record as a doctor meets it: signed in by Mobile-ID (the record asks for a
// card user), the first visit's treatment card, its "Digilugu päring", the patient's documents
// asked for and listed, the window closed by Esc and by its title bar.
//
// A document the service does not know cannot be reached here: the window lists only what the
// service answered, and the stand-in knows every document it lists, so its "Dokumenti ei leitud"
// comes only to a changed list (tests/tooth/tst_healthrecord.cpp). Neither can the referral
// editor's X-ray and sleep-study pages: the documents panel offers only the in-house and the
// diagnostics referral, and a stored referral opens on the page of its kind, of which the
// program itself writes none.

#include "tests/support/machineservice.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QtTest>

#include <algorithm>

namespace {

const QString HealthQuery = QStringLiteral("Päri kõiki dokumente");

// The window's title names the patient: it is found by its class.
QJsonObject healthWindow()
{
    return {{QStringLiteral("class"), QStringLiteral("DigiluguWidget")}};
}

class HealthRecordWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_cardTitle;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }

    // The title of the first shown window whose title starts so, empty when none is shown.
    QString healthTitle() { return windowTitleStarting(m_walk, QStringLiteral("Digilugu - ")); }

    // The card's "Digilugu päring": the window shows, no refusal over it.
    bool openHealthRecord()
    {
        return m_walk.click(Walk::in(m_cardTitle, "name", QStringLiteral("buttonDigilugu")))
               && m_walk.waitUntil([&] { return !healthTitle().isEmpty(); })
               && !m_walk.settledWindow(healthTitle()).isEmpty();
    }

    // The document types the list shows, top down.
    QStringList listedTypes()
    {
        QStringList types;
        const QString title = healthTitle();
        for (int row = 0;; ++row) {
            const QJsonObject cell{{QStringLiteral("window"), title}, {QStringLiteral("name"), QStringLiteral("documentsList")},
                                   {QStringLiteral("row"), row}, {QStringLiteral("column"), 0}};
            const QJsonObject found = m_walk.find(cell);
            if (!found.value(QLatin1String("found")).toBool())
                return types;
            types << found.value(QLatin1String("text")).toString();
        }
    }

    // What the shown message boxes say, for a failed check.
    QStringList boxes()
    {
        QStringList said;
        for (const QJsonObject &window : m_walk.windows()) {
            if (window.value(QLatin1String("class")).toString() != QLatin1String("QMessageBox"))
                continue;
            const QJsonObject text = Walk::in(window.value(QLatin1String("title")).toString(), "name", QStringLiteral("qt_msgbox_label"));
            said << QLatin1Char('"') + m_walk.find(text).value(QLatin1String("text")).toString() + QLatin1Char('"');
        }
        return said;
    }

private slots:
    void initTestCase()
    {
        WALK_START(m_walk);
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

    // What the card's documents offer of the paper referrals: the in-house and the diagnostics
    // one, neither opening the X-ray or the sleep-study page.
    void theDocumentsOfferTwoReferralKinds()
    {
        QVERIFY(m_walk.click(Walk::in(m_cardTitle, "text", QStringLiteral("Dokumendid"))));
        for (const char *offered : {"Lisa diag. saatekiri", "Lisa majasisene saatekiri"})
            QVERIFY2(m_walk.reveal(Walk::in(m_cardTitle, "text", QString::fromUtf8(offered))).value(QLatin1String("found")).toBool(),
                     offered);
        m_walk.screenshot(QStringLiteral("documents-referral-kinds"));
    }

    // The card's "Digilugu päring": the record's window over the card.
    void theRecordOpensFromTheCard()
    {
        WALK_VERIFY2(openHealthRecord(), QStringLiteral("no record; boxes: %1").arg(boxes().join(QLatin1String(", "))));
        WALK_VERIFY2(boxes().isEmpty(), QStringLiteral("boxes over the record: %1").arg(boxes().join(QLatin1String(", "))));
        QVERIFY(shown(Walk::in(healthTitle(), "text", HealthQuery)));
    }

    // The query lists the service's documents of the year, no box over them.
    void theDocumentsAreListed()
    {
        QVERIFY(m_walk.click(Walk::in(healthTitle(), "text", HealthQuery)));
        const QStringList expected{QStringLiteral("Ambulatoorne epikriis"), QStringLiteral("Päevakirurgia epikriis"),
                                   QStringLiteral("Digisaatekiri"), QStringLiteral("Digisaatekiri")};
        QStringList types;
        const bool listed = m_walk.waitUntil([&] {
            types = listedTypes();
            std::sort(types.begin(), types.end());
            QStringList wanted = expected;
            std::sort(wanted.begin(), wanted.end());
            return types == wanted;
        });
        WALK_VERIFY2(listed, QStringLiteral("the list shows [%1], boxes: %2")
                                 .arg(listedTypes().join(QLatin1String(", ")), boxes().join(QLatin1String(", "))));
        WALK_VERIFY2(boxes().isEmpty(), QStringLiteral("boxes over the list: %1").arg(boxes().join(QLatin1String(", "))));
        m_walk.screenshot(QStringLiteral("healthrecord-list"));
    }

    void closesByEscape()
    {
        QVERIFY(shown(healthWindow()));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(healthWindow()));
        QVERIFY(m_walk.clientRunning());
        QVERIFY(shown(Walk::in(m_cardTitle, "name", QStringLiteral("buttonDigilugu"))));
    }

    void closesByTitleBar()
    {
        QVERIFY(openHealthRecord());
        m_walk.screenshot(QStringLiteral("healthrecord-opened"));
        QVERIFY(m_walk.closeByTitleBar(healthTitle()));
        QVERIFY(m_walk.waitGone(healthWindow()));
        QVERIFY(m_walk.clientRunning());
        QVERIFY(shown(Walk::in(m_cardTitle, "name", QStringLiteral("buttonDigilugu"))));
    }
};

} // namespace

QTEST_GUILESS_MAIN(HealthRecordWalk)
#include "tst_healthrecord.moc"
