// The national referral as a doctor writes it: the service picked first, then the purpose and the
// anamnesis typed into their boxes, all by real clicks and keys under a window manager.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QtTest>

namespace {

QJsonObject named(const QString &name)
{
    return {{QStringLiteral("name"), name}};
}

QJsonObject shownText(const QString &text)
{
    return {{QStringLiteral("text"), text}};
}

QJsonObject inWindow(const QString &title, const QString &text)
{
    return {{QStringLiteral("window"), title}, {QStringLiteral("text"), text}};
}

class ReferralWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "mari");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The card of the first visit in the doctor's calendar, its documents, a new referral of the
    // ambulatory kind.
    void theReferralWindowOpensFromTheCard()
    {
        QVERIFY(m_walk.doubleClick({{QStringLiteral("tip"), QStringLiteral("Klient: ")}}));
        QVERIFY(m_walk.click(named(QStringLiteral("buttonSaveTooth"))));
        QVERIFY(m_walk.click(shownText(QStringLiteral("Dokumendid"))));
        QVERIFY(m_walk.reveal(shownText(QStringLiteral("Lisa saatekiri"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(shownText(QStringLiteral("Lisa saatekiri"))));
        QVERIFY(m_walk.click(named(QStringLiteral("comboBox_referralType"))));
        QVERIFY(m_walk.click(shownText(QStringLiteral("Saatekiri ambulatoorsele vastuvõtule"))));
        QVERIFY(m_walk.click(inWindow(QStringLiteral("Saatekirja loomine"), QStringLiteral("Vali"))));
        QVERIFY(m_walk.waitFor(named(QStringLiteral("comboBox_serviceSpecialty"))).value(QLatin1String("found")).toBool());
    }

    void theServiceIsPicked()
    {
        QVERIFY(m_walk.click(named(QStringLiteral("comboBox_serviceSpecialty"))));
        QVERIFY(m_walk.reveal(shownText(QStringLiteral("Suukirurg (E450)"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(shownText(QStringLiteral("Suukirurg (E450)"))));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.value(named(QStringLiteral("comboBox_serviceSpecialty"))) == QLatin1String("Suukirurg (E450)");
        }));
        QVERIFY(m_walk.click(named(QStringLiteral("btn_selectService"))));
        QVERIFY(m_walk.click(inWindow(QStringLiteral("Teenuse valimine"), QStringLiteral("Hamba eemaldamine"))));
        QVERIFY(m_walk.click(inWindow(QStringLiteral("Teenuse valimine"), QStringLiteral("Vali"))));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.value(named(QStringLiteral("lineEdit_serviceName"))) == QLatin1String("Hamba eemaldamine");
        }));
        // The providers are asked for behind a waiting box, shown with the service's name; a
        // doctor goes on once it has gone.
        QVERIFY(m_walk.waitGone({{QStringLiteral("class"), QStringLiteral("Zuvelo::LoadingDialog")}}));
    }

    // What is typed after the pick lands in the box clicked, in the order a doctor goes.
    void theBoxesTakeWhatIsTyped()
    {
        const struct {
            const char *box;
            QString text;
        } boxes[] = {{"textEdit_referralPurpose", QStringLiteral("Hamba 38 eemaldamine")},
                     {"textEdit_anamnesis", QStringLiteral("Valu kolm nädalat, turse")}};
        for (const auto &box : boxes) {
            const QJsonObject field = named(QString::fromLatin1(box.box));
            QVERIFY2(m_walk.reveal(field).value(QLatin1String("found")).toBool(), box.box);
            QVERIFY(m_walk.click(field));
            QVERIFY(m_walk.type(box.text));
            QVERIFY2(m_walk.waitUntil([&] { return m_walk.value(field) == box.text; }, 10000),
                     qPrintable(QStringLiteral("%1 holds \"%2\"").arg(QLatin1String(box.box), m_walk.value(field))));
        }
    }

    // The send checks the form: neither box is reported missing.
    void theSendFindsThePurposeAndTheAnamnesis()
    {
        QVERIFY(m_walk.click(shownText(QStringLiteral("Saada saatekiri"))));
        // The check marks what is missing at once; the main diagnosis is left out on purpose.
        QVERIFY(m_walk.waitUntil(
            [&] { return m_walk.find(shownText(QStringLiteral("Puudub põhidiagnoos"))).value(QLatin1String("found")).toBool(); }));
        for (const char *mark : {"Puudub suunamise eesmärk", "Puudub anamnees"})
            QVERIFY2(!m_walk.find(shownText(QString::fromUtf8(mark))).value(QLatin1String("found")).toBool(), mark);
    }
};

} // namespace

QTEST_GUILESS_MAIN(ReferralWalk)
#include "tst_referral.moc"
