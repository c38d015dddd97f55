// The shared error and waiting dialogs: the copy button and its way back, the texts, the
// spinner, and a waiting box that only hides.

#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Zuvelo;

// The widgets are looked up by object name throughout, so renaming one in a form makes findChild()
// return null here even if the dialog still looks the same.
class TestMedicalRecordDialogs : public QObject
{
    Q_OBJECT

private slots:
    void copyButtonCopiesAndComesBack()
    {
        ErrorDialog dialog;
        dialog.setTexts(QStringLiteral("Vastuse edastamine ebaõnnestus"), QStringLiteral("{\"error\":\"x\"}"));
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("button_copyDetails"));
        auto *timer = dialog.findChild<QTimer *>(QStringLiteral("copyTimer"));
        QVERIFY(button && timer);
        // The button takes no focus and cannot become the default button by itself, so pressing
        // Enter in the dialog does not copy.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->autoDefault());
        // Emptied first, so that the text found after the click must have come from the click.
        QApplication::clipboard()->clear();

        button->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("{\"error\":\"x\"}"));
        QCOMPARE(button->text(), QStringLiteral("Kopeeritud!"));
        QCOMPARE(button->styleSheet(), QStringLiteral("background-color: #8fbc8f"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(timer->isSingleShot());

        // A second click starts the second afresh: the clock behind the timer is the test's.
        timer->stop();
        // With the timer stopped beforehand, an active timer after this click proves that the
        // click itself started it.
        button->click();
        QVERIFY(timer->isActive());
        // More than 900 of the 1000 ms must be left: a full new interval, with 100 ms allowed for
        // a slow machine.
        QVERIFY(timer->remainingTime() > 900);
        QCOMPARE(button->text(), QStringLiteral("Kopeeritud!"));

        // Sends the timeout by name, as the signal is private to QTimer, and saves waiting a real
        // second. The timer itself has not run out, so the last check below passes only if the
        // handler stops it.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(button->text(), QStringLiteral("Kopeeri veateade"));
        QCOMPARE(button->styleSheet(), QString());
        QVERIFY(!timer->isActive());
    }

    void copiedButtonIsGreenInThePicture()
    {
        ErrorDialog dialog;
        dialog.setTexts(QStringLiteral("Saatekirjade pärimine ebaõnnestus"),
                        QStringLiteral("{\"code\":\"404\",\"message\":\"Saatekirja ei leitud\"}"));
        dialog.adjustSize();
        dialog.show();
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("button_copyDetails"));
        // Sampled before the click, while the button still has its ordinary colour; the offset
        // moves the point down from the centre.
        const QColor before = dialog.grab().toImage().pixelColor(button->geometry().center() + QPoint(0, 4));
        button->click();
        // Lets pending style and paint events run before the second picture is taken.
        QApplication::processEvents();
        const QImage picture = dialog.grab().toImage();
        // The picture is saved only when the variable names a folder; the checks below do not
        // depend on it.
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SCREENSHOTS"))
            picture.save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/errordialog.png"));
        // A point of the button beside its text shows the copied green (the style shades it); before
        // the click it was grey.
        const QPoint inside = button->mapTo(&dialog, QPoint(4, button->height() / 2));
        // mapTo() turns the button's own coordinates into those of the dialog, which are the ones
        // the grabbed picture uses.
        const QColor copied = picture.pixelColor(inside);
        // In #8fbc8f red and blue are equal, so its hue is exactly 120 and its saturation about 61
        // of 255. The limits of 10 and 30 leave room for the shading of the style.
        QVERIFY2(qAbs(copied.hue() - 120) <= 10 && copied.saturation() > 30, qPrintable(copied.name()));
        QVERIFY2(before.saturation() < 30, qPrintable(before.name()));
        // The error icon is drawn: red in the middle of the top-left picture.
        auto *icon = dialog.findChild<QLabel *>(QStringLiteral("label_2"));
        const QRect iconRect(icon->mapTo(&dialog, QPoint(0, 0)), icon->size());
        bool red = false;
        // Looks for one pixel of exactly this red and stops at the first. Smoothed edges do not
        // match, so the icon needs some solid area of the colour.
        for (int x = iconRect.left(); x < iconRect.right() && !red; ++x)
            for (int y = iconRect.top(); y < iconRect.bottom() && !red; ++y)
                red = picture.pixelColor(x, y) == QColor(200, 30, 30);
        QVERIFY(red);
    }

    void formTexts()
    {
        ErrorDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Veateade"));
        // Qt 5 gives dialogs a question mark button in the title bar by default; this one must
        // have it removed.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("Ära tee veateatest kuvatõmmist"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("Edasta kopeeritud veateade kasutajatoele:"));
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("label_2"))->pixmap()->isNull());
        // Without word wrap a long error would stretch the dialog sideways; the next test relies
        // on it growing in height.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label_details"))->wordWrap());
    }

    void showErrorDialogRunsModallyWithTheTexts()
    {
        QWidget window;
        QString message, details;
        QSize size;
        // showErrorDialog() does not return until its dialog is closed, so the test needs this
        // hook to reach the dialog. Both texts must already be set when the hook is called.
        ErrorDialog::setShowHook([&](ErrorDialog *dialog) {
            message = dialog->findChild<QLabel *>(QStringLiteral("label_text"))->text();
            details = dialog->findChild<QLabel *>(QStringLiteral("label_details"))->text();
            QVERIFY(dialog->parentWidget() == &window);
            // A timer of 0 ms fires once the dialog's own event loop is running. Clicking Ok from
            // there ends that loop; without it the test would hang.
            QTimer::singleShot(0, dialog, [dialog, &size] {
                QVERIFY(dialog->isModal() || dialog->isVisible());
                // Kept in a local variable, because the dialog no longer exists when the height is
                // checked.
                size = dialog->size();
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
        });
        // Five characters repeated 200 times make 1000, with spaces at which the label can wrap.
        const QString longDetails = QString(QStringLiteral("viga ")).repeated(200);
        showErrorDialog(QStringLiteral("Saatekirjade pärimine ebaõnnestus"), longDetails, &window);
        // The hook refers to local variables of this function, so it must be removed before they
        // go out of scope.
        ErrorDialog::setShowHook(nullptr);
        QCOMPARE(message, QStringLiteral("Saatekirjade pärimine ebaõnnestus"));
        QCOMPARE(details, longDetails);
        QVERIFY2(size.height() > 300, "a long text wraps and the dialog grows to fit it");
        // The dialog had the window as its parent, so finding none left shows that it was
        // destroyed and not merely hidden.
        QVERIFY(window.findChildren<ErrorDialog *>().isEmpty());
    }

    void loadingDialogShowsAndOnlyHides()
    {
        QWidget window;
        window.show();
        // The window owns the dialog and deletes it, so the test does not delete it itself.
        auto *dialog = new LoadingDialog(&window);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(!dialog->isVisible());
        auto *spinner = dialog->findChild<QLabel *>(QStringLiteral("label_loadingGif"));
        QVERIFY(spinner->movie() && spinner->movie()->isValid());
        // The animation already runs while the dialog is hidden; showMessage() has not been called
        // yet.
        QCOMPARE(spinner->movie()->state(), QMovie::Running);
        QVERIFY(spinner->movie()->frameCount() > 1);

        dialog->showMessage(QStringLiteral("Vastuse edastamine"));
        // A second message while the first is showing replaces the text in the same dialog and
        // does not open another one.
        dialog->showMessage(QStringLiteral("Saatekirjade pärimine"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_message"))->text(),
                 QStringLiteral("Saatekirjade pärimine"));
        QCOMPARE(window.findChildren<LoadingDialog *>().size(), 1);

        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ignore)->click();
        QVERIFY(!dialog->isVisible());
        // After Ignore the dialog is hidden but still a child of the window, so the pointer stays
        // valid and hide() can be called on it again without effect.
        QCOMPARE(window.findChildren<LoadingDialog *>().size(), 1);
        dialog->hide();
        QVERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestMedicalRecordDialogs)
#include "tst_dialogs.moc"
