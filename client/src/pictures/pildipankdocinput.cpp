/*
 * Lets the user name two optional doctors, an orderer and a reporter, each in a checkable box with
 * two name fields and a code field. The tick decides whether a doctor exists: reading an unticked
 * box gives nullopt, whatever its fields hold. Validation reads both boxes through the same
 * getters a caller uses and checks just the doctors that are present, so an empty error list can
 * also mean that neither box is ticked.
 */
#include "client/src/pictures/pildipankdocinput.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

// Appends to errors without clearing it, so the messages for both doctors gather in one list; role
// fills the %1 in each text.
void validatePildipankDoctor(QStringList &errors, const PildipankDoctor &doctor, const QString &role)
{
    if (doctor.firstName.trimmed().isEmpty())
        errors << PildipankDocInput::tr("Puudub uuringu %1 eesnimi").arg(role);
    if (doctor.lastName.trimmed().isEmpty())
        errors << PildipankDocInput::tr("Puudub uuringu %1 perekonnanimi").arg(role);
    const QString code = doctor.code.trimmed();
    // One capital A to Z and exactly five digits: "D01234" matches, "d01234" and "D1234" don't.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][0-9]{5}$"));
    if (code.isEmpty())
        errors << PildipankDocInput::tr("Puudub uuringu %1 arstikood").arg(role);
    else if (!pattern.match(code).hasMatch())
        errors << PildipankDocInput::tr("Vigane uuringu %1 arstikood").arg(role);
}

PildipankDocInput::PildipankDocInput(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each group uses three label numbers, so starting at 1 and 4 gives 1 to 3 and 4 to 6 with no
    // object name repeated.
    m_orderer = makeGroup(tr("Määran uuringu tellija"), QStringLiteral("orderer"), 1);
    m_reporter = makeGroup(tr("Määran uuringu vastaja"), QStringLiteral("reporter"), 4);
    layout->addWidget(m_orderer.box);
    layout->addWidget(m_reporter.box);
}

PildipankDocInput::Group PildipankDocInput::makeGroup(const QString &title, const QString &name, int firstLabel)
{
    Group group;
    group.box = new QGroupBox(title, this);
    group.box->setObjectName(QStringLiteral("groupBox_") + name);
    group.box->setCheckable(true);
    // A group box becomes checked when made checkable, so it has to be unticked here to start with
    // no doctor.
    group.box->setChecked(false);
    auto *grid = new QGridLayout(group.box);
    const QStringList texts = {tr("Eesnimi"), tr("Perekonnanimi"), tr("Arstikood")};
    const QStringList fields = {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("Code")};
    // Points at the local group's members so that the loop can fill them before the group is
    // returned by value.
    QLineEdit **edits[] = {&group.firstName, &group.lastName, &group.code};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(texts.at(i), group.box);
        const int number = firstLabel + i;
        label->setObjectName(number == 1 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(number));
        *edits[i] = new QLineEdit(group.box);
        (*edits[i])->setObjectName(QStringLiteral("lineEdit_") + name + fields.at(i));
        if (i == 2) {
            label->setMaximumWidth(80);
            (*edits[i])->setMaximumWidth(80);
        }
        grid->addWidget(label, 0, i);
        grid->addWidget(*edits[i], 1, i);
    }
    return group;
}

QStringList PildipankDocInput::validate() const
{
    QStringList errors;
    if (const auto doctor = orderer())
        validatePildipankDoctor(errors, *doctor, tr("tellija"));
    if (const auto doctor = reporter())
        validatePildipankDoctor(errors, *doctor, tr("vastaja"));
    return errors;
}

// A ticked box with blank fields still yields a doctor, with empty strings, which validate() then
// reports as three missing values.
std::optional<PildipankDoctor> PildipankDocInput::doctorOf(const Group &group)
{
    if (!group.box->isChecked())
        return std::nullopt;
    return PildipankDoctor{group.firstName->text().trimmed(), group.lastName->text().trimmed(),
                           group.code->text().trimmed()};
}

std::optional<PildipankDoctor> PildipankDocInput::orderer() const
{
    return doctorOf(m_orderer);
}

std::optional<PildipankDoctor> PildipankDocInput::reporter() const
{
    return doctorOf(m_reporter);
}

void PildipankDocInput::setDoctor(const Group &group, const std::optional<PildipankDoctor> &doctor)
{
    // With nullopt the fields are emptied too, so ticking the box later doesn't bring back the
    // previous doctor.
    group.box->setChecked(doctor.has_value());
    group.firstName->setText(doctor ? doctor->firstName : QString());
    group.lastName->setText(doctor ? doctor->lastName : QString());
    group.code->setText(doctor ? doctor->code : QString());
}

void PildipankDocInput::setOrderer(const std::optional<PildipankDoctor> &doctor)
{
    setDoctor(m_orderer, doctor);
}

void PildipankDocInput::setReporter(const std::optional<PildipankDoctor> &doctor)
{
    setDoctor(m_reporter, doctor);
}
