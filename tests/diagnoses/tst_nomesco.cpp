// NOMESCO procedure codes: the shared model, the completer's popup and the code field.

#include "client/src/diagnoses/nomesco.h"
#include "tests/diagnoses/diagnosesfixture.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTreeView>

namespace {

// Uses the default database connection, so a fixture must exist before the call. The code is the
// primary key, so a second call on the same table would fail. QVERIFY returns only from this
// helper; the calling test goes on, though it is marked as failed.
void fillNomesco()
{
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS NomescoList (`code` CHAR(6) PRIMARY KEY, `name` "
                                      "VARCHAR(64), `desc` VARCHAR(128))")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO NomescoList VALUES ('EDA10', 'Juureravi', 'Ühe kanaliga hammas'), "
                                      "('EBA00', 'Hamba täidis', 'Ühe pinna täidis'), ('EBA10', 'Hamba täidis', "
                                      "'Kahe pinna täidis'), ('XAA00', 'Uuring', 'Läbivaatus')")));
}

} // namespace

class TestNomesco : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void sharedModel()
    {
        DiagnosesFixture f;
        fillNomesco();
        NomescoModel *model = f.model->nomescoModel();
        QAbstractItemModelTester tester(model);
        // Asking again returns the same object, so all users of the model share one set of rows.
        QCOMPARE(f.model->nomescoModel(), model);
        QCOMPARE(DiagnosesFixture::codes(model).size(), 4);
        // EDA10 was inserted first, yet EBA00 comes out on top: the rows are ordered by code.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("EBA00"));
        QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("XAA00"));
        QStringList headers;
        for (int section = 0; section < 3; ++section)
            headers << model->headerData(section, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Kood", "Grupp", "Nimetus"}));
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());

        QVERIFY(CacheDatabase::exec(QStringLiteral("DELETE FROM NomescoList WHERE code = 'XAA00'")));
        // The row was deleted straight in the table, behind the model's back. The refresh must
        // reload the existing object, since the pointer and the tester attached to it stay in use.
        f.model->refreshForLogin();
        QCOMPARE(model->rowCount(), 3);
    }

    void clickIntoTheEmptyFieldTypesE()
    {
        DiagnosesFixture f;
        fillNomesco();
        NomescoEdit field;
        field.show();
        QSignalSpy chosen(&field, &NomescoEdit::nomescoSelected);
        QTest::mouseClick(&field, Qt::LeftButton);
        QCOMPARE(field.text(), QStringLiteral("E"));
        QAbstractItemView *popup = field.completer()->popup();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->size(), QSize(500, 300));
        // The typed "E" matches EBA00, EBA10 and EDA10; XAA00 is left out.
        QCOMPARE(popup->model()->rowCount(), 3);
        QVERIFY(!static_cast<QTreeView *>(popup)->header()->isHidden());

        // Making a row current is enough to announce it, without a click or Enter. Row 1 of the
        // three matches is EBA10.
        popup->setCurrentIndex(popup->model()->index(1, 0));
        QVERIFY(!chosen.isEmpty());
        // Only the last signal is examined, so earlier announcements do not disturb the check.
        const Data::Nomesco last = chosen.last().first().value<Data::Nomesco>();
        QCOMPARE(last.code(), QByteArray("EBA10"));
        QCOMPARE(last.name(), QStringLiteral("Hamba täidis"));
        QCOMPARE(last.desc(), QStringLiteral("Kahe pinna täidis"));
    }

    void clickIntoAFilledFieldRetypesItsLastCharacter()
    {
        DiagnosesFixture f;
        fillNomesco();
        NomescoEdit field;
        field.show();
        // Setting text from code does not open the completer's popup; the click has to do that. It
        // also strips the blanks, leaving "EBA1", which matches EBA10 alone.
        field.setText(QStringLiteral(" EBA1 "));
        QTest::mouseClick(&field, Qt::LeftButton);
        QCOMPARE(field.text(), QStringLiteral("EBA1"));
        QAbstractItemView *popup = field.completer()->popup();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->model()->rowCount(), 1);

        // No code starts with "EBA1Q", so the popup must close.
        QTest::keyClicks(&field, QStringLiteral("Q"));
        QVERIFY(!popup->isVisible());
    }

    void completerIsBuiltWhenTheFieldIsFirstUsed()
    {
        DiagnosesFixture f;
        fillNomesco();
        NomescoEdit idle;
        // A field that was never used has no completer, which keeps unused fields cheap.
        QVERIFY(!idle.completer());
        NomescoEdit focused;
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        // sendEvent() delivers the event at once, so the field needs neither to be shown nor to
        // have real focus. The same event is sent again below to prove that a second focus keeps
        // the first completer.
        QApplication::sendEvent(&focused, &focus);
        auto *completer = qobject_cast<NomescoCompleter *>(focused.completer());
        QVERIFY(completer);
        QCOMPARE(completer->model(), f.model->nomescoModel());
        QApplication::sendEvent(&focused, &focus);
        QCOMPARE(focused.completer(), completer);
    }

    void emptyFieldAnnouncesNothing()
    {
        DiagnosesFixture f;
        fillNomesco();
        NomescoEdit field;
        QSignalSpy chosen(&field, &NomescoEdit::nomescoSelected);
        // Focus builds the completer; leaving again unhooks it from the field's text.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(&field, &focusIn);
        QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&field, &focusOut);
        // This is the step that announces a code in the click test above. Here the field is empty
        // and has lost focus, so it must stay silent.
        field.completer()->popup()->setCurrentIndex(field.completer()->popup()->model()->index(0, 0));
        QCOMPARE(chosen.count(), 0);
    }
};

QTEST_MAIN(TestNomesco)
#include "tst_nomesco.moc"
