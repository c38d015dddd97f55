// Four windows as a manager's hands open them, each read as it shows and shot: the firm
// settings' clinics page, whose users offered for a clinic show their occupation (closed by Esc
// and by its title bar); the supplier ordering's product panel, whose photo buttons name the next
// and the previous photo (its materials window, a main window that Esc leaves open, stays within
// the screen with the panel open and is closed by its title bar); the treatment card's 3D upload
// window, whose guide tells how to choose a study's files (a main window too: closed by its
// "Loobu" and by its title bar); the ordering's orders tab, whose "Filtreeri" shows its magnifier
// and whose columns keep their width but the badges' (the materials window closed by its title
// bar); the manager's window of a firm that keeps time slots, whose toolbar and time-slot tools
// show their pictures, its six brushes among them (closed by Esc and by its title bar).

#include "tests/support/machineservice.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QRect>
#include <QSize>
#include <QtTest>

namespace {

const QString SettingsTitle = QStringLiteral("Seaded");
const QString MaterialsTitle = QStringLiteral("Materjalide haldus");
const QString Upload3dTitle = QStringLiteral("Kompuutertomograafia uuringu saatmine Pildipanka");
const QString ManagerTitle = QStringLiteral("Juhataja");

bool textsFound(const QJsonObject &answer)
{
    return answer.value(QLatin1String("found")).toBool();
}

class WindowTextsWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;
    QString m_cardTitle;
    QSize m_screen;

    bool shown(const QJsonObject &what) { return textsFound(m_walk.waitFor(what)); }

