/*
 * Turns stored orthodontic answers into a filled-in form and a compact summary, and reads the form
 * back as records. Both views live in one page: setQuestionList fills them together, and
 * setEditable decides which of them shows. Answers are tied to the form by object name, a record
 * finding its group box by question id and its inputs by option key, so renaming a widget cuts it
 * off from stored answers. Loading clears first, because an option absent from a record is not
 * reset later.
 */
#include "client/src/anamnesis/ortoanamnesis.h"

#include "client/src/anamnesis/questionswidget.h"
#include "ui_ortoanamnesis.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Pixels per summary row. A tree's height is this times its row count, so 3 findings give 60, and
// a record without radio answers gives 0 and the tree takes no height.
const int RowHeight = 20;

// These labels mirror the free-text edits in the read-only view. They are told apart by name so
// that clearing and hiding spare the other labels, whose captions must stay.
bool isReadOnlyLabel(const QObject *widget)
{
    const QString name = widget->objectName();
    return name == QLatin1String("ortoMainReason") || name == QLatin1String("ortoOther")
        || name == QLatin1String("ortoComments");
}

// Resets one widget according to its class; a kind not handled here, such as a combo box, keeps
// its value. It does not descend into children, so the caller has to pass each descendant.
void clearWidget(QWidget *widget)
{
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        box->setChecked(false);
    } else if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        edit->clear();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->clear();
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        // The inner edits of dates and numbers belong to them, which keep their values.
        if (!qobject_cast<QAbstractSpinBox *>(line->parentWidget()))
            line->clear();
    } else if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        // The exclusivity is lifted, or the checked button of a row would stay checked.
        QButtonGroup *group = radio->group();
        // A button in a QButtonGroup obeys the group's flag, a loose one its own autoExclusive.
        // The flag is read from whichever applies and put back once the button is unchecked.
        const bool exclusive = group ? group->exclusive() : radio->autoExclusive();
        if (group)
            group->setExclusive(false);
        else
            radio->setAutoExclusive(false);
        radio->setChecked(false);
        if (group)
            group->setExclusive(exclusive);
        else
            radio->setAutoExclusive(exclusive);
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        check->setChecked(false);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (isReadOnlyLabel(label))
            label->clear();
    } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        tree->clear();
    }
}

} // namespace

OrtoAnamnesis::OrtoAnamnesis(QWidget *parent) : QScrollArea(parent), ui(new Ui::OrtoAnamnesis)
{
    setObjectName(QStringLiteral("OrtoAnamnesis"));
    auto *content = new QWidget;
    ui->setupUi(content);
    setWidget(content);
    setWidgetResizable(true);
    resize(755, 753);
    QuestionsWidget::connectChanges(content, this, [this] { emit anamnesisChanged(); });
}

OrtoAnamnesis::~OrtoAnamnesis()
{
    // Frees only the struct of pointers; the widgets belong to the content widget, which the
    // scroll area has owned since setWidget.
    delete ui;
}

QList<Data::Question> OrtoAnamnesis::questionList() const
{
    return QuestionsWidget::collect(widget(), 2, true);
}

void OrtoAnamnesis::setCompanion(QWidget *companion)
{
    // Not owned. The QPointer turns null when the companion is destroyed, which clearAnswers and
    // the caption look-up both test for.
    m_companion = companion;
}

void OrtoAnamnesis::clearAnswers()
{
    for (QWidget *child : widget()->findChildren<QWidget *>())
        clearWidget(child);
    if (m_companion) {
        for (QWidget *child : m_companion->findChildren<QWidget *>())
            clearWidget(child);
    }
}

