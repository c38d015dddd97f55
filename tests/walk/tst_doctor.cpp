// The doctor's half of the front desk's morning as her hands go: a visit's treatment card opened
// active from the calendar, a new entry of a tooth with a filling put on one of its surfaces and a
// treatment of the price list, saved; the card closed and opened again shows the entry as typed,
// in the diary and opened for change; the tooth's endodontic editor, opened from the entry, refuses
// a sixth comment with a warning of the limit.

#include "tests/support/machineservice.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QJsonArray>
#include <QtTest>

namespace {

const QString DoctorTooth = QStringLiteral("36");
// The tooth's button in the entry's tooth list: its place in the chart.
const QString DoctorToothButton = QStringLiteral("toothButton_28");
const QString DoctorSurface = QStringLiteral("4");
const QString DoctorFilling = QStringLiteral("Amalgaamtäidis (AT)");
const QString DoctorCode = QStringLiteral("5102");
const QString DoctorCodeName = QStringLiteral("Plomm, kliiniku hind");
const QString DoctorNote = QStringLiteral("Amalgaamtäidis hambale 36, pind 4, ilma tüsistusteta");
const QString DoctorWarningTitle = QStringLiteral("Zuvelo");
const QString DoctorCommentLimit = QStringLiteral("Märkida saab maksimaalselt 5 kommentaari.");

QJsonObject doctorNamed(const QString &name)
{
    return {{QStringLiteral("name"), name}};
}

class DoctorWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    bool present(const QJsonObject &what) { return m_walk.find(what).value(QLatin1String("found")).toBool(); }
    QString valueOf(const QString &name) { return m_walk.value(doctorNamed(name)); }
    bool enabled(const QString &name) { return m_walk.find(doctorNamed(name)).value(QLatin1String("enabled")).toBool(); }

    bool openCard(const QString &entry, bool newEntry = true) { return openVisitCard(m_walk, m_patient, entry, newEntry); }

    // A field of the diary's entry that holds the walk's note: the one whose block (a
    // ToothVisitWidget) holds that note.
    QString entryValue(const QString &name)
    {
        return entryField(name).value(QLatin1String("value")).toString();
    }

    // The probe's answer for a widget of that block; an empty object when none.
    QJsonObject entryField(const QString &name) { return diaryBlockField(m_walk, DoctorNote, name); }

    // The diary entry's "Muuda": the editor holds the entry's note.
    bool openEntryForChange()
    {
        const QJsonObject change = entryField(QStringLiteral("btnChange"));
        if (!change.value(QLatin1String("found")).toBool())
            return false;
        const QJsonObject changeButton{{QStringLiteral("name"), QStringLiteral("btnChange")}, {QStringLiteral("index"), change.value(QLatin1String("index"))}};
        return m_walk.reveal(changeButton).value(QLatin1String("found")).toBool() && m_walk.click(changeButton)
               && m_walk.waitUntil([&] { return valueOf(QStringLiteral("visitAddComment")) == DoctorNote; });
    }

