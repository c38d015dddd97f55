/*
 * Asks which parts of a treatment card to print and in which language, then passes the answer to
 * the print hook held by ChartSession. The constructor loads the user's stored choices first,
 * because each checkbox added later takes its initial state from them. setAnamnesis and setVisits
 * then append rows in the order they are called, so they belong before the box is shown. After the
 * user accepts, print() completes the map the constructor began, stores the choices and calls the
 * hook.
 */
#include "client/src/chart/toothprintdialog.h"

#include "client/src/chart/chartsession.h"
#include "client/src/link/socket.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include "client/src/kit/kitresources.h"
#include "client/src/kit/wiring.h"

namespace {

// One printable section. The id is both the checkbox's id in the button group and the key into
// m_stored, so it must be unique in the table.
struct Section
{
    int id;
    const char *key;
    bool defaultValue;
};

// In the order the choices are stored.
const Section sections[] = {{2, "UserToothPrint/lastPrintPatDemo", true},
                            {3, "UserToothPrint/lastPrintCompany", true},
                            {4, "UserToothPrint/lastPrintHambakaart", true},
                            {0, "UserToothPrint/lastPrintParokaart", false},
                            {10, "UserToothPrint/lastPrintOrtokaart", false},
                            {11, "UserToothPrint/lastPrintOrtoAnam", false},
                            {5, "UserToothPrint/lastPrintVisiidid", true},
                            {6, "UserToothPrint/lastPrintMaterjalid", true},
                            {7, "UserToothPrint/lastPrintMarkused", true},
                            {12, "UserToothPrint/lastPrintCMarkused", false},
                            {8, "UserToothPrint/lastPrintPildid", false},
                            {9, "UserToothPrint/lastPrintAnam", false},
                            {13, "UserToothPrint/lastPrintVisitAnam", false},
                            {14, "UserToothPrint/lastPrintVisitObjective", false}};

} // namespace

// The single instance is built on first use. Its hooks may be unset, so callers test each one
// before calling it.
ChartSession &ChartSession::instance()
{
    static ChartSession session;
    return session;
}

bool ChartSession::specialties()
{
    return instance().specialtiesEnabled && instance().specialtiesEnabled();
}

// Falls back to "et" both when no language hook is set and when the hook returns an empty string.
QString ChartSession::clientLanguage()
{
    const QString language = instance().language ? instance().language() : QString();
    return language.isEmpty() ? QStringLiteral("et") : language;
}

// Returns a null string for an id that is not in the table.
QString ToothPrintDialog::settingKey(int id)
{
    for (const Section &section : sections)
        if (section.id == id)
            return QString::fromLatin1(section.key);
    return QString();
}

ToothPrintDialog::ToothPrintDialog(bool showTeeth, QWidget *parent)
    : QMessageBox(parent), m_group(new QButtonGroup(this)), m_grid(new QGridLayout)
{
    initKitResources();
    // A button group is exclusive by default, which would let only one section be checked at a
    // time.
    m_group->setExclusive(false);
    for (const Section &section : sections)
        m_stored.insert(section.id, Socket::value(section.key, Data::UserLevel, section.defaultValue).toBool());
    m_data.insert(QStringLiteral("showTeeth"), showTeeth);

    setWindowTitle(tr("Ravikaardi printimine"));
    setText(tr("Valige andmed, mida soovite printida:"));
    // The order of these two buttons matters: the box's result for a button added by text is its
    // position, so "Prindi" gives 0 and "Salvesta PDF" gives 1. print() tells them apart by that.
    addButton(tr("Prindi"), QMessageBox::AcceptRole);
    addButton(tr("Salvesta PDF"), QMessageBox::HelpRole);
    addButton(QMessageBox::Cancel);

    m_grid->setSpacing(1);
    // m_grid is created without a parent; adding it to the box's own grid hands over its
    // ownership.
    if (auto *own = qobject_cast<QGridLayout *>(layout()))
        own->addLayout(m_grid, 1, 1);

    const int row = m_rows++;
    m_grid->addWidget(new QLabel(tr("Keel"), this), row, 0, 1, 3, Qt::AlignLeft);
    m_languageCombo = new QComboBox(this);
    m_grid->addWidget(m_languageCombo, row, 1, 1, 2, Qt::AlignLeft);
    const QList<QStringList> languages = {{"Eesti keel", "et", ":/images/images/flag_estonia_24x24.png"},
                                          {"English", "en", ":/images/images/flag_united_kingdom_24x24.png"},
                                          {"Latvian", "lv", ":/images/images/flag_latvia_24x24.png"},
                                          {"Russian", "ru", ":/images/images/flag_russia_24x24.png"}};
    for (const QStringList &language : languages)
        m_languageCombo->addItem(QIcon(language.at(2)), language.at(0), language.at(1));
    // The combo is matched by display text, so these names must equal the item texts above: "en"
    // becomes "English", which is item 1.
    const QString code = ChartSession::clientLanguage();
    const QHash<QString, QString> names = {{"en", "English"}, {"fi", "Finnish"}, {"lv", "Latvian"},
                                           {"ru", "Russian"}, {"se", "Swedish"}};
    // Finnish and Swedish have no item: then no item is current.
    m_languageCombo->setCurrentIndex(m_languageCombo->findText(names.value(code, QStringLiteral("Eesti keel"))));
    // Stored directly, and before the signal is connected, so the map keeps the client's code even
    // when no item matches: "fi" stays "fi" until the user picks a language.
    m_data.insert(QStringLiteral("language"), code);
    connect(m_languageCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ToothPrintDialog::languageChanged);

    addOption(tr("Detailne patsiendiinfo"), 2);
    addOption(tr("Firma andmed"), 3);
}