    // A button of the main window's tool bar by its text.
    bool toolBarButton(const QString &text)
    {
        return m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), text}});
    }

    bool closedByTitleBar(const QString &title, const QJsonObject &part)
    {
        return m_walk.closeByTitleBar(title) && m_walk.waitGone(part) && m_walk.clientRunning();
    }

    void closeByEscape(const QString &title, const QJsonObject &part)
    {
        QVERIFY(shown(part));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(part));
        // The window itself is gone, not a page of it.
        QVERIFY(m_walk.waitUntil([&] {
            for (const QJsonObject &window : m_walk.windows())
                if (window.value(QLatin1String("title")).toString() == title && window.value(QLatin1String("visible")).toBool())
                    return false;
            return true;
        }));
        QVERIFY(m_walk.clientRunning());
    }

    // ---- the clinics page ----

    QJsonObject offeredUsers() { return Walk::in(SettingsTitle, "name", QStringLiteral("selectDoctorsView")); }

    // "Firma seaded", its "Kliinikud", Pärnu's clinic (not everyone works there), its "Lisa
    // kasutajaid kliiniku nimekirja": the users that may be added.
    // Opened again, the window shows the page and the list it was closed on.
    void openOfferedUsers(bool again = false)
    {
        QVERIFY(toolBarButton(QStringLiteral("Firma seaded")));
        if (again) {
            QVERIFY(shown(offeredUsers()));
            return;
        }
        QVERIFY(m_walk.click(Walk::in(SettingsTitle, "name", QStringLiteral("buttonClinics"))));
        QVERIFY(m_walk.click(Walk::in(SettingsTitle, "text", QStringLiteral("Pärnu kliinik"))));
        QVERIFY(m_walk.click(Walk::in(SettingsTitle, "name", QStringLiteral("buttonClinicDoctorsAdd"))));
        QVERIFY(shown(offeredUsers()));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(offeredUsers()).value(QLatin1String("items")).toInt() > 0; }));
    }

    // The place of a column head of the view lying at `view` by its text, as its header shows it;
    // an empty rect when the header shows none.
    QRect headOf(const QString &window, const QRect &view, const QString &text)
    {
        for (int index = 0;; ++index) {
            const QJsonObject answer = m_walk.find({{QStringLiteral("window"), window}, {QStringLiteral("text"), text}, {QStringLiteral("index"), index}});
            if (!textsFound(answer))
                return QRect();
            const QRect head = Walk::rect(answer, "rect");
            if (answer.value(QLatin1String("class")).toString() == QLatin1String("QHeaderView") && view.contains(head.center()))
                return head;
        }
    }

    // The column heads of the offered users' list, left to right, as the header shows them.
    QStringList offeredHeads(const QStringList &candidates)
    {
        const QRect view = Walk::rect(m_walk.find(offeredUsers()), "rect");
        QList<QPair<int, QString>> heads;
        for (const QString &text : candidates) {
            const QRect head = headOf(SettingsTitle, view, text);
            if (!head.isEmpty())
                heads.append({head.left(), text});
        }
        std::sort(heads.begin(), heads.end());
        QStringList texts;
        for (const auto &head : qAsConst(heads))
            texts << head.second;
        return texts;
    }

    // ---- the product panel ----

    QJsonObject products() { return Walk::in(MaterialsTitle, "name", QStringLiteral("products")); }
    QJsonObject photoButton(const char *name) { return Walk::in(MaterialsTitle, "name", QString::fromLatin1(name)); }
    QString photoNumber() { return m_walk.find(Walk::in(MaterialsTitle, "name", QStringLiteral("photoNum"))).value(QLatin1String("text")).toString(); }

    // "Materjalid": the ordering page lists the products of the first group. The first opening
    // of a firm's ordering links the clinic's materials to the supplier's codes and tells which:
    // OK takes that box away.
    void openMaterials(bool firstOpening)
    {
        QVERIFY(toolBarButton(QStringLiteral("Materjalid")));
        QVERIFY(shown(products()));
        const QJsonObject linked{{QStringLiteral("window"), QStringLiteral("Info")}, {QStringLiteral("class"), QStringLiteral("QPushButton")},
                                 {QStringLiteral("text"), QStringLiteral("OK")}};
        if (firstOpening) {
            QVERIFY(m_walk.click(linked));
            QVERIFY(m_walk.waitGone(linked));
        }
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(products()).value(QLatin1String("items")).toInt() > 0; }));
    }

    // The pointer held over a photo button: its tool tip says what it does.
    bool tipOver(const char *button, const QString &tip)
    {
        const QJsonObject at = m_walk.waitFor(photoButton(button));
        return textsFound(at) && m_walk.moveTo(Walk::middle(at))
               && shown({{QStringLiteral("class"), QStringLiteral("QTipLabel")}, {QStringLiteral("text"), tip}});
    }

    // ---- the 3D upload window ----

    QJsonObject guide() { return Walk::in(Upload3dTitle, "name", QStringLiteral("label_guide")); }

    // The card's picture strip, its "Arhiveeri 3D".
    bool open3dUpload()
    {
        const QJsonObject archive{{QStringLiteral("window"), m_cardTitle}, {QStringLiteral("name"), QStringLiteral("open3DSubmission")}};
        return textsFound(m_walk.reveal(archive)) && m_walk.click(archive) && shown(guide());
    }

    // ---- the manager's window ----

    QJsonObject managerPart(const char *name) { return Walk::in(ManagerTitle, "name", QString::fromLatin1(name)); }

    // "Juhataja": the window opens on its general page, its toolbar over it.
    bool openManager()
    {
        return toolBarButton(ManagerTitle) && textsFound(m_walk.waitForClickable(managerPart("buttonStatistics")))
               && !m_walk.settledWindow(ManagerTitle).isEmpty();
    }

    QString bare(const QList<const char *> &names)
    {
        QStringList without;
        for (const char *name : names) {
            if (m_walk.colouredPixels(m_walk.find(managerPart(name))) < 20)
                without << QString::fromLatin1(name);
        }
        return without.join(QStringLiteral(", "));
    }

    // ---- the orders tab ----

    QJsonObject ordersList() { return Walk::in(MaterialsTitle, "name", QStringLiteral("orders")); }
    int orderRows() { return m_walk.find(ordersList()).value(QLatin1String("items")).toInt(); }

    // The horizontal header over the view lying at `view`, holding `head`.
    QRect headerOver(const QString &window, const QRect &view, const QRect &head)
    {
        for (int index = 0;; ++index) {
            const QJsonObject answer = m_walk.find({{QStringLiteral("window"), window}, {QStringLiteral("class"), QStringLiteral("QHeaderView")},
                                                    {QStringLiteral("index"), index}});
            if (!textsFound(answer))
                return QRect();
            const QRect header = Walk::rect(answer, "rect");
            if (view.contains(header.center()) && header.contains(head.center()) && header.width() > header.height())
                return header;
        }
    }

    // ---- the time-slot editor ----

    // "Juhataja", its "Töögraafik" (the time slots' editor, the firm planning by time slots), its
    // "Lisa graafik": the brushes are there to paint a new schedule with.
    bool openTimeSlotBrushes()
    {
        return toolBarButton(QStringLiteral("Juhataja")) && m_walk.click(managerPart("buttonWorkSchedule"))
               && m_walk.click(managerPart("buttonV3newSchedule"))
               && m_walk.waitUntil([&] { return m_walk.find(managerPart("buttonV3slotWork")).value(QLatin1String("enabled")).toBool(); })
               && textsFound(m_walk.waitFor(managerPart("buttonV3slotClear")));
    }

    // "Tühista" leaves the new schedule unpainted: the editor closes without a question.
    bool dropTheNewSchedule()
    {
        return m_walk.click(managerPart("buttonV3reset"))
               && m_walk.waitUntil([&] { return !m_walk.find(managerPart("buttonV3slotWork")).value(QLatin1String("enabled")).toBool(); });
    }

