// A medium brought to the doctor's treatment card as her hands go: the picture strip's "Lisa
// DICOMDIR arvutist", the folder typed into the chooser. A DICOMDIR that does not read (nested
// without end in its meta group) and no file beside it: she is told which file gave nothing, and
// the program is still there. The same DICOMDIR with a slice in the medium's folder: the slice's
// upload window opens, and closes by Esc.

#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include "tests/support/deepdicom.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString PicturesChooser = QStringLiteral("Lisa DICOMDIR");

bool picturesFound(const QJsonObject &answer)
{
    return answer.value(QLatin1String("found")).toBool();
}

class PicturesWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;
    QString m_cardTitle;
    QTemporaryDir m_media;

    bool programAlive()
    {
        if (!m_walk.clientRunning())
            return false;
        return picturesFound(m_walk.find({{QStringLiteral("class"), QStringLiteral("MainWindow")}}));
    }

    // The visit's menu entry "Ravikaart": the card of the patient with its picture strip.
    bool openCard()
    {
        m_cardTitle = openCardFromVisitMenu(m_walk, m_patient);
        return !m_cardTitle.isEmpty();
    }

    // The strip's button, the folder typed into the chooser and taken with Enter.
    bool chooseFolder(const QString &folder)
    {
        const QJsonObject button = Walk::in(m_cardTitle, "name", QStringLiteral("openDicomdir"));
        if (!picturesFound(m_walk.reveal(button)) || !m_walk.click(button))
            return false;
        const QJsonObject name = Walk::in(PicturesChooser, "name", QStringLiteral("fileNameEdit"));
        if (!picturesFound(m_walk.waitFor(name)) || !m_walk.click(name) || !m_walk.key(QStringLiteral("ctrl+a"))
            || !m_walk.type(folder) || !m_walk.waitUntil([&] { return m_walk.value(name) == folder; }, 10000))
            return false;
        return m_walk.key(QStringLiteral("Return"));
    }

    QString medium(const QString &name, bool sliceBeside)
    {
        const QString folder = QDir(m_media.path()).filePath(name);
        DeepDicom::Shape nested;
        nested.place = DeepDicom::Place::MetaGroup;
        nested.depth = 10000;
        if (!QDir().mkpath(folder + QStringLiteral("/IMG")) || !DeepDicom::write(folder + QStringLiteral("/DICOMDIR"), nested))
            return QString();
        // The slice is the card's patient's: her personal code ends the card's title.
        DeepDicom::Shape slice;
        slice.depth = 2;
        slice.pixelData = true;
        slice.patientId = m_cardTitle.section(QLatin1Char(' '), -1).toLatin1();
        if (sliceBeside && !DeepDicom::write(folder + QStringLiteral("/IMG/SLICE"), slice))
            return QString();
        return folder;
    }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "mari");
        QVERIFY(m_media.isValid());
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1).value(0);
        QVERIFY(!m_patient.isEmpty());
        QVERIFY(openCard());
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // Nothing the program reads on the medium: a warning names the DICOMDIR; OK closes it.
    void aMediumOfNothingIsNamed()
    {
        const QString folder = medium(QStringLiteral("TYHI"), false);
        QVERIFY(!folder.isEmpty());
        QVERIFY(chooseFolder(folder));
        const QString told = QStringLiteral("Failist %1 ega selle kaustast ei leitud ühtegi DICOM faili.")
                                 .arg(QDir::toNativeSeparators(folder + QStringLiteral("/DICOMDIR")));
        const QJsonObject message = Walk::in(PicturesChooser, "text", told);
        WALK_VERIFY2(picturesFound(m_walk.waitFor(message)), QStringLiteral("no box says \"%1\"").arg(told));
        QVERIFY(m_walk.click({{QStringLiteral("window"), PicturesChooser}, {QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("OK")}}));
        QVERIFY(m_walk.waitGone(message));
        QVERIFY(programAlive());
    }

    // The slice in the medium's folder is offered for upload although the DICOMDIR lists nothing.
    void theMediumsSliceIsOffered()
    {
        const QString folder = medium(QStringLiteral("VIIL"), true);
        QVERIFY(!folder.isEmpty());
        QVERIFY(chooseFolder(folder));
        const QString title = QStringLiteral("Fail %1").arg(folder + QStringLiteral("/IMG/SLICE"));
        WALK_VERIFY2(!m_walk.settledWindow(title).isEmpty(), QStringLiteral("no window \"%1\"").arg(title));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitUntil([&] {
            for (const QJsonObject &window : m_walk.windows())
                if (window.value(QLatin1String("title")).toString() == title && window.value(QLatin1String("visible")).toBool())
                    return false;
            return true;
        }));
        QVERIFY(programAlive());
    }
};

} // namespace

QTEST_GUILESS_MAIN(PicturesWalk)
#include "tst_pictures.moc"