    // The entry in the diary as it was typed: its tooth, the surface among its surfaces, the
    // treatment's code and name, the note.
    void checkEntry()
    {
        // The note finds the entry's block: the walk's note is in none before.
        WALK_VERIFY2(m_walk.waitUntil([&] { return entryValue(QStringLiteral("edit")).contains(DoctorNote); }),
                     QStringLiteral("no entry of the diary holds the note \"%1\"").arg(DoctorNote));
        WALK_VERIFY2(m_walk.waitUntil([&] { return entryValue(QStringLiteral("toothLabel")) == DoctorTooth; }),
                     QStringLiteral("the entry's tooth: \"%1\"").arg(entryValue(QStringLiteral("toothLabel"))));
        const QString sides = entryValue(QStringLiteral("sidesLabel"));
        const bool onTheSurface = sides.startsWith(QLatin1String("pinnad: ")) && sides.mid(8).split(QStringLiteral(", ")).contains(DoctorSurface);
        WALK_VERIFY2(onTheSurface, QStringLiteral("the entry's surfaces: \"%1\"").arg(sides));
        const QStringList works = entryValue(QStringLiteral("hk")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool theTreatment = works.size() == 1 && works.first().simplified() == QStringLiteral("1 x %1 %2").arg(DoctorCode, DoctorCodeName);
        WALK_VERIFY2(theTreatment, QStringLiteral("the entry's treatments: \"%1\"").arg(works.join(QStringLiteral(" | "))));
    }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "mari");
        // An adult's visit of dental care, whatever the date: its work types list the clinic's
        // filling (a prosthetics visit opens on other work), and the entry is asked about a sales
        // bill only.
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1, dentalVisitOfAnAdult).value(0);
        QVERIFY(!m_patient.isEmpty());
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // "Ava ravikaart aktiivsena" of the visit's menu opens the card with a new entry offered.
    void theCardOpensActive()
    {
        QVERIFY(openCard(QStringLiteral("Ava ravikaart aktiivsena")));
    }

    // "LISA uus kanne", the tooth, the filling from the surface's menu, the treatment of the price
    // list found by its code, the note: the editor holds each as given.
    void anEntryIsFilledIn()
    {
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("visitAddButton"))));
        QVERIFY(m_walk.click(doctorNamed(DoctorToothButton)));
        // The button is checked: the entry's one tooth.
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(doctorNamed(DoctorToothButton)).value(QLatin1String("value")).toBool(); }, 10000));
        // The surfaces are drawn in a picture: the probe tells where each lies.
        QJsonObject surface;
        QVERIFY(m_walk.waitUntil([&] {
            for (const QJsonValue &part : m_walk.waitFor(doctorNamed(QStringLiteral("visitAddGroupView"))).value(QLatin1String("parts")).toArray())
                if (part.toObject().value(QLatin1String("name")).toString() == DoctorSurface)
                    surface = part.toObject();
            return surface.contains(QLatin1String("inside"));
        }));
        const QJsonArray inside = surface.value(QLatin1String("inside")).toArray();
        QVERIFY(m_walk.clickAt(QPoint(inside.at(0).toInt(), inside.at(1).toInt()), 3));
        const QJsonObject filling{{QStringLiteral("window"), QString()}, {QStringLiteral("text"), DoctorFilling}};
        // The surface's menu is titled by the tooth and the surface.
        QVERIFY(shown({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), DoctorTooth + QStringLiteral(" - ") + DoctorSurface}}));
        QVERIFY(m_walk.click(filling));
        QVERIFY(m_walk.waitGone(filling));

        QVERIFY(m_walk.reveal(doctorNamed(QStringLiteral("btnCash"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("btnCash"))));
        QVERIFY(m_walk.reveal(doctorNamed(QStringLiteral("visitHKFilter"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("visitHKFilter"))));
        QVERIFY(m_walk.type(DoctorCode.mid(1)));
        const QJsonObject code{{QStringLiteral("name"), QStringLiteral("visitHKView")}, {QStringLiteral("row"), 0}, {QStringLiteral("column"), 0}};
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(code).value(QLatin1String("text")).toString() == DoctorCode; }));
        // Return in the filter, which has no use for it, opens nothing: the card's first button, the
        // printout, is no default to press (its chooser, modal, would hold every click after).
        QVERIFY(m_walk.key(QStringLiteral("Return")));
        QCOMPARE(m_walk.find({{QStringLiteral("name"), QStringLiteral("visitHKView")}, {QStringLiteral("row"), 0}, {QStringLiteral("column"), 3}})
                     .value(QLatin1String("text")).toString(),
                 DoctorCodeName);
        // The row's check box, at the start of its code.
        const QRect cell = Walk::rect(m_walk.find(code));
        QVERIFY(m_walk.clickAt(QPoint(cell.left() + 8, cell.center().y())));
        WALK_VERIFY2(m_walk.waitUntil([&] { return valueOf(QStringLiteral("visitHKSum")) == QLatin1String("70.00"); }, 10000),
                     QStringLiteral("the treatments' sum: \"%1\"").arg(valueOf(QStringLiteral("visitHKSum"))));
        WALK_VERIFY2(!m_walk.find({{QStringLiteral("window"), QStringLiteral("Ravikaardi printimine")}}).value(QLatin1String("found")).toBool(),
                     QStringLiteral("Return in the filter opened the printout's chooser"));

        QVERIFY(m_walk.reveal(doctorNamed(QStringLiteral("visitAddComment"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("visitAddComment"))));
        QVERIFY(m_walk.type(DoctorNote));
        QVERIFY(m_walk.waitUntil([&] { return valueOf(QStringLiteral("visitAddComment")) == DoctorNote; }, 10000));
    }

    // "Salvesta", no bill now: the diary lists the entry as typed, and the visit now holds the
    // doctor's entry: "LISA uus kanne" starts no second one. The card asks whether to make a sales
    // bill: the Fund pays no part of an adult's clinic filling.
    void theEntryIsSaved()
    {
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("visitSave"))));
        const QJsonObject noBill{{QStringLiteral("window"), QStringLiteral("Arve salvestamine")}, {QStringLiteral("text"), QStringLiteral("Ei")}};
        QVERIFY(shown(noBill));
        QVERIFY(m_walk.click(noBill));
        QVERIFY(m_walk.waitGone(noBill));
        QVERIFY(m_walk.waitGone(doctorNamed(QStringLiteral("visitSave"))));
        checkEntry();
        QVERIFY(m_walk.find(doctorNamed(QStringLiteral("visitAddButton"))).value(QLatin1String("found")).toBool());
        QVERIFY(!enabled(QStringLiteral("visitAddButton")));
    }

    // Closed by its title bar and opened again from the visit's menu: the entry is as typed.
    void theCardOpensAgainWithTheEntry()
    {
        const QString title = m_walk.find(doctorNamed(QStringLiteral("visitAddButton"))).value(QLatin1String("window")).toObject().value(QLatin1String("title")).toString();
        QVERIFY(title.startsWith(QLatin1String("Ravikaart - ")));
        QVERIFY(m_walk.closeByTitleBar(title));
        QVERIFY(m_walk.waitGone(doctorNamed(QStringLiteral("visitAddButton"))));
        QVERIFY(openCard(QStringLiteral("Ravikaart"), false));
        checkEntry();
        QVERIFY(!enabled(QStringLiteral("visitAddButton")));
    }

    // The entry's "Muuda" opens it in the editor as it was typed: its tooth, its treatments' sum
    // and its note; "Tühista" leaves it as it was.
    void theEntryOpensForChangeAsTyped()
    {
        QVERIFY(openEntryForChange());
        QVERIFY(m_walk.find(doctorNamed(DoctorToothButton)).value(QLatin1String("value")).toBool());
        QCOMPARE(valueOf(QStringLiteral("visitHKSum")), QStringLiteral("70.00"));
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("visitUndo"))));
        const QJsonObject yes{{QStringLiteral("window"), QStringLiteral("Visiidi tühistamine?")}, {QStringLiteral("text"), QStringLiteral("Jah")}};
        QVERIFY(m_walk.click(yes));
        QVERIFY(m_walk.waitGone(doctorNamed(QStringLiteral("visitUndo"))));
        checkEntry();
    }

    // The entry's "Muuda" again, a click on the tooth's endodontic picture opens its editor; its
    // comment tool and six clicks on the tooth: the sixth is refused with a warning of the limit,
    // which closes by Esc, by its title bar and by its "OK" (a click on the tooth after each brings
    // it back). "Katkesta" leaves the editor without the comments, "Tühista" the entry unchanged.
    void theEndodonticEditorWarnsOfASixthComment()
    {
        QVERIFY(openEntryForChange());
        const QJsonObject picture = doctorNamed(QStringLiteral("visitAddTypeView"));
        QVERIFY(m_walk.reveal(picture).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(picture));
        const QJsonObject tooth = doctorNamed(QStringLiteral("endoView"));
        QVERIFY(m_walk.waitFor(tooth).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("comToolButton"))));
        const QRect area = Walk::rect(m_walk.waitFor(tooth));
        QVERIFY(!area.isEmpty());
        const QJsonObject warning = Walk::in(DoctorWarningTitle, "text", DoctorCommentLimit);
        const auto note = [&](int at) { return m_walk.clickAt(QPoint(area.left() + area.width() * (at + 2) / 10, area.center().y())); };
        for (int at = 0; at < 5; ++at) {
            QVERIFY(note(at));
            QVERIFY(!present(warning));
        }
        QVERIFY(note(5));
        WALK_VERIFY2(shown(warning), QStringLiteral("no warning \"%1\" at the sixth comment").arg(DoctorCommentLimit));
        QCOMPARE(m_walk.find(warning).value(QLatin1String("text")).toString(), DoctorCommentLimit);
        QCOMPARE(m_walk.find(warning).value(QLatin1String("class")).toString(), QStringLiteral("QLabel"));
        QVERIFY(m_walk.find(warning).value(QLatin1String("window")).toObject().value(QLatin1String("modal")).toBool());
        m_walk.screenshot(QStringLiteral("endo-comment-limit"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(warning));
        QVERIFY(note(6));
        QVERIFY(shown(warning));
        QVERIFY(m_walk.closeByTitleBar(DoctorWarningTitle));
        QVERIFY(m_walk.waitGone(warning));
        QVERIFY(note(7));
        QVERIFY(shown(warning));
        QVERIFY(m_walk.click(Walk::in(DoctorWarningTitle, "text", QStringLiteral("OK"))));
        QVERIFY(m_walk.waitGone(warning));

        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("buttonCancel"))));
        const QJsonObject leave{{QStringLiteral("window"), QStringLiteral("Kas soovite väljuda endo režiimist?")}, {QStringLiteral("text"), QStringLiteral("Jah")}};
        QVERIFY(m_walk.click(leave));
        QVERIFY(m_walk.waitGone(tooth));
        QVERIFY(m_walk.click(doctorNamed(QStringLiteral("visitUndo"))));
        QVERIFY(m_walk.click({{QStringLiteral("window"), QStringLiteral("Visiidi tühistamine?")}, {QStringLiteral("text"), QStringLiteral("Jah")}}));
        QVERIFY(m_walk.waitGone(doctorNamed(QStringLiteral("visitUndo"))));
        checkEntry();
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(DoctorWalk)
#include "tst_doctor.moc"
