// The treatment card's documents of the entry being written: the editor's buttons that start a
// prescription, a sick-leave certificate, referrals and an attendance certificate in the
// documents panel with the entry's diagnosis, the side menu's prescription count, and the
// picture strip that follows the card's teeth, chosen tooth and chart.

#include "client/src/chart/endowidget.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/link/socket.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/anamnesis/questionswidget.h"
#include "data/records/setting.h"
#include "ui_toothdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *menuLine(QWidget *menu, const char *name)
{
    return menu->findChild<QLineEdit *>(QLatin1String(name));
}

bool firmSwitch(const char *key)
{
    return Socket::value(key, Data::FirmLevel, false).toBool();
}

} // namespace

void ToothDialog::installVisitDocuments()
{
    auto *panel = qobject_cast<DocumentsWidget *>(m_documentsPanel.data());
    auto *row = new QWidget(m_editor);
    row->setObjectName(QStringLiteral("visitDocumentButtons"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char *name, const QString &text, bool shown) {
        auto *add = new QPushButton(text, row);
        add->setObjectName(QLatin1String(name));
        add->setVisible(shown);
        // Without the documents panel (a placement without it) there is nothing to open.
        add->setEnabled(panel != nullptr);
        layout->addWidget(add);
        return add;
    };
    QPushButton *recipe = button("visitAddRecipe", tr("lisa retsept"), true);
    QPushButton *tvl = button("visitAddTVL", tr("lisa TVL"), true);
    QPushButton *directive = button("visitAddDirective", tr("majasis. saatekiri"), firmSwitch("Directive/intra"));
    QPushButton *diagDirective = button("visitAddDiagDirective", tr("diag. saatek."), firmSwitch("Directive/diag"));
    QPushButton *digi = button("visitAddDigi", tr("lisa digisaatekiri"), firmSwitch("Directive/digi"));
    QPushButton *proof = button("visitAddProof", tr("lisa tõend"), true);
    layout->addStretch();
    // Between the entry's form and its save buttons.
    if (auto *outer = qobject_cast<QVBoxLayout *>(m_editor->layout()))
        outer->insertWidget(1, row);

    // "Intaktne hammaskond" in the anamnesis is the chart's main diagnosis.
    connect(m_questions, &QuestionsWidget::intactTeeth, ui->toothMenuStack, &ToothMenu::setMainDiag);

    if (!panel)
        return;
    connect(recipe, &QPushButton::clicked, this, &ToothDialog::recipeAddButton_clicked);
    // Every editor starts from the diagnosis the entry shows now, also one the entry was opened with.
    const auto opens = [this, panel](QPushButton *add, void (DocumentsWidget::*start)()) {
        connect(add, &QPushButton::clicked, panel, [this, panel, start] {
            feedDiagnosis();
            (panel->*start)();
        });
    };
    opens(tvl, &DocumentsWidget::on_disabilityAddButton_clicked);
    opens(directive, &DocumentsWidget::on_directiveAddButton_clicked);
    opens(diagDirective, &DocumentsWidget::on_directiveDiagAddButton_clicked);
    opens(proof, &DocumentsWidget::on_proofAddButton_clicked);
    // The referral made goes with the entry: its id is kept in the first record under edit.
    connect(digi, &QPushButton::clicked, panel, [this, panel] {
        feedDiagnosis();
        QPointer<ToothVisitEditor> editor = m_editor;
        panel->openReferralCreationDialog([editor](Zuvelo::ItemId id) {
            if (editor)
                editor->setFirstEntryValue(QStringLiteral("refId"), QStringLiteral("%1:%2").arg(id.root, id.extension));
        });
    });
}

void ToothDialog::connectDocumentsPanel()
{
    auto *panel = qobject_cast<DocumentsWidget *>(m_documentsPanel.data());
    if (!panel)
        return;
    // The panel may have its prescriptions already (it waits on the server while it is made).
    connect(panel, &DocumentsWidget::recipesCountChanged, this, &ToothDialog::updateRecipesCount);
    updateRecipesCount(panel->recipesCount());
    if (auto *code = ui->toothMenuStack->findChild<PlainDiagnoseEdit *>(QStringLiteral("visitDiagnoseEdit"))) {
        connect(code, &QLineEdit::textEdited, panel, &DocumentsWidget::setDiagnose);
        connect(code, &PlainDiagnoseEdit::descriptionChanged, panel, &DocumentsWidget::setDiagnoseDescription);
    }
}

void ToothDialog::feedDiagnosis()
{
    auto *panel = qobject_cast<DocumentsWidget *>(m_documentsPanel.data());
    if (!panel)
        return;
    // The documents carry the code in Latin-1, up to its first zero byte.
    QByteArray code;
    if (QLineEdit *field = menuLine(ui->toothMenuStack, "visitDiagnoseEdit"))
        code = field->text().toLatin1();
    const int nul = code.indexOf('\0');
    if (nul >= 0)
        code.truncate(nul);
    panel->setDiagnose(QString::fromLatin1(code));
    QLineEdit *description = menuLine(ui->toothMenuStack, "visitDiagnoseEditDesc");
    panel->setDiagnoseDescription(description ? description->text() : QString());
}

void ToothDialog::recipeAddButton_clicked()
{
    auto *panel = qobject_cast<DocumentsWidget *>(m_documentsPanel.data());
    if (!panel)
        return;
    feedDiagnosis();
    panel->on_recipeAddButton_clicked();
}

void ToothDialog::updateRecipesCount(int count)
{
    if (auto *label = ui->toothMenuStack->findChild<QLabel *>(QStringLiteral("activeRecipesLabel")))
        label->setText(QString::number(count));
}

PicturesWidget *ToothDialog::pictureStrip() const
{
    return findChild<PicturesWidget *>(QStringLiteral("pictureStrip"));
}

void ToothDialog::installPictureStrip()
{
    PicturesWidget *strip = pictureStrip();
    if (!strip)
        return;
    // The viewer names a picture's teeth from the card's chart.
    strip->setTeeth(m_teeth);
    connect(strip, &PicturesWidget::expand, this, &ToothDialog::hideTreatmentStack);
    strip->setExpand(false);
    // The diary's tooth filter filters the pictures too (after the diary took the tooth).
    connect(ui->visitFilterToothComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), strip,
            [this, strip] { strip->setToothFilter(m_filterTooth < 0 ? 0 : m_filterTooth); });
    // Showing or hiding the chart changes what room the open strip may take.
    connect(ui->tableExpandButton, &QToolButton::clicked, strip, [this, strip] { hideTreatmentStack(strip->isExpanded()); });
}

void ToothDialog::hideTreatmentStack(bool hide)
{
    // The open root-canal editor holds the pages' place until it closes.
    const bool endoOpen = m_endo && !m_endo->isHidden();
    ui->toothToolBox->setHidden(endoOpen || (hide && !ui->sceneStack->isHidden()));
}