private slots:
    void initTestCase()
    {
        WalkOptions options;
        options.supplier = true;
        m_screen = options.screen;
        WALK_START_OPTIONS(m_walk, options);
        // The firm keeps its doctors' schedules as time slots, set before the manager logs in.
        WALK_VERIFY2(m_walk.storeFirmSetting(QStringLiteral("admin"), "WorkSchedule/v3enabled", true), m_walk.error());
        QVERIFY(m_walk.logIn(QStringLiteral("jaan")));
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1).value(0);
        QVERIFY(!m_patient.isEmpty());
    }

    // A failed function leaves its window over the calendar, where the next one clicks: it is
    // closed by its title bar, so that each function fails on its own account.
    void cleanup()
    {
        m_walk.recordFailure();
        if (!QTest::currentTestFailed())
            return;
        for (const QJsonObject &window : m_walk.windows()) {
            if (window.value(QLatin1String("class")).toString() != QLatin1String("MainWindow") && window.value(QLatin1String("visible")).toBool())
                m_walk.closeByTitleBar(window.value(QLatin1String("title")).toString());
        }
    }

    // The users offered for a clinic: names, group and occupation ("Amet").
    void theOfferedUsersShowTheirOccupation()
    {
        openOfferedUsers();
        if (QTest::currentTestFailed())
            return;
        const QStringList wanted{QStringLiteral("Eesnimi"), QStringLiteral("Perekonnanimi"), QStringLiteral("Grupp"), QStringLiteral("Amet")};
        WALK_VERIFY2(m_walk.waitUntil([&] { return offeredHeads(wanted) == wanted; }, 10000),
                     QStringLiteral("the offered users' heads: %1").arg(offeredHeads(wanted).join(QStringLiteral(", "))));
        m_walk.screenshot(QStringLiteral("clinics-offered-users"));
        closeByEscape(SettingsTitle, offeredUsers());
        if (QTest::currentTestFailed())
            return;
        openOfferedUsers(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(closedByTitleBar(SettingsTitle, offeredUsers()));
    }

    // The product panel's photo buttons: "Järgmine foto" steps on, "Eelmine foto" back. The
    // materials window is a main window of its own, which Esc does not close: it closes by its
    // title bar, before a product is chosen and with the product panel open beside the catalogue,
    // which leaves the window within the screen.
    void theProductPanelNamesItsPhotoButtons()
    {
        openMaterials(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(closedByTitleBar(MaterialsTitle, products()));
        openMaterials(false);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_walk.click({{QStringLiteral("window"), MaterialsTitle}, {QStringLiteral("name"), QStringLiteral("products")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 1}}));
        QVERIFY(shown(photoButton("nextButton")));
        QCOMPARE(m_walk.find(photoButton("nextButton")).value(QLatin1String("text")).toString(), QStringLiteral("Järgmine foto"));
        QCOMPARE(m_walk.find(photoButton("prevButton")).value(QLatin1String("text")).toString(), QStringLiteral("Eelmine foto"));
        QVERIFY(m_walk.waitUntil([&] { return photoNumber() == QLatin1String("1/3"); }, 10000));
        QVERIFY(tipOver("nextButton", QStringLiteral("Järgmine foto")));
        m_walk.screenshot(QStringLiteral("product-panel-next-photo"));
        QVERIFY(m_walk.click(photoButton("nextButton")));
        WALK_VERIFY2(m_walk.waitUntil([&] { return photoNumber() == QLatin1String("2/3"); }, 10000),
                     QStringLiteral("the panel shows photo %1").arg(photoNumber()));
        QVERIFY(tipOver("prevButton", QStringLiteral("Eelmine foto")));
        m_walk.screenshot(QStringLiteral("product-panel-previous-photo"));
        // The panel beside the catalogue keeps the window, its frame too, on the screen: the
        // title bar's close button is where a user finds it.
        const QJsonObject window = m_walk.settledWindow(MaterialsTitle);
        const QRect frame = Walk::rect(window, "frame");
        const QRect onScreen(QPoint(), m_screen);
        WALK_VERIFY2(!frame.isEmpty() && onScreen.contains(frame),
                     QStringLiteral("the materials window's frame %1,%2 %3 x %4 on a screen of %5 x %6")
                         .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).arg(m_screen.width()).arg(m_screen.height()));
        QVERIFY(closedByTitleBar(MaterialsTitle, products()));
    }

    // The treatment card's 3D upload window tells how to choose a study's files; it closes by
    // its "Loobu" and by its title bar.
    void the3dUploadGuideTellsHowToChoose()
    {
        m_cardTitle = openCardFromVisitMenu(m_walk, m_patient);
        QVERIFY(!m_cardTitle.isEmpty());
        QVERIFY(open3dUpload());
        const QString told = QStringLiteral("Kui uuringu ülesvõte on jaotatud mitmesse DICOM faili (igas failis üks kiht), siis lisa "
                                            "kõik uuringu failid.\nSamas kaustas olevad failid saab valida kasutades klahve CTRL+A "
                                            "või hoida all SHIFT klahvi hiirega valides.");
        QCOMPARE(m_walk.find(guide()).value(QLatin1String("text")).toString(), told);
        m_walk.screenshot(QStringLiteral("upload3d-guide"));
        // A main window of its own too, which Esc does not close: its "Loobu" does.
        const QJsonObject cancel{{QStringLiteral("window"), Upload3dTitle}, {QStringLiteral("class"), QStringLiteral("QPushButton")},
                                 {QStringLiteral("text"), QStringLiteral("Loobu")}};
        QVERIFY(m_walk.click(cancel));
        QVERIFY(m_walk.waitGone(guide()));
        QVERIFY(open3dUpload());
        QVERIFY(closedByTitleBar(Upload3dTitle, guide()));
    }

    // The manager's window: each button of its toolbar shows its picture, and so do the time-slot
    // page's tools; the window closes by Esc and by its title bar.
    void theManagersButtonsShowTheirPictures()
    {
        QVERIFY(openManager());
        const QList<const char *> toolbar{"buttonGeneral", "buttonPriceList", "buttonWorkSchedule", "buttonStatistics", "buttonRaports", "buttonHPAppReasons"};
        // The pointer is away from the window: a button under it is drawn raised.
        const QRect window = Walk::rect(m_walk.settledWindow(ManagerTitle), "frame");
        QVERIFY(m_walk.moveTo(QPoint(window.left() + 2, window.bottom() + 30)));
        WALK_VERIFY2(m_walk.waitUntil([&] { return bare(toolbar).isEmpty(); }, 10000),
                     QStringLiteral("toolbar buttons without a picture: %1").arg(bare(toolbar)));
        m_walk.screenshot(QStringLiteral("manager-toolbar"));

        // "Töögraafik" opens the time-slot page: its list and zoom buttons show their pictures;
        // "Lisa graafik" starts a schedule, and the clash button shows its picture beside its word.
        QVERIFY(m_walk.click(managerPart("buttonWorkSchedule")));
        QVERIFY(textsFound(m_walk.waitForClickable(managerPart("buttonV3newSchedule"))));
        QVERIFY(m_walk.click(managerPart("buttonV3newSchedule")));
        QVERIFY(textsFound(m_walk.waitForClickable(managerPart("buttonV3conflicts"))));
        const QList<const char *> tools{"v3menuHide", "buttonV3zoomIn", "buttonV3zoomReset", "buttonV3zoomOut", "buttonV3conflicts"};
        QVERIFY(m_walk.moveTo(QPoint(window.left() + 2, window.bottom() + 30)));
        WALK_VERIFY2(m_walk.waitUntil([&] { return bare(tools).isEmpty(); }, 10000),
                     QStringLiteral("time-slot tools without a picture: %1").arg(bare(tools)));
        const QJsonObject conflicts = m_walk.find(managerPart("buttonV3conflicts"));
        QCOMPARE(conflicts.value(QLatin1String("text")).toString(), QStringLiteral("Konfliktid"));
        // Its word is drawn beside the picture: the button is wider than the picture alone.
        WALK_VERIFY2(Walk::rect(conflicts, "rect").width() > 60,
                     QStringLiteral("the clash button is %1 wide").arg(Walk::rect(conflicts, "rect").width()));
        m_walk.screenshot(QStringLiteral("manager-time-slot-tools"));
        // The list's arrow hides the list; the other arrow, in its place, brings it back.
        QVERIFY(m_walk.click(managerPart("v3menuHide")));
        QVERIFY(m_walk.waitGone(managerPart("v3clinicSelect")));
        QVERIFY(textsFound(m_walk.waitForClickable(managerPart("v3menuShow"))));
        QVERIFY(m_walk.moveTo(QPoint(window.left() + 2, window.bottom() + 30)));
        WALK_VERIFY2(m_walk.waitUntil([&] { return bare({"v3menuShow"}).isEmpty(); }, 10000),
                     QStringLiteral("the arrow that brings the list back has no picture"));
        m_walk.screenshot(QStringLiteral("manager-time-slot-list-hidden"));
        QVERIFY(m_walk.click(managerPart("v3menuShow")));
        QVERIFY(textsFound(m_walk.waitFor(managerPart("v3clinicSelect"))));
        QVERIFY(m_walk.click(managerPart("buttonV3reset")));
        QVERIFY(textsFound(m_walk.waitForClickable(managerPart("buttonV3newSchedule"))));
        closeByEscape(ManagerTitle, managerPart("buttonStatistics"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(openManager());
        QVERIFY(closedByTitleBar(ManagerTitle, managerPart("buttonStatistics")));
    }

    // The orders tab: its "Filtreeri" shows the magnifier left of its text; with a month's
    // orders listed, the number, the dates, the sums and the state keep the header's width (their
    // texts differ in width), the payment date takes what is left and the badges' column fits
    // its badges. The materials window closes by its title bar.
    void theOrdersTabShowsItsFilterPictureAndKeepsItsColumns()
    {
        openMaterials(false);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_walk.click(Walk::in(MaterialsTitle, "text", QStringLiteral("Tellimused"))));
        const QJsonObject filter = Walk::in(MaterialsTitle, "name", QStringLiteral("filterButton"));
        QVERIFY(shown(filter));
        QCOMPARE(m_walk.find(filter).value(QLatin1String("text")).toString(), QStringLiteral("Filtreeri"));
        // The supplier's orders of 12 and of 35 days ago: one of them is always of the last month.
        QVERIFY(m_walk.click(Walk::in(MaterialsTitle, "name", QStringLiteral("dateLastMonth"))));
        WALK_VERIFY2(m_walk.waitUntil([&] { return orderRows() > 0; }), QStringLiteral("the last month lists no order"));
        m_walk.screenshot(QStringLiteral("orders-tab"));

        const QJsonObject found = m_walk.find(filter);
        const QRect button = Walk::rect(found, "rect");
        const QImage face = m_walk.painted(found);
        QVERIFY2(!face.isNull(), "the materials window could not be painted");
        int pixels = 0;
        const QRect picture = Walk::colouredPart(face, face.rect().adjusted(2, 2, -2, -2), &pixels);
        WALK_VERIFY2(pixels >= 40 && picture.width() >= 8 && picture.width() <= 24 && picture.height() >= 8 && picture.height() <= 24
                         && picture.right() < face.width() / 2,
                     QStringLiteral("\"Filtreeri\" at %1 shows %2 pixels of a picture within %3").arg(Walk::placeText(button)).arg(pixels).arg(Walk::placeText(picture)));

        const QRect view = Walk::rect(m_walk.find(ordersList()), "rect");
        const QStringList kept{QStringLiteral("Number"), QStringLiteral("Kuupäev"), QStringLiteral("Summa"), QStringLiteral("Käibemaks"),
                               QStringLiteral("Kogusumma"), QStringLiteral("Olek")};
        QStringList widths;
        QList<QRect> heads;
        for (const QString &text : kept) {
            heads << headOf(MaterialsTitle, view, text);
            widths << QStringLiteral("%1 %2").arg(text).arg(heads.last().width());
        }
        const QRect payment = headOf(MaterialsTitle, view, QStringLiteral("Maksekuupäev"));
        const QRect header = headerOver(MaterialsTitle, view, heads.first());
        const int badges = header.right() - heads.last().right();
        widths << QStringLiteral("Maksekuupäev %1").arg(payment.width()) << QStringLiteral("badges %1").arg(badges);
        bool same = !heads.first().isEmpty();
        for (const QRect &head : qAsConst(heads))
            same = same && head.width() == heads.first().width();
        WALK_VERIFY2(same && payment.width() > heads.first().width() && !header.isEmpty() && badges > 0,
                     QStringLiteral("the orders' columns: %1").arg(widths.join(QStringLiteral(", "))));
        qInfo("the orders' columns: %s", qPrintable(widths.join(QStringLiteral(", "))));
        QVERIFY(closedByTitleBar(MaterialsTitle, ordersList()));
    }

    // The time-slot editor's six brushes show their slot kinds' pictures, each with its kind's word
    // beside it; the editor closes by Esc and by its title bar.
    void theTimeSlotBrushesShowTheirPictures()
    {
        QVERIFY(openTimeSlotBrushes());
        m_walk.screenshot(QStringLiteral("time-slot-brushes"));
        const QList<QPair<const char *, QString>> brushes{{"buttonV3slotWork", QStringLiteral("Tööaeg")},
                                                          {"buttonV3slotOffice", QStringLiteral("Sisene")},
                                                          {"buttonV3slotFirstAid", QStringLiteral("Esmaabi")},
                                                          {"buttonV3slotLunch", QStringLiteral("Lõuna")},
                                                          {"buttonV3slotVacation", QStringLiteral("Puhkus")},
                                                          {"buttonV3slotClear", QStringLiteral("Vaba")}};
        for (const auto &brush : brushes) {
            const QJsonObject found = m_walk.find(managerPart(brush.first));
            QCOMPARE(found.value(QLatin1String("text")).toString(), brush.second);
            const QRect button = Walk::rect(found, "rect");
            const QImage face = m_walk.painted(found);
            int pixels = 0;
            // The picture comes first, in the place of an icon at the button's left, coloured (the
            // office's is white but for its red cross); the word follows it, in dark grey.
            const QRect iconPlace(2, 2, 26, face.height() - 4);
            const QRect picture = Walk::colouredPart(face, iconPlace, &pixels);
            int word = 0;
            const QRect rest(iconPlace.right() + 1, 3, face.width() - 3 - iconPlace.right() - 1, face.height() - 6);
            for (int y = rest.top(); y <= rest.bottom(); ++y)
                for (int x = rest.left(); x <= rest.right(); ++x)
                    word += face.pixelColor(x, y).value() < 100 ? 1 : 0;
            WALK_VERIFY2(!face.isNull() && pixels >= 12 && picture.width() >= 5 && picture.height() >= 5 && word >= 20,
                         QStringLiteral("%1 at %2 shows %3 pixels of a picture within %4 and %5 dark pixels of its word")
                             .arg(QString::fromLatin1(brush.first), Walk::placeText(button))
                             .arg(pixels)
                             .arg(Walk::placeText(picture))
                             .arg(word));
        }
        QVERIFY(dropTheNewSchedule());
        closeByEscape(ManagerTitle, managerPart("buttonV3slotWork"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(openTimeSlotBrushes());
        QVERIFY(dropTheNewSchedule());
        QVERIFY(closedByTitleBar(ManagerTitle, managerPart("buttonV3slotWork")));
    }
};

} // namespace

QTEST_GUILESS_MAIN(WindowTextsWalk)
#include "tst_windowtexts.moc"