void OrtoAnamnesis::setQuestionList(const Data::QuestionList &list)
{
    for (QTreeWidget *tree : {ui->ortoIntraOralis, ui->ortoExtraOralis}) {
        tree->clear();
        tree->setColumnWidth(0, 200);
        tree->setColumnWidth(1, 280);
    }
    ui->ortoComments->clear();
    ui->ortoOther->clear();
    ui->ortoMainReason->clear();
    clearAnswers();

    QWidget *page = widget();
    for (const Data::Question &record : list.list()) {
        const QByteArray rawId = record.questionId();
        // Only the part before the first NUL byte names the group box, so an id padded with NULs
        // after "q_a_2" still finds "q_a_2". Without a NUL the whole id is used.
        const QString id = QString::fromLatin1(rawId.left(rawId.indexOf('\0') < 0 ? rawId.size() : rawId.indexOf('\0')));
        if (!page->findChild<QGroupBox *>(id))
            continue;
        QList<QTreeWidgetItem *> rows;
        const QMap<QByteArray, QVariant> options = record.options();
        // Each key is the object name of an input. For radio buttons and check boxes the key's
        // presence alone means checked and the value is not read; text inputs take the value.
        for (auto it = options.cbegin(); it != options.cend(); ++it) {
            const QString key = QString::fromLatin1(it.key());
            QWidget *input = page->findChild<QWidget *>(key);
            if (!input)
                continue;
            if (auto *radio = qobject_cast<QRadioButton *>(input)) {
                // The row's caption label shares the button's name except for the last character:
                // a key ending in "a3" leads to a label ending in "al".
                const QString captionName = key.left(key.size() - 1) + QLatin1Char('l');
                // Without a companion or a matching label the summary row holds just the button's
                // text, in the first column.
                QWidget *captionHolder = record.pageId() == 2 ? page : m_companion.data();
                QStringList texts;
                if (captionHolder) {
                    if (auto *caption = captionHolder->findChild<QLabel *>(captionName))
                        texts << caption->text();
                }
                radio->setChecked(true);
                texts << radio->text();
                rows << new QTreeWidgetItem(texts);
            } else if (auto *rich = qobject_cast<QTextEdit *>(input)) {
                const QString text = it.value().toString();
                rich->setPlainText(text);
                if (rich == ui->q2Notes)
                    ui->ortoComments->setText(text);
                else if (rich == ui->q2MainR)
                    ui->ortoMainReason->setText(text);
                else if (rich == ui->q2Other)
                    ui->ortoOther->setText(text);
            } else if (auto *check = qobject_cast<QCheckBox *>(input)) {
                check->setChecked(true);
            } else if (auto *line = qobject_cast<QLineEdit *>(input)) {
                line->setText(it.value().toString());
            }
        }
        QTreeWidget *tree = id == QLatin1String("q_a_2") ? ui->ortoExtraOralis
                          : id == QLatin1String("q_b_2") ? ui->ortoIntraOralis : nullptr;
        if (tree) {
            // The tree takes ownership of the rows here; for a question without a summary tree
            // they have no owner and are deleted below.
            tree->insertTopLevelItems(0, rows);
            tree->setFixedHeight(RowHeight * rows.size());
        } else {
            qDeleteAll(rows);
        }
    }
}

// Swaps the two views: text edits and the two summarised group boxes show while editing, the
// mirror labels and trees otherwise. Other inputs stay visible in both modes and are merely
// disabled.
void OrtoAnamnesis::setEditable(bool editable)
{
    for (QWidget *child : widget()->findChildren<QWidget *>()) {
        child->setEnabled(editable);
        if (qobject_cast<QTextEdit *>(child)) {
            child->setVisible(editable);
        } else if (auto *line = qobject_cast<QLineEdit *>(child)) {
            if (!qobject_cast<QAbstractSpinBox *>(line->parentWidget()))
                line->setStyleSheet(editable ? QStringLiteral("border: 1px solid gray")
                                             : QStringLiteral("border: none; border-bottom: 1px solid gray"));
        } else if (qobject_cast<QLabel *>(child)) {
            if (isReadOnlyLabel(child))
                child->setVisible(!editable);
        } else if (qobject_cast<QTreeWidget *>(child)) {
            child->setVisible(!editable);
        } else if (child->objectName() == QLatin1String("q_a_2") || child->objectName() == QLatin1String("q_b_2")) {
            child->setVisible(editable);
        }
    }
}
