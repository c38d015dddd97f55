// A saved entry's block in the treatment card's diary, as a doctor's hands go: its menu offers to
// change the tooth's number, and the tooth picker it opens refuses two teeth at once.
//
// The block's menu is a manager's or an administrator's (a plain doctor gets none): the doctor is
// given the manager's level over a link of the walk's own, as the users' window of an
// administrator gives it, before she logs in.

#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/core/registry.h"
#include "tests/support/machineservice.h"
#include "tests/support/rawpeer.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QJsonArray>
#include <QtTest>

namespace {

const QString DiaryDoctor = QStringLiteral("mari");
const quint32 DiaryDoctorId = 2;
// The entry's one tooth and its button in the editor's tooth list (its place in the chart).
const QString DiaryTooth = QStringLiteral("36");
const QString DiaryToothButton = QStringLiteral("toothButton_28");
// A second tooth of the picker (its place in the chart), ticked beside the entry's own.
const QString DiarySecondButton = QStringLiteral("toothButton_1");
const QString DiaryNote = QStringLiteral("Hamba numbri muutmise kanne");
const QString DiaryChangeTooth = QStringLiteral("Muuda hamba numbrit");
const QString DiaryPickerTitle = QStringLiteral("Vali hammas");
const QString DiaryWarningTitle = QStringLiteral("Visiidi salvestamine");
const QString DiaryOneTooth = QStringLiteral("Korraga saab valida ainult ühe hamba");

QJsonObject diaryNamed(const QString &name)
{
    return {{QStringLiteral("name"), name}};
}

// The shown popup menu's entry of this text (a menu is a window of no title).
QJsonObject menuEntry(const QString &text)
{
    return {{QStringLiteral("window"), QString()}, {QStringLiteral("text"), text}};
}

class DiaryBlockWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    bool present(const QJsonObject &what) { return m_walk.find(what).value(QLatin1String("found")).toBool(); }

    // A widget of the block that holds the walk's note, by name, asked for by its index; an empty
    // object when the diary holds no such block.
    QJsonObject blockField(const QString &name)
    {
        const QJsonObject field = diaryBlockField(m_walk, DiaryNote, name);
        if (field.isEmpty())
            return {};
        return {{QStringLiteral("name"), name}, {QStringLiteral("index"), field.value(QLatin1String("index"))}};
    }

    // The block's menu, opened with the right button on its tooth's label (a label has no menu of
    // its own: the block's shows); true once "Muuda hamba numbrit" is shown in it.
    bool openBlockMenu()
    {
        QJsonObject label;
        if (!m_walk.waitUntil([&] { return !(label = blockField(QStringLiteral("toothLabel"))).isEmpty(); }))
            return false;
        return m_walk.reveal(label).value(QLatin1String("found")).toBool() && m_walk.click(label, 3)
               && shown(menuEntry(DiaryChangeTooth));
    }

    bool openPicker()
    {
        return openBlockMenu() && m_walk.click(menuEntry(DiaryChangeTooth))
               && shown(Walk::in(DiaryPickerTitle, "name", DiarySecondButton));
    }

    // The picker with a second tooth ticked beside the entry's own, confirmed: the warning shown.
    bool pickTwoTeeth()
    {
        const QJsonObject second = Walk::in(DiaryPickerTitle, "name", DiarySecondButton);
        return openPicker() && m_walk.click(second)
               && m_walk.waitUntil([&] { return m_walk.find(second).value(QLatin1String("value")).toBool(); })
               && m_walk.click(Walk::in(DiaryPickerTitle, "text", QStringLiteral("OK")))
               && shown(Walk::in(DiaryWarningTitle, "text", DiaryOneTooth));
    }

