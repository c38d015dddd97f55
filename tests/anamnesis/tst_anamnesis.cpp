// The two anamnesis pages: the stored keys, what counts as an answer, loading a stored set and
// the read-only summary.

#include "client/src/anamnesis/ortoanamnesis.h"
#include "client/src/anamnesis/questionswidget.h"
#include "data/core/registry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// An unknown id and a question without answers both give an empty map, so an isEmpty check alone
// does not prove that the question exists.
QMap<QByteArray, QVariant> optionsOf(const QList<Data::Question> &list, const QByteArray &id)
{
    for (const Data::Question &question : list) {
        if (question.questionId() == id)
            return question.options();
    }
    return {};
}

// Builds a record as it would come from storage; page 1 is the general questionnaire and page 2
// the orthodontic one.
Data::Question record(const QByteArray &id, quint8 page, const QMap<QByteArray, QVariant> &options)
{
    Data::Question question;
    question.setQuestionId(id);
    question.setPageId(page);
    question.setOptions(options);
    return question;
}

// Finds inputs at any depth below the page. A missing name ends the whole test program through
// qFatal, so callers use the result without a null check.
template <class W>
W *child(QWidget *page, const char *name)
{
    W *widget = page->findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// Every test builds its own pages, so no answer carries over from one test to the next.
class TestAnamnesis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void freshQuestionnaire()
    {
        QuestionsWidget page;
        const QList<Data::Question> list = page.questionList();
        QStringList ids;
        for (const Data::Question &question : list) {
            ids << QString::fromLatin1(question.questionId());
            QCOMPARE(question.pageId(), quint8(1));
            QVERIFY2(question.options().isEmpty(), question.questionId().constData());
        }
        // The comparison is sensitive to order as well as content: q_11 comes before q_10, and a
        // nested block such as q_1_1 follows its parent.
        QCOMPARE(ids, (QStringList{"q_1", "q_1_1", "q_1_2", "q_2", "q_3", "q_4", "q_5", "q_6", "q_7", "q_8", "q_9",
                                   "q_11", "q_10", "q_10_a", "q_10_b", "q_10_c", "q_12", "q_12_a", "q_12_b", "q_12_c",
                                   "noteBox", "q_30"}));
        // This starting date is also the one that does not count as an answer, which is why the
        // fresh q_7 above has no options.
        QCOMPARE(child<QDateEdit>(&page, "a_7_1_d")->date(), QDate(2008, 1, 1));
        QVERIFY(!child<QDateEdit>(&page, "a_2_1_d")->isEnabled());
    }

    // The check box decides whether its date and text are saved. Checking it brings in today's
    // date; unchecking it drops all three keys from q_2, while the typed text stays in the widget.
    void lastVisitDate()
    {
        QuestionsWidget page;
        child<QCheckBox>(&page, "a_2_1")->setChecked(true);
        child<QPlainTextEdit>(&page, "a_2_1_o")->setPlainText(QStringLiteral("Plomm"));
        QMap<QByteArray, QVariant> options = optionsOf(page.questionList(), "q_2");
        QCOMPARE(options.value("a_2_1").toInt(), 1);
        QCOMPARE(options.value("a_2_1_d").toDate(), QDate::currentDate());
        QCOMPARE(options.value("a_2_1_o").toString(), QStringLiteral("Plomm"));
        child<QCheckBox>(&page, "a_2_1")->setChecked(false);
        options = optionsOf(page.questionList(), "q_2");
        QVERIFY(options.isEmpty());
        QCOMPARE(child<QPlainTextEdit>(&page, "a_2_1_o")->toPlainText(), QStringLiteral("Plomm"));
    }

    // The two rows sit on either side of the limit: 2008-01-01 itself is left out of the options,
    // and one day later is stored.
    void dateLimit_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("stored");
        QTest::newRow("2008-01-01") << QDate(2008, 1, 1) << false;
        QTest::newRow("2008-01-02") << QDate(2008, 1, 2) << true;
    }
    void dateLimit()
    {
        QFETCH(QDate, date);
        QFETCH(bool, stored);
        QuestionsWidget page;
        child<QDateEdit>(&page, "a_7_1_d")->setDate(date);
        QCOMPARE(optionsOf(page.questionList(), "q_7").contains("a_7_1_d"), stored);
    }

    void answersOfNestedBlocksAndKinds()
    {
        QuestionsWidget page;
        child<QCheckBox>(&page, "a_1_1_1")->setChecked(true);
        child<QRadioButton>(&page, "a_8_3")->setChecked(true);
        child<QRadioButton>(&page, "a_8_f_2")->setChecked(true);
        child<QSpinBox>(&page, "a_5_7_s")->setValue(5);
        child<QLineEdit>(&page, "a_30_3_o")->setText(QStringLiteral("Soome"));
        child<QTextEdit>(&page, "qNotes")->setHtml(QStringLiteral("<b>Paks</b> tekst"));
        const QList<Data::Question> list = page.questionList();
        // The box lies in a block inside another block, so the same answer is reported under both
        // q_1_1 and q_1.
        QCOMPARE(optionsOf(list, "q_1_1").value("a_1_1_1").toInt(), 1);
        QCOMPARE(optionsOf(list, "q_1").value("a_1_1_1").toInt(), 1);
        // Comparing the whole map also proves that unchecked buttons add no keys. Both buttons
        // stay checked, so the a_8_f buttons exclude each other apart from the a_8 ones.
        QCOMPARE(optionsOf(list, "q_8"), (QMap<QByteArray, QVariant>{{"a_8_3", 1}, {"a_8_f_2", 1}}));
        // A number counts whatever its answer; a disabled single-line text still counts.
        QCOMPARE(optionsOf(list, "q_5").value("a_5_7_s").toInt(), 5);
        QCOMPARE(optionsOf(list, "q_30").value("a_30_3_o").toString(), QStringLiteral("Soome"));
        // Notes are saved as plain text: the bold markup is gone and only the words remain.
        QCOMPARE(optionsOf(list, "noteBox").value("qNotes").toString(), QStringLiteral("Paks tekst"));
        QCOMPARE(child<QCheckBox>(&page, "a_1_1_1")->property("label").toString(), QStringLiteral("a_1_1_1_Label"));
    }

    // A free text belongs to one radio choice. Picking another choice must empty the text, or an
    // answer that no longer applies would still be saved, since text counts even in a disabled
    // field.
    void dependentInputs()
    {
        QuestionsWidget page;
        auto *other = child<QRadioButton>(&page, "a_12_a_2");
        auto *text = child<QLineEdit>(&page, "a_12_a_2_o");
        other->setChecked(true);
        QVERIFY(text->isEnabled());
        text->setText(QStringLiteral("Mahl"));
        child<QRadioButton>(&page, "a_12_a_1")->setChecked(true);
        QVERIFY(text->text().isEmpty());
        QVERIFY(!text->isEnabled());
        child<QRadioButton>(&page, "a_30_3")->setChecked(true);
        child<QLineEdit>(&page, "a_30_3_o")->setText(QStringLiteral("Läti"));
        child<QRadioButton>(&page, "a_30_2")->setChecked(true);
        QVERIFY(child<QLineEdit>(&page, "a_30_3_o")->text().isEmpty());
        child<QCheckBox>(&page, "a_11_6")->setChecked(true);
        QVERIFY(child<QSpinBox>(&page, "a_11_6_s")->isEnabled());
        QVERIFY(child<QPlainTextEdit>(&page, "a_11_6_o")->isEnabled());
    }

    void intactTeethAndChanges()
    {
        QuestionsWidget page;
        QSignalSpy intact(&page, &QuestionsWidget::intactTeeth);
        QSignalSpy changed(&page, &QuestionsWidget::anamnesisChanged);
        child<QCheckBox>(&page, "a_1_11")->setChecked(true);
        child<QCheckBox>(&page, "a_1_11")->setChecked(false);
        // Both directions report: checking sends the number and unchecking sends 0, so a receiver
        // can undo what it did.
        QCOMPARE(intact.size(), 2);
        QCOMPARE(intact.at(0).at(0).toInt(), 17858);
        QCOMPARE(intact.at(1).at(0).toInt(), 0);
        // A check set by the program is no user change; a click and typed text are.
        QCOMPARE(changed.size(), 0);
        // Unlike setChecked, click() also emits clicked, as a real mouse press does, and that is
        // what raises the count here.
        child<QCheckBox>(&page, "a_3_1")->click();
        QCOMPARE(changed.size(), 1);
        // In Qt, setText emits textChanged but not textEdited, so a line edit filled by code is
        // reported here as well.
        child<QLineEdit>(&page, "a_4_o")->setText(QStringLiteral("Jood"));
        QCOMPARE(changed.size(), 2);
        // Neither a date nor a multi-line text set by code is reported, so the count stays at 2.
        child<QDateEdit>(&page, "a_7_1_d")->setDate(QDate(2020, 1, 1));
        child<QPlainTextEdit>(&page, "a_1_o")->setPlainText(QStringLiteral("x"));
        QCOMPARE(changed.size(), 2);
    }

    void freshOrthodonticPage()
    {
        OrtoAnamnesis page;
        QStringList ids;
        for (const Data::Question &question : page.questionList()) {
            ids << QString::fromLatin1(question.questionId());
            QCOMPARE(question.pageId(), quint8(2));
            QVERIFY(question.options().isEmpty());
        }
        QCOMPARE(ids, (QStringList{"mainRBox", "ortoOtherBox", "q_mot", "q_jnt", "q_b_2", "q_a_2", "note2Box"}));
    }

    // Answers are set on both pages first so that the load has something to clear. The stored set
    // then mixes both pages, a free text and a record with no options, to show which parts reach
    // which page.
    void loadingFindings()
    {
        QuestionsWidget general;
        OrtoAnamnesis page;
        page.setCompanion(&general);
        child<QCheckBox>(&general, "a_3_1")->setChecked(true);
        child<QLineEdit>(&general, "a_3_o")->setText(QStringLiteral("Astma"));
        child<QDateEdit>(&general, "a_7_1_d")->setDate(QDate(2020, 5, 5));
        child<QCheckBox>(&page, "a_mot_1")->setChecked(true);

        Data::QuestionList stored(7, 9);
        stored.setList({record("q_3", 1, {{"a_3_2", 1}}),
                        record("q_b_2", 2, {{"a_b_1_4", 1}, {"a_b_5_7", 1}}),
                        record("mainRBox", 2, {{"q2MainR", QStringLiteral("Hammaste asend")}}),
                        record("q_a_2", 2, {})});
        page.setQuestionList(stored);

        auto *intra = child<QTreeWidget>(&page, "ortoIntraOralis");
        // One row appears for each chosen finding, not for each record: q_b_2 holds two options
        // and gives two rows, while the empty q_a_2 leaves the other tree without any.
        QCOMPARE(intra->topLevelItemCount(), 2);
        QCOMPARE(intra->topLevelItem(0)->text(0), QStringLiteral("Ülahuulekida suurus"));
        QCOMPARE(intra->topLevelItem(0)->text(1), QStringLiteral("lai"));
        QCOMPARE(intra->topLevelItem(1)->text(0), QStringLiteral("Suuõõne hügieen"));
        QCOMPARE(intra->topLevelItem(1)->text(1), QStringLiteral("halb"));
        // The height follows the rows, 40 for two and 0 for none, so an empty summary takes up no
        // space.
        QCOMPARE(intra->height(), 40);
        QCOMPARE(child<QTreeWidget>(&page, "ortoExtraOralis")->topLevelItemCount(), 0);
        QCOMPARE(child<QTreeWidget>(&page, "ortoExtraOralis")->height(), 0);
        // A loaded finding must reach the input as well as the summary row, because saving reads
        // the inputs.
        QVERIFY(child<QRadioButton>(&page, "a_b_1_4")->isChecked());
        QCOMPARE(child<QLabel>(&page, "ortoMainReason")->text(), QStringLiteral("Hammaste asend"));
        QCOMPARE(child<QTextEdit>(&page, "q2MainR")->toPlainText(), QStringLiteral("Hammaste asend"));
        // No stored record mentions this box, so its earlier check has to go instead of leaking
        // into the loaded patient's answers.
        QVERIFY(!child<QCheckBox>(&page, "a_mot_1")->isChecked());
        // The companion is emptied for the card to restore; its dates keep their values, and
        // page 1 records are the card's to apply.
        QVERIFY(!child<QCheckBox>(&general, "a_3_1")->isChecked());
        QVERIFY(!child<QCheckBox>(&general, "a_3_2")->isChecked());
        QVERIFY(child<QLineEdit>(&general, "a_3_o")->text().isEmpty());
        QCOMPARE(child<QDateEdit>(&general, "a_7_1_d")->date(), QDate(2020, 5, 5));

        // Saving straight after loading gives back the same two options, so opening a record does
        // not alter it.
        const QMap<QByteArray, QVariant> saved = optionsOf(page.questionList(), "q_b_2");
        QCOMPARE(saved, (QMap<QByteArray, QVariant>{{"a_b_1_4", 1}, {"a_b_5_7", 1}}));
    }

    // Qt ignores setChecked(false) on the checked button of an exclusive group, so emptying radio
    // rows is tested apart from check boxes. Loading a set without records must leave none chosen.
    void radioRowsClearedOnLoad()
    {
        OrtoAnamnesis page;
        child<QRadioButton>(&page, "a_a_2_5")->setChecked(true);
        page.setQuestionList(Data::QuestionList(7, 9));
        QVERIFY(!child<QRadioButton>(&page, "a_a_2_5")->isChecked());
        QVERIFY(optionsOf(page.questionList(), "q_a_2").isEmpty());
    }

    void readOnlySummary()
    {
        OrtoAnamnesis page;
        page.setEditable(false);
        QVERIFY(!child<QCheckBox>(&page, "a_mot_1")->isEnabled());
        // The page is never shown, so isVisible would be false for every child; isHidden tells
        // which ones were hidden on purpose.
        QVERIFY(child<QTextEdit>(&page, "q2Notes")->isHidden());
        QVERIFY(child<QWidget>(&page, "q_b_2")->isHidden());
        QVERIFY(!child<QTreeWidget>(&page, "ortoIntraOralis")->isHidden());
        QVERIFY(!child<QLabel>(&page, "ortoComments")->isHidden());
        QCOMPARE(child<QLineEdit>(&page, "a_mot_o")->styleSheet(), QStringLiteral("border: none; border-bottom: 1px solid gray"));
        // Switching back must undo each step: inputs return and the summary widgets disappear, so
        // the same page can serve both modes in turn.
        page.setEditable(true);
        QVERIFY(child<QCheckBox>(&page, "a_mot_1")->isEnabled());
        QVERIFY(!child<QTextEdit>(&page, "q2Notes")->isHidden());
        QVERIFY(child<QTreeWidget>(&page, "ortoIntraOralis")->isHidden());
        QVERIFY(child<QLabel>(&page, "ortoComments")->isHidden());
    }
};

} // namespace

// QTEST_MAIN supplies main with the application object that widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestAnamnesis)
#include "tst_anamnesis.moc"
