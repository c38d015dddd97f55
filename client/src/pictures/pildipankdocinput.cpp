#include "client/src/pictures/pildipankdocinput.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>

PildipankDocInput::PildipankDocInput(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_orderer = makeGroup(tr("Määran uuringu tellija"), QStringLiteral("orderer"));
    m_reporter = makeGroup(tr("Määran uuringu vastaja"), QStringLiteral("reporter"));
    layout->addWidget(m_orderer.box);
    layout->addWidget(m_reporter.box);
}

PildipankDocInput::Group PildipankDocInput::makeGroup(const QString &title, const QString &name)
{
    Group group;
    group.box = new QGroupBox(title, this);
    group.box->setObjectName(name + QStringLiteral("Group"));
    group.box->setCheckable(true);
    group.box->setChecked(false);
    auto *form = new QFormLayout(group.box);
    group.firstName = new QLineEdit(group.box);
    group.firstName->setObjectName(name + QStringLiteral("FirstName"));
    group.lastName = new QLineEdit(group.box);
    group.lastName->setObjectName(name + QStringLiteral("LastName"));
    group.code = new QLineEdit(group.box);
    group.code->setObjectName(name + QStringLiteral("Code"));
    form->addRow(tr("Eesnimi"), group.firstName);
    form->addRow(tr("Perekonnanimi"), group.lastName);
    form->addRow(tr("Arstikood"), group.code);
    return group;
}

void PildipankDocInput::collectErrors(const Group &group, const QString &role, QStringList &errors)
{
    if (!group.box->isChecked())
        return;
    if (group.firstName->text().trimmed().isEmpty())
        errors << tr("Puudub uuringu %1 eesnimi").arg(role);
    if (group.lastName->text().trimmed().isEmpty())
        errors << tr("Puudub uuringu %1 perekonnanimi").arg(role);
    const QString code = group.code->text().trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][0-9]{5}$"));
    if (code.isEmpty())
        errors << tr("Puudub uuringu %1 arstikood").arg(role);
    else if (!pattern.match(code).hasMatch())
        errors << tr("Vigane uuringu %1 arstikood").arg(role);
}

QStringList PildipankDocInput::errors() const
{
    QStringList errors;
    collectErrors(m_orderer, QStringLiteral("tellija"), errors);
    collectErrors(m_reporter, QStringLiteral("vastaja"), errors);
    return errors;
}

std::optional<PildipankDocInput::Doctor> PildipankDocInput::doctorOf(const Group &group)
{
    if (!group.box->isChecked())
        return std::nullopt;
    return Doctor{group.firstName->text().trimmed(), group.lastName->text().trimmed(), group.code->text().trimmed()};
}

std::optional<PildipankDocInput::Doctor> PildipankDocInput::orderer() const
{
    return doctorOf(m_orderer);
}

std::optional<PildipankDocInput::Doctor> PildipankDocInput::reporter() const
{
    return doctorOf(m_reporter);
}

void PildipankDocInput::setDoctor(const Group &group, const std::optional<Doctor> &doctor)
{
    group.box->setChecked(doctor.has_value());
    group.firstName->setText(doctor ? doctor->firstName : QString());
    group.lastName->setText(doctor ? doctor->lastName : QString());
    group.code->setText(doctor ? doctor->code : QString());
}

void PildipankDocInput::setOrderingDoctor(const std::optional<Doctor> &doctor)
{
    setDoctor(m_orderer, doctor);
}

void PildipankDocInput::setReportingDoctor(const std::optional<Doctor> &doctor)
{
    setDoctor(m_reporter, doctor);
}