    // The doctor is given the manager's level beside her own, as an administrator would.
    bool makeDoctorManager()
    {
        Data::registerTypes();
        RawPeer office(m_walk.serverPort());
        if (!office.ready() || !office.signIn(QStringLiteral("admin"), QStringLiteral("zuvelo")))
            return false;
        Data::Request read(Data::UserType, Data::NoAction, QVariant());
        read.setParameter(QStringLiteral("userId"), DiaryDoctorId);
        office.send(read);
        Data::User doctor = office.answerTo(read, int(Walk::patience(30000))).data().value<Data::User>();
        if (doctor.id() != DiaryDoctorId)
            return false;
        doctor.setLevel(doctor.level() | Data::User::ManagerLevel);
        Data::Request change(Data::UserType, Data::ChangeAction, QVariant());
        change.setParameter(QStringLiteral("data"), QVariant::fromValue(doctor));
        office.send(change);
        return office.answerTo(change, int(Walk::patience(30000))).status() == Data::StatusSuccess;
    }

private slots:
    void initTestCase()
    {
        WALK_START(m_walk);
        QVERIFY2(makeDoctorManager(), "the stand-in did not give the doctor the manager's level");
        QVERIFY(m_walk.logIn(DiaryDoctor));
        // An adult's dental visit, whatever the date: a child's entry or a prosthetics visit's asks
        // which bill to make, in a box that would hold every step after.
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1, dentalVisitOfAnAdult).value(0);
        QVERIFY(!m_patient.isEmpty());
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // Her visit's card opened active, and her entry of one tooth saved in it.
    void theDoctorSavesAnEntry()
    {
        QVERIFY(openVisitCard(m_walk, m_patient, QStringLiteral("Ava ravikaart aktiivsena")));
        QVERIFY(m_walk.click(diaryNamed(QStringLiteral("visitAddButton"))));
        QVERIFY(m_walk.click(diaryNamed(DiaryToothButton)));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(diaryNamed(DiaryToothButton)).value(QLatin1String("value")).toBool(); }));
        QVERIFY(m_walk.reveal(diaryNamed(QStringLiteral("visitAddComment"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(diaryNamed(QStringLiteral("visitAddComment"))));
        QVERIFY(m_walk.type(DiaryNote));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(diaryNamed(QStringLiteral("visitAddComment"))) == DiaryNote; }));
        QVERIFY(m_walk.click(diaryNamed(QStringLiteral("visitSave"))));
        // With no treatment there may be no bill to ask about.
        const QJsonObject noBill{{QStringLiteral("window"), QStringLiteral("Arve salvestamine")}, {QStringLiteral("text"), QStringLiteral("Ei")}};
        QVERIFY(m_walk.waitUntil([&] { return present(noBill) || !present(diaryNamed(QStringLiteral("visitSave"))); }));
        if (present(noBill))
            QVERIFY(m_walk.click(noBill));
        QVERIFY(m_walk.waitGone(diaryNamed(QStringLiteral("visitSave"))));
        WALK_VERIFY2(m_walk.waitUntil([&] { return !blockField(QStringLiteral("toothLabel")).isEmpty(); }),
                     QStringLiteral("no block of the diary holds the note \"%1\"").arg(DiaryNote));
        QCOMPARE(m_walk.value(blockField(QStringLiteral("toothLabel"))), DiaryTooth);
    }

    // The block's menu offers "Muuda hamba numbrit"; Esc closes it (a menu has no title bar).
    void theBlockMenuOffersTheToothNumber()
    {
        WALK_VERIFY2(openBlockMenu(), QStringLiteral("the block's menu shows no \"%1\"").arg(DiaryChangeTooth));
        QCOMPARE(m_walk.find(menuEntry(DiaryChangeTooth)).value(QLatin1String("text")).toString(), DiaryChangeTooth);
        m_walk.screenshot(QStringLiteral("diary-block-menu"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(menuEntry(DiaryChangeTooth)));
    }

    // Its entry opens the tooth picker with the entry's tooth ticked; Esc and the title bar close it.
    void theToothPickerOpensAndCloses()
    {
        QVERIFY(openPicker());
        const QJsonObject own = Walk::in(DiaryPickerTitle, "name", DiaryToothButton);
        QVERIFY(m_walk.find(own).value(QLatin1String("value")).toBool());
        m_walk.screenshot(QStringLiteral("diary-tooth-picker"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(own));
        QVERIFY(openPicker());
        QVERIFY(m_walk.closeByTitleBar(DiaryPickerTitle));
        QVERIFY(m_walk.waitGone(own));
        QVERIFY(!present(Walk::in(DiaryWarningTitle, "text", DiaryOneTooth)));
    }

    // Two teeth ticked: the warning says one at a time, closed by Esc and by its title bar; the
    // entry keeps its tooth.
    void twoTeethAreRefused()
    {
        const QJsonObject warning = Walk::in(DiaryWarningTitle, "text", DiaryOneTooth);
        WALK_VERIFY2(pickTwoTeeth(), QStringLiteral("no warning \"%1\"").arg(DiaryOneTooth));
        QCOMPARE(m_walk.find(warning).value(QLatin1String("text")).toString(), DiaryOneTooth);
        m_walk.screenshot(QStringLiteral("diary-one-tooth"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(warning));
        QVERIFY(pickTwoTeeth());
        QVERIFY(m_walk.closeByTitleBar(DiaryWarningTitle));
        QVERIFY(m_walk.waitGone(warning));
        QCOMPARE(m_walk.value(blockField(QStringLiteral("toothLabel"))), DiaryTooth);
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(DiaryBlockWalk)
#include "tst_diaryblock.moc"