ToothPrintDialog::~ToothPrintDialog() = default;

// Registering the box under its section id is what lets isChecked() find it later. An id without a
// stored choice starts unchecked.
QCheckBox *ToothPrintDialog::newCheckBox(const QString &text, int id)
{
    auto *box = new QCheckBox(text, this);
    box->setChecked(m_stored.value(id, false));
    m_group->addButton(box, id);
    return box;
}

void ToothPrintDialog::addOption(const QString &text, int id)
{
    QCheckBox *box = newCheckBox(text, id);
    box->setStyleSheet(QStringLiteral("text-decoration: underline;"));
    m_grid->addWidget(box, m_rows++, 0, 1, 3, Qt::AlignLeft);
}

// Empty text adds no checkbox, so section 9 then counts as unchecked and print() leaves the
// anamnesis out.
void ToothPrintDialog::setAnamnesis(const QString &text)
{
    m_anamnesis = text;
    if (!text.isEmpty())
        addOption(tr("Anamnees"), 9);
}

void ToothPrintDialog::setVisits(const QStringList &visits)
{
    // Taken before addOption advances m_rows, so the combo shares the checkbox's row. Without an
    // anamnesis the language and two options fill rows 0 to 2: the checkbox and combo go to row 3,
    // the sub-options start at row 4.
    const int row = m_rows;
    addOption(tr("Visiidid"), 5);
    m_visitCombo = new QComboBox(this);
    m_visitCombo->addItems(visits);
    m_visitCombo->setEnabled(visits.size() >= 2);
    m_grid->addWidget(m_visitCombo, row, 1, 1, 2, Qt::AlignLeft);

    const auto sub = [this](const QString &text, int id) {
        QCheckBox *box = newCheckBox(text, id);
        m_grid->addWidget(box, m_rows++, 1, 1, 2, Qt::AlignLeft);
        return box;
    };
    sub(tr("Materjalid"), 6);
    sub(tr("Märkused"), 7);
    QCheckBox *clinic = sub(tr("Kliiniku märkused"), 12);
    // The firm's setting overrides the user's stored choice: the box is cleared and can't be
    // checked again.
    if (Socket::value("Patient/disableRemarkToTreatmentPlan", Data::FirmLevel, false).toBool()) {
        clinic->setChecked(false);
        clinic->setEnabled(false);
    }
    if (ChartSession::specialties()) {
        sub(tr("Anamnees, kaebus"), 13);
        sub(tr("Objektiive leid, üldseisund"), 14);
    }
}

// The group returns null for an id without a checkbox, which counts as unchecked. print() relies
// on this, as it asks about every section, including those not offered.
bool ToothPrintDialog::isChecked(int id) const
{
    const QAbstractButton *box = m_group->button(id);
    return box && box->isChecked();
}

void ToothPrintDialog::languageChanged(int index)
{
    m_data.insert(QStringLiteral("language"), m_languageCombo->itemData(index));
}

// Only sections 2, 3 and 9 and the visit date are put into the map here; the other sections'
// choices are written just to the user's settings, before the hook is called.
QString ToothPrintDialog::print()
{
    if (isChecked(2))
        m_data.insert(QStringLiteral("patient"), true);
    if (isChecked(3))
        m_data.insert(QStringLiteral("company"), true);
    if (isChecked(9))
        m_data.insert(QStringLiteral("anamnesis"), m_anamnesis);
    // The first item "Kõik" stands for every visit: no date then.
    if (m_visitCombo && m_visitCombo->count() > 0 && m_visitCombo->currentText() != tr("Kõik"))
        m_data.insert(QStringLiteral("visit_date"), m_visitCombo->currentText());
    if (Socket *socket = Socket::instance())
        for (const Section &section : sections)
            socket->setValue(section.key, Data::UserLevel, isChecked(section.id));
    // Result 0 ("Prindi") passes 0 and any other result passes 4. Cancel's result is not 0 either,
    // so the caller must not call print() after a cancel.
    if (ChartSession::instance().print)
        ChartSession::instance().print(kPrintType, m_data, result() != 0 ? 4 : 0);
    return QString();
}

ZUVELO_WIRED_TABLE("ChartSession", ChartSession::instance())
